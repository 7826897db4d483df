/*
 * Writes PDF pages through cairo and pango, which are loaded at run time, and hands the bytes to
 * the caller's sink. open must succeed before anything is drawn, and close ends the last page and
 * reports errors gathered on the way. One pango layout is shared by the drawing and measuring
 * methods, so layOut sets it up afresh for each shaping. Cells and blocks keep their shaped
 * results for repeated text. Cell glyphs are also held back to be drawn together, so other drawing
 * and page ends must first flush them.
 */
#include "platform/pdf.h"

#include <cairo-pdf.h>
#include <cairo.h>
#include <pango/pangocairo.h>

#include <string>
#include <unordered_map>
#include <vector>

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
  X(pango_layout_get_line_readonly) \
  X(pango_layout_get_baseline) \
  X(pango_layout_copy) \
  X(pango_cairo_font_get_scaled_font) \
  X(cairo_set_scaled_font) \
  X(cairo_show_glyphs) \
  X(cairo_font_options_create) \
  X(cairo_font_options_set_hint_metrics) \
  X(cairo_font_options_set_hint_style) \
  X(cairo_font_options_destroy) \
  X(pango_cairo_context_set_font_options) \
  X(pango_layout_get_context) \
  X(pango_layout_context_changed) \
  X(pango_context_set_round_glyph_positions) \
  X(g_object_ref) \
  X(g_object_unref)
// clang-format on

struct Library {
// Each field is a pointer with the type the header declares for that function, so calls through
// the table are checked like direct ones.
#define TALLIX_FIELD(f) decltype(&::f) f = nullptr;
  TALLIX_PDF_FUNCTIONS(TALLIX_FIELD)
#undef TALLIX_FIELD
  bool loaded = false;
  std::string error;
};

