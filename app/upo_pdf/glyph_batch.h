#pragma once
// Draws the texts of a printed item with one Cairo call a font rather than one a text: a PDF
// surface spends as much on a call as on a dozen glyphs, and an entry of a collective UPO has a
// dozen short texts. Latin text (latin_text.h), one glyph a character, goes as bare glyphs,
// which the PDF's font maps back to the characters; any other text goes with its text through
// Pango.

#include <cairo.h>
#include <pango/pango.h>

#include <string_view>
#include <utility>
#include <vector>

#include "app/upo_pdf/text_shaper.h"

namespace app::pdf {

class GlyphBatch {
 public:
  explicit GlyphBatch(cairo_t& cr) : cr_(cr) {}

  // Adds the lines of `piece`, placed with its top left corner at (x, top), that lie wholly
  // between `low` and `high` (up to `tolerance`).
  void Add(const ShapedPiece& piece, double x, double top, double low, double high, double tolerance);
  // Draws what was added, in the current source.
  void Draw();

 private:
  void AddLayout(PangoLayout& layout, double x, double top, double low, double high, double tolerance);
  void AddRun(const char* layoutText, PangoLayoutRun& run, double x, double baseline);
  void AddLatinLine(std::string_view line, const LatinFace& face, double x, double baseline);
  std::vector<cairo_glyph_t>& GlyphsOf(cairo_scaled_font_t* font);

  cairo_t& cr_;
  std::vector<std::pair<cairo_scaled_font_t*, std::vector<cairo_glyph_t>>> fonts_;
};

}  // namespace app::pdf
