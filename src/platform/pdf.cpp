/*
 * Draws text and ruled lines onto PDF pages and hands the finished bytes to a caller's sink. The
 * cairo and pango functions are called through a table of pointers filled once per process, and
 * open must succeed before anything is measured, drawn or closed. Text of every kind goes through
 * layOut, which reloads one shared pango layout, so a measurement and a drawing with the same
 * arguments break lines alike. Bytes travel from cairo through writeBytes to sinkBytes, where the
 * first sink error is kept until close reports it.
 */
#include "platform/pdf.h"

#include <cairo-pdf.h>
#include <cairo.h>
#include <pango/pangocairo.h>

#include "platform/shared_library.h"

namespace platform {

namespace {

// The functions used, by name: looked up in the one library that brings
// cairo, pango and GLib's objects with it.
// clang-format off
#define TALLIX_PDF_FUNCTIONS(X) \
  X(cairo_pdf_surface_create_for_stream) \
  X(cairo_surface_status) \
  X(cairo_surface_finish) \
  X(cairo_surface_destroy) \
  X(cairo_create) \
  X(cairo_destroy) \
  X(cairo_status) \
  X(cairo_show_page) \
  X(cairo_move_to) \
  X(cairo_line_to) \
  X(cairo_stroke) \
  X(cairo_set_line_width) \
  X(cairo_set_source_rgb) \
  X(cairo_status_to_string) \
  X(pango_cairo_create_layout) \
  X(pango_cairo_show_layout) \
  X(pango_layout_set_text) \
  X(pango_layout_set_font_description) \
  X(pango_layout_set_width) \
  X(pango_layout_set_wrap) \
  X(pango_layout_set_alignment) \
  X(pango_layout_get_size) \
  X(pango_font_description_new) \
  X(pango_font_description_free) \
  X(pango_font_description_set_family) \
  X(pango_font_description_set_weight) \
  X(pango_font_description_set_absolute_size) \
  X(pango_tab_array_new) \
  X(pango_tab_array_set_tab) \
  X(pango_tab_array_free) \
  X(pango_layout_set_tabs) \
  X(g_object_unref)
// clang-format on

struct Library {
// The field takes the name of the function it points to. decltype only reads the declared type, so
// the program gets no link-time reference to cairo or pango.
#define TALLIX_FIELD(f) decltype(&::f) f = nullptr;
  TALLIX_PDF_FUNCTIONS(TALLIX_FIELD)
#undef TALLIX_FIELD
  bool loaded = false;
  std::string error;
};

// The static is initialised once, so a failed load is remembered too: later documents get the same
// error without another try.
const Library& library() {
  static const Library lib = [] {
    Library l;
    static constexpr const char* kSonames[] = {"libpangocairo-1.0.so.0", "libpangocairo-1.0.so"};
    // The table holds the addresses of l's own fields, so loadSymbols has to fill them before l is
    // returned.
    const LibrarySymbol symbols[] = {
#define TALLIX_SYMBOL(f) {#f, reinterpret_cast<void**>(&l.f)},
        TALLIX_PDF_FUNCTIONS(TALLIX_SYMBOL)
#undef TALLIX_SYMBOL
    };
    l.loaded = loadSymbols(kSonames, symbols, l.error);
    return l;
  }();
  return lib;
}

cairo_t* asCairo(void* p) {
  return static_cast<cairo_t*>(p);
}
PangoLayout* asLayout(void* p) {
  return static_cast<PangoLayout*>(p);
}

// The sink's error number cannot pass through cairo, which learns only that a write failed; the
// number itself stays in sinkError_.
cairo_status_t writeBytes(void* closure, const unsigned char* data, unsigned int length) {
  auto* d = static_cast<PdfDocument*>(closure);
  return d->sinkBytes(reinterpret_cast<const char*>(data), length) == 0 ? CAIRO_STATUS_SUCCESS
                                                                        : CAIRO_STATUS_WRITE_ERROR;
}

}  // namespace

// The null checks also matter when the library did not load, since the function pointers are then
// unusable. Destroying a surface that close has not finished makes cairo finish it, which can
// still call the sink, so the context must outlive such a document.
PdfDocument::~PdfDocument() {
  const Library& l = library();
  if (layout_ != nullptr) l.g_object_unref(layout_);
  for (void* f : fonts_)
    if (f != nullptr) l.pango_font_description_free(static_cast<PangoFontDescription*>(f));
  if (cairo_ != nullptr) l.cairo_destroy(asCairo(cairo_));
  if (surface_ != nullptr) l.cairo_surface_destroy(static_cast<cairo_surface_t*>(surface_));
}

// After a failure the sink is not called again, and later bytes are dropped with the same error.
int PdfDocument::sinkBytes(const char* bytes, size_t count) {
  if (sinkError_ == 0) sinkError_ = sink_(context_, bytes, count);
  return sinkError_;
}

bool PdfDocument::open(double width, double height, Sink sink, void* context, std::string& error) {
  const Library& l = library();
  if (!l.loaded) {
    error = "a PDF needs cairo and pango (libpangocairo-1.0): " + l.error;
    return false;
  }
  sink_ = sink;
  context_ = context;
  // cairo keeps this as the closure, so the document must stay at its address while the surface
  // lives.
  cairo_surface_t* surface = l.cairo_pdf_surface_create_for_stream(writeBytes, this, width, height);
  // Stored before the status check, so that the destructor also releases a surface that came back
  // in error.
  surface_ = surface;
  if (l.cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) {
    error = std::string("cairo: ") + l.cairo_status_to_string(l.cairo_surface_status(surface));
    return false;
  }
  cairo_ = l.cairo_create(surface);
  layout_ = l.pango_cairo_create_layout(asCairo(cairo_));
  l.pango_layout_set_wrap(asLayout(layout_), PANGO_WRAP_WORD_CHAR);
  for (int i = 0; i < 4; ++i) {
    PangoFontDescription* f = l.pango_font_description_new();
    l.pango_font_description_set_family(f, i < 2 ? "DejaVu Sans" : "DejaVu Sans Mono");
    l.pango_font_description_set_weight(f, i % 2 ? PANGO_WEIGHT_BOLD : PANGO_WEIGHT_NORMAL);
    fonts_[i] = f;
  }
  l.cairo_set_source_rgb(asCairo(cairo_), 0, 0, 0);
  return true;
}

// Replaces the font, width, alignment and text left by the previous call; wrapping stays as open
// set it.
void PdfDocument::layOut(double width, std::string_view utf8, const PdfFont& font, PdfAlign align) {
  const Library& l = library();
  PangoLayout* layout = asLayout(layout_);
  // A new font makes pango look it up again: only when it changes.
  if (!haveFont_ || font.size != font_.size || font.bold != font_.bold || font.mono != font_.mono) {
    // Mono and bold together give 2 + 1 = 3, the last of the four fonts made in open.
    auto* f = static_cast<PangoFontDescription*>(fonts_[(font.mono ? 2 : 0) + (font.bold ? 1 : 0)]);
    // Pango counts in 1/1024 of a unit, and a PDF surface's unit is a point: size 9 becomes 9216.
    l.pango_font_description_set_absolute_size(f, font.size * PANGO_SCALE);
    l.pango_layout_set_font_description(layout, f);
    font_ = font;
    haveFont_ = true;
  }
  // A width of 0 or less becomes -1, which turns wrapping off; width() and tabbed() rely on this.
  l.pango_layout_set_width(layout, width > 0 ? static_cast<int>(width * PANGO_SCALE) : -1);
  l.pango_layout_set_alignment(layout,
                               align == PdfAlign::right ? PANGO_ALIGN_RIGHT : PANGO_ALIGN_LEFT);
  l.pango_layout_set_text(layout, utf8.data(), static_cast<int>(utf8.size()));
}

double PdfDocument::measure(double width, std::string_view utf8, const PdfFont& font) {
  layOut(width, utf8, font, PdfAlign::left);
  int w = 0, h = 0;
  library().pango_layout_get_size(asLayout(layout_), &w, &h);
  return static_cast<double>(h) / PANGO_SCALE;
}

double PdfDocument::width(std::string_view utf8, const PdfFont& font) {
  layOut(0, utf8, font, PdfAlign::left);
  int w = 0, h = 0;
  library().pango_layout_get_size(asLayout(layout_), &w, &h);
  return static_cast<double>(w) / PANGO_SCALE;
}

double PdfDocument::text(double x, double y, double width, std::string_view utf8,
                         const PdfFont& font, PdfAlign align) {
  const Library& l = library();
  layOut(width, utf8, font, align);
  l.cairo_move_to(asCairo(cairo_), x, y);
  l.pango_cairo_show_layout(asCairo(cairo_), asLayout(layout_));
  pageEmpty_ = false;
  int w = 0, h = 0;
  l.pango_layout_get_size(asLayout(layout_), &w, &h);
  return static_cast<double>(h) / PANGO_SCALE;
}

void PdfDocument::tabbed(double x, double y, std::string_view utf8, std::span<const PdfTab> tabs,
                         const PdfFont& font) {
  const Library& l = library();
  PangoTabArray* stops = l.pango_tab_array_new(static_cast<int>(tabs.size()), FALSE);
  for (size_t i = 0; i < tabs.size(); ++i)
    l.pango_tab_array_set_tab(stops, static_cast<int>(i),
                              tabs[i].align == PdfAlign::right ? PANGO_TAB_RIGHT : PANGO_TAB_LEFT,
                              static_cast<int>(tabs[i].at * PANGO_SCALE));
  // layOut leaves tab stops alone, so they are set after it and removed after drawing; otherwise
  // the next text holding a tab would use them.
  layOut(0, utf8, font, PdfAlign::left);
  l.pango_layout_set_tabs(asLayout(layout_), stops);
  l.cairo_move_to(asCairo(cairo_), x, y);
  l.pango_cairo_show_layout(asCairo(cairo_), asLayout(layout_));
  l.pango_layout_set_tabs(asLayout(layout_), nullptr);
  // The layout keeps its own copy of the stops, so this array is still ours to free.
  l.pango_tab_array_free(stops);
  pageEmpty_ = false;
}

void PdfDocument::line(double x1, double y1, double x2, double y2, double thickness) {
  const Library& l = library();
  cairo_t* c = asCairo(cairo_);
  l.cairo_set_line_width(c, thickness);
  l.cairo_move_to(c, x1, y1);
  l.cairo_line_to(c, x2, y2);
  l.cairo_stroke(c);
  pageEmpty_ = false;
}

void PdfDocument::endPage() {
  library().cairo_show_page(asCairo(cairo_));
  pageEmpty_ = true;
}

int PdfDocument::close(std::string& error) {
  const Library& l = library();
  // A page already ended by the caller leaves pageEmpty_ true, so no blank page is added after it.
  if (!pageEmpty_) endPage();
  const cairo_status_t drawn = l.cairo_status(asCairo(cairo_));
  l.cairo_surface_finish(static_cast<cairo_surface_t*>(surface_));
  // Checked only after the finish, which writes out the remaining bytes and may itself fail in the
  // sink. The sink's number goes first because cairo would report just a write error.
  if (sinkError_ != 0) return sinkError_;
  cairo_status_t status = l.cairo_surface_status(static_cast<cairo_surface_t*>(surface_));
  // An error in the drawing context stays there and need not show on the surface, so it takes
  // precedence.
  if (drawn != CAIRO_STATUS_SUCCESS) status = drawn;
  if (status != CAIRO_STATUS_SUCCESS) {
    error = std::string("cairo: ") + l.cairo_status_to_string(status);
    return -1;
  }
  return 0;
}

}  // namespace platform