// The static local is filled on the first call and kept, a failed load included: later calls see
// the same error and do not try again.
const Library& library() {
  static const Library lib = [] {
    Library l;
    static constexpr const char* kSonames[] = {"libpangocairo-1.0.so.0", "libpangocairo-1.0.so"};
    // Each entry pairs a function's name with the address of its field in l, so l must stay in
    // place until loadSymbols has filled it.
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

// cairo calls this with the document as closure. A sink failure becomes a write error, which puts
// the surface into its error state; the sink's own code stays in the document for close to return.
cairo_status_t writeBytes(void* closure, const unsigned char* data, unsigned int length) {
  auto* d = static_cast<PdfDocument*>(closure);
  return d->sinkBytes(reinterpret_cast<const char*>(data), length) == 0 ? CAIRO_STATUS_SUCCESS
                                                                        : CAIRO_STATUS_WRITE_ERROR;
}

// What a cell's text was shaped into: its runs (more than one where a
// character comes from a fallback font), each with its font and glyphs.
struct ShapedRun {
  // The reference held here also keeps scaled valid, since pango's font owns the scaled font and
  // no separate reference is taken on it.
  PangoFont* font;  // kept for its scaled font
  cairo_scaled_font_t* scaled;
  std::vector<cairo_glyph_t> glyphs;  // from the start of the line, on its baseline
};
struct Shaped {
  std::vector<ShapedRun> runs;
  // In page units: the sum of the glyph advances, and the distance from the top of the line down
  // to its baseline.
  double width = 0, baseline = 0;
};

// A key of text and font: the font's settings and the width in front of
// the text; written over the last key, so that no cell allocates one.
void keyOf(std::string& key, std::string_view utf8, const PdfFont& font, double width) {
  // The size, the width and the flag byte have fixed lengths and come before the text, so text of
  // any content cannot be mistaken for settings. The numbers are compared by their bytes, not by
  // value.
  key.assign(reinterpret_cast<const char*>(&font.size), sizeof font.size);
  key.append(reinterpret_cast<const char*>(&width), sizeof width);
  // Regular is 0, bold 1, mono 2 and bold mono 3.
  key += static_cast<char>((font.bold ? 1 : 0) | (font.mono ? 2 : 0));
  key.append(utf8);
}

// Kept without end would hold every distinct figure of a long document.
constexpr size_t kMostKept = 50'000;

}  // namespace

// Owns a font reference for each run in cells and one reference for each layout in blocks.
// pendingFont is borrowed from a cell's run, so waiting glyphs must be drawn before clear() drops
// those references.
struct PdfDocument::Shapes {
  std::unordered_map<std::string, Shaped> cells;
  std::unordered_map<std::string, PangoLayout*> blocks;
  std::string key;
  // The cells' glyphs not yet drawn, all in one font: drawn in one call.
  cairo_scaled_font_t* pendingFont = nullptr;
  // In page coordinates, unlike the glyphs kept in cells, which count from the start of their
  // line.
  std::vector<cairo_glyph_t> pending;

  // Empties the list but leaves pendingFont set, so following cells in the same font go on without
  // another change.
  void draw(cairo_t* cairo) {
    if (pending.empty()) return;
    const Library& l = library();
    l.cairo_set_scaled_font(cairo, pendingFont);
    l.cairo_show_glyphs(cairo, pending.data(), static_cast<int>(pending.size()));
    pending.clear();
  }
  // Empties both stores together. It does not draw what is pending: a caller that still needs
  // those glyphs calls draw first.
  void clear() {
    const Library& l = library();
    for (auto& [key, shaped] : cells)
      for (ShapedRun& r : shaped.runs) l.g_object_unref(r.font);
    cells.clear();
    for (auto& [key, layout] : blocks) l.g_object_unref(layout);
    blocks.clear();
  }
  ~Shapes() { clear(); }
};

PdfDocument::PdfDocument() = default;

// Copes with an open that failed partway, since members not reached are null. If close was not
// called, destroying the surface finishes it and may still send bytes, so the sink's context must
// live until then.
PdfDocument::~PdfDocument() {
  shapes_.reset();
  const Library& l = library();
  if (layout_ != nullptr) l.g_object_unref(layout_);
  for (void* f : fonts_)
    if (f != nullptr) l.pango_font_description_free(static_cast<PangoFontDescription*>(f));
  if (cairo_ != nullptr) l.cairo_destroy(asCairo(cairo_));
  if (surface_ != nullptr) l.cairo_surface_destroy(static_cast<cairo_surface_t*>(surface_));
}

// The first failure sticks: later bytes are dropped without calling the sink, so nothing is
// written after a gap.
int PdfDocument::sinkBytes(const char* bytes, size_t count) {
  if (sinkError_ == 0) sinkError_ = sink_(context_, bytes, count);
  return sinkError_;
}

// Width and height are in points, 1/72 inch, as cairo's PDF surfaces take them. The surface is
// given this object's address for its callback, so the document must not move while the surface
// lives.
bool PdfDocument::open(double width, double height, Sink sink, void* context, std::string& error) {
  const Library& l = library();
  if (!l.loaded) {
    error = "a PDF needs cairo and pango (libpangocairo-1.0): " + l.error;
    return false;
  }
  sink_ = sink;
  context_ = context;
  cairo_surface_t* surface = l.cairo_pdf_surface_create_for_stream(writeBytes, this, width, height);
  // Stored before the status is checked, so that the destructor releases a surface in error too.
  surface_ = surface;
  if (l.cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) {
    error = std::string("cairo: ") + l.cairo_status_to_string(l.cairo_surface_status(surface));
    return false;
  }
  cairo_ = l.cairo_create(surface);
  layout_ = l.pango_cairo_create_layout(asCairo(cairo_));
  // Lines break between words, and inside a word only when it does not fit a line by itself. This
  // matters only where layOut sets a width.
  l.pango_layout_set_wrap(asLayout(layout_), PANGO_WRAP_WORD_CHAR);
  // Metrics as the font has them, not rounded for a screen: a page is no
  // screen, and glyphs then follow each other as the PDF's own text does,
  // which writes them without a position of their own.
  cairo_font_options_t* options = l.cairo_font_options_create();
  l.cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_OFF);
  l.cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_NONE);
  PangoContext* pango = l.pango_layout_get_context(asLayout(layout_));
  l.pango_cairo_context_set_font_options(pango, options);
  l.pango_context_set_round_glyph_positions(pango, FALSE);
  l.cairo_font_options_destroy(options);
  // The layout does not notice changes made to its context; without this call it could go on using
  // the old metrics.
  l.pango_layout_context_changed(asLayout(layout_));
  // The order matches the index layOut computes: 0 sans, 1 sans bold, 2 mono, 3 mono bold.
  for (int i = 0; i < 4; ++i) {
    PangoFontDescription* f = l.pango_font_description_new();
    l.pango_font_description_set_family(f, i < 2 ? "DejaVu Sans" : "DejaVu Sans Mono");
    l.pango_font_description_set_weight(f, i % 2 ? PANGO_WEIGHT_BOLD : PANGO_WEIGHT_NORMAL);
    fonts_[i] = f;
  }
  l.cairo_set_source_rgb(asCairo(cairo_), 0, 0, 0);
  shapes_ = std::make_unique<Shapes>();
  return true;
}

