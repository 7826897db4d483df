// PDF pages typeset with cairo and pango, loaded when the first document
// opens: a program that never writes a PDF never loads them. Sizes and
// places are in points from the top left corner of a page.
#pragma once
#include <cstddef>
#include <memory>
#include <span>
#include <string>
#include <string_view>

namespace platform {

struct PdfFont {
  double size = 9;
  bool bold = false;
  bool mono = false;  // DejaVu Sans Mono, else DejaVu Sans
};
enum class PdfAlign { left, right };
// A tab stop, from the x of the text: its column's left edge, or the right
// edge a figure ends at.
struct PdfTab {
  double at = 0;
  PdfAlign align = PdfAlign::left;
};

class PdfDocument {
 public:
  // Where the bytes go: 0, or a DOS error that ends the document.
  using Sink = int (*)(void* context, const char* bytes, size_t count);

  PdfDocument();
  PdfDocument(const PdfDocument&) = delete;
  PdfDocument& operator=(const PdfDocument&) = delete;
  ~PdfDocument();

  // Pages of width x height; false with the reason (no cairo or pango).
  [[nodiscard]] bool open(double width, double height, Sink sink, void* context,
                          std::string& error);
  // UTF-8 text in a column `width` wide from x (wrapped within it), its top
  // at y; the height it takes. measure gives that height and draws nothing.
  double text(double x, double y, double width, std::string_view utf8, const PdfFont& font,
              PdfAlign align = PdfAlign::left);
  double measure(double width, std::string_view utf8, const PdfFont& font);
  // One line of cells separated by tabs, at these stops: a table's row in
  // one piece of text, which pango shapes at once.
  void tabbed(double x, double y, std::string_view utf8, std::span<const PdfTab> tabs,
              const PdfFont& font);
  // One line of text starting at x (left) or ending at x (right), its top
  // at y: a table's cell. Each distinct text in a font is shaped once and
  // drawn from that shape after.
  void cell(double x, double y, std::string_view utf8, const PdfFont& font, PdfAlign align);
  // As text, left aligned, with the layout of each distinct text, width and
  // font kept: a comment met again is not laid out again.
  double block(double x, double y, double width, std::string_view utf8, const PdfFont& font);
  // How wide the text is on one line.
  double width(std::string_view utf8, const PdfFont& font);
  void line(double x1, double y1, double x2, double y2, double thickness);
  void endPage();
  // Ends the last page and the document: 0; the sink's DOS error; or -1
  // with error for a failure of cairo.
  [[nodiscard]] int close(std::string& error);
  // cairo's bytes to the sink; the first error sticks.
  int sinkBytes(const char* bytes, size_t count);

 private:
  void layOut(double width, std::string_view utf8, const PdfFont& font, PdfAlign align);

  void* surface_ = nullptr;
  void* cairo_ = nullptr;
  void* layout_ = nullptr;
  void* fonts_[4] = {};  // sans, sans bold, mono, mono bold; sized at each use
  struct Shapes;
  std::unique_ptr<Shapes> shapes_;  // the cells' shaped runs and the kept layouts
  Sink sink_ = nullptr;
  void* context_ = nullptr;
  int sinkError_ = 0;
  bool pageEmpty_ = true;
  PdfFont font_;  // the layout's font
  bool haveFont_ = false;
};

}  // namespace platform