// y is the top of the line; x is its left edge, or its right edge for PdfAlign::right. The glyphs
// are only queued here and reach the page at the next draw.
void PdfDocument::cell(double x, double y, std::string_view utf8, const PdfFont& font,
                       PdfAlign align) {
  const Library& l = library();
  Shapes& s = *shapes_;
  keyOf(s.key, utf8, font, 0);
  auto found = s.cells.find(s.key);
  if (found == s.cells.end()) {
    if (s.cells.size() >= kMostKept) {
      // The queued glyphs use a font owned by the entries about to be released, so they are drawn
      // first.
      s.draw(asCairo(cairo_));
      s.clear();
    }
    // Shaped to the left whatever align says: the shift for right alignment is made when placing,
    // so one entry serves both and the key needs no alignment.
    layOut(0, utf8, font, PdfAlign::left);
    PangoLayout* layout = asLayout(layout_);
    Shaped shaped;
    shaped.baseline = static_cast<double>(l.pango_layout_get_baseline(layout)) / PANGO_SCALE;
    // Runs on across all runs of the line, in pango units of 1/1024. Advances of 5120 and 6144 put
    // the second glyph at 5.0 and give a width of 11.0.
    int at = 0;
    // Only the first line is taken, so text after a line break in a cell is not drawn.
    if (PangoLayoutLine* line = l.pango_layout_get_line_readonly(layout, 0))
      for (GSList* run = line->runs; run != nullptr; run = run->next) {
        auto* item = static_cast<PangoGlyphItem*>(run->data);
        PangoFont* runFont = item->item->analysis.font;
        // The parentheses around g_object_ref keep GLib's macro of that name from expanding, which
        // would break the member access.
        ShapedRun r{static_cast<PangoFont*>((l.g_object_ref)(runFont)),
                    l.pango_cairo_font_get_scaled_font(reinterpret_cast<PangoCairoFont*>(runFont)),
                    {}};
        const PangoGlyphString* g = item->glyphs;
        for (int i = 0; i < g->num_glyphs; ++i) {
          const PangoGlyphInfo& info = g->glyphs[i];
          // Empty glyphs and those marked unknown are not drawn, but their advance below still
          // counts, so what follows keeps its place.
          if ((info.glyph & PANGO_GLYPH_UNKNOWN_FLAG) == 0 && info.glyph != PANGO_GLYPH_EMPTY)
            r.glyphs.push_back({info.glyph,
                                static_cast<double>(at + info.geometry.x_offset) / PANGO_SCALE,
                                static_cast<double>(info.geometry.y_offset) / PANGO_SCALE});
          at += info.geometry.width;
        }
        shaped.runs.push_back(std::move(r));
      }
    shaped.width = static_cast<double>(at) / PANGO_SCALE;
    found = s.cells.emplace(s.key, std::move(shaped)).first;
  }
  const Shaped& shaped = found->second;
  // With x at 200 and a width of 42.5, a right-aligned cell starts at 157.5.
  const double left = align == PdfAlign::right ? x - shaped.width : x;
  for (const ShapedRun& r : shaped.runs) {
    // One cairo_show_glyphs call uses a single font, so a change of font first draws what is
    // waiting. Cells in the same font share a call even when they are far apart.
    if (r.scaled != s.pendingFont) {
      s.draw(asCairo(cairo_));
      s.pendingFont = r.scaled;
    }
    for (const cairo_glyph_t& g : r.glyphs)
      s.pending.push_back({g.index, left + g.x, y + shaped.baseline + g.y});
  }
  pageEmpty_ = false;
}

// Draws wrapped text with its top left corner at x, y and returns its height, so the caller can
// place what follows. Unlike a cell, it keeps a whole layout, as the text may have many lines.
double PdfDocument::block(double x, double y, double width, std::string_view utf8,
                          const PdfFont& font) {
  const Library& l = library();
  Shapes& s = *shapes_;
  // The width belongs to the key because it decides the line breaks: the same text at 100 and at
  // 200 makes two entries.
  keyOf(s.key, utf8, font, width);
  auto found = s.blocks.find(s.key);
  // Keeps the drawing order, and must come before the clear below, which would release the font of
  // the waiting glyphs.
  s.draw(asCairo(cairo_));
  if (found == s.blocks.end()) {
    if (s.blocks.size() >= kMostKept) s.clear();
    layOut(width, utf8, font, PdfAlign::left);
    // A copy is kept because the next layOut changes the shared layout.
    found = s.blocks.emplace(s.key, l.pango_layout_copy(asLayout(layout_))).first;
  }
  l.cairo_move_to(asCairo(cairo_), x, y);
  l.pango_cairo_show_layout(asCairo(cairo_), found->second);
  pageEmpty_ = false;
  int w = 0, h = 0;
  l.pango_layout_get_size(found->second, &w, &h);
  return static_cast<double>(h) / PANGO_SCALE;
}

void PdfDocument::layOut(double width, std::string_view utf8, const PdfFont& font, PdfAlign align) {
  const Library& l = library();
  PangoLayout* layout = asLayout(layout_);
  // A new font makes pango look it up again: only when it changes.
  if (!haveFont_ || font.size != font_.size || font.bold != font_.bold || font.mono != font_.mono) {
    auto* f = static_cast<PangoFontDescription*>(fonts_[(font.mono ? 2 : 0) + (font.bold ? 1 : 0)]);
    // An absolute size is not scaled by a screen resolution: size 10 becomes 10240 pango units, 10
    // units on the page.
    l.pango_font_description_set_absolute_size(f, font.size * PANGO_SCALE);
    l.pango_layout_set_font_description(layout, f);
    font_ = font;
    haveFont_ = true;
  }
  // Pango takes -1 as no wrapping, so a width of 0 or less leaves only the line breaks in the
  // text. A width of 150.5 becomes 154112.
  l.pango_layout_set_width(layout, width > 0 ? static_cast<int>(width * PANGO_SCALE) : -1);
  l.pango_layout_set_alignment(layout,
                               align == PdfAlign::right ? PANGO_ALIGN_RIGHT : PANGO_ALIGN_LEFT);
  l.pango_layout_set_text(layout, utf8.data(), static_cast<int>(utf8.size()));
}

// Height of the text wrapped at width, found by shaping alone: nothing is drawn, and waiting cell
// glyphs stay queued.
double PdfDocument::measure(double width, std::string_view utf8, const PdfFont& font) {
  layOut(width, utf8, font, PdfAlign::left);
  int w = 0, h = 0;
  library().pango_layout_get_size(asLayout(layout_), &w, &h);
  return static_cast<double>(h) / PANGO_SCALE;
}

// Laid out without wrapping, so for text with line breaks this is the width of its widest line.
double PdfDocument::width(std::string_view utf8, const PdfFont& font) {
  layOut(0, utf8, font, PdfAlign::left);
  int w = 0, h = 0;
  library().pango_layout_get_size(asLayout(layout_), &w, &h);
  return static_cast<double>(w) / PANGO_SCALE;
}

// Shaped anew on each call and not kept, so it suits text that does not repeat; block is the one
// that remembers. Returns the height used.
double PdfDocument::text(double x, double y, double width, std::string_view utf8,
                         const PdfFont& font, PdfAlign align) {
  const Library& l = library();
  shapes_->draw(asCairo(cairo_));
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
  // FALSE says the stops are in pango units rather than pixels, hence the scaling below: a stop at
  // 72 becomes 73728.
  PangoTabArray* stops = l.pango_tab_array_new(static_cast<int>(tabs.size()), FALSE);
  for (size_t i = 0; i < tabs.size(); ++i)
    l.pango_tab_array_set_tab(stops, static_cast<int>(i),
                              tabs[i].align == PdfAlign::right ? PANGO_TAB_RIGHT : PANGO_TAB_LEFT,
                              static_cast<int>(tabs[i].at * PANGO_SCALE));
  layOut(0, utf8, font, PdfAlign::left);
  shapes_->draw(asCairo(cairo_));
  l.pango_layout_set_tabs(asLayout(layout_), stops);
  l.cairo_move_to(asCairo(cairo_), x, y);
  l.pango_cairo_show_layout(asCairo(cairo_), asLayout(layout_));
  // Back to the default stops, or later text with tab characters in this shared layout would
  // follow this call's columns. The array can be freed next because the layout keeps its own copy.
  l.pango_layout_set_tabs(asLayout(layout_), nullptr);
  l.pango_tab_array_free(stops);
  pageEmpty_ = false;
}

// Waiting glyphs go first so that the line lies over cells placed before it.
void PdfDocument::line(double x1, double y1, double x2, double y2, double thickness) {
  const Library& l = library();
  cairo_t* c = asCairo(cairo_);
  shapes_->draw(c);
  l.cairo_set_line_width(c, thickness);
  l.cairo_move_to(c, x1, y1);
  l.cairo_line_to(c, x2, y2);
  l.cairo_stroke(c);
  pageEmpty_ = false;
}

// Glyphs still waiting belong to this page; left queued, they would appear on the next one. Called
// directly, this also emits a page with nothing on it.
void PdfDocument::endPage() {
  shapes_->draw(asCairo(cairo_));
  library().cairo_show_page(asCairo(cairo_));
  pageEmpty_ = true;
}

// Returns the sink's own code if the sink failed, leaving error as it was, or -1 with a text for a
// cairo failure. Nothing can be drawn afterwards, as the surface is finished.
int PdfDocument::close(std::string& error) {
  const Library& l = library();
  // A page already ended is not ended again, which would add a blank one.
  if (!pageEmpty_) endPage();
  shapes_->clear();
  // A cairo context keeps its first error and ignores later drawing, so this one look covers the
  // drawing calls made through it.
  const cairo_status_t drawn = l.cairo_status(asCairo(cairo_));
  // Finishing sends the rest of the PDF through the sink, so sinkError_ and the surface status
  // have their final values only after it.
  l.cairo_surface_finish(static_cast<cairo_surface_t*>(surface_));
  if (sinkError_ != 0) return sinkError_;
  cairo_status_t status = l.cairo_surface_status(static_cast<cairo_surface_t*>(surface_));
  // An error from the drawing wins over the surface's, being the earlier one.
  if (drawn != CAIRO_STATUS_SUCCESS) status = drawn;
  if (status != CAIRO_STATUS_SUCCESS) {
    error = std::string("cairo: ") + l.cairo_status_to_string(status);
    return -1;
  }
  return 0;
}

}  // namespace platform
