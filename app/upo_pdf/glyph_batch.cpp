/*
 * Gathers glyphs by scaled font while pieces are added, then paints each font's glyphs in one
 * call. Add sends a piece with a Pango layout through AddLayout and AddRun, and one without
 * straight to AddLatinLine; both fill the lists that GlyphsOf hands out. A run whose glyphs do not
 * stand for its text is painted at once, so the source colour must be set before Add, not just
 * before Draw. Draw empties the lists but keeps the fonts for the next item.
 */
#include "app/upo_pdf/glyph_batch.h"

#include <pango/pangocairo.h>

#include <string_view>

#include "app/upo_pdf/latin_text.h"
#include "app/upo_pdf/pdf_handles.h"

namespace app::pdf {
namespace {

// One glyph a Latin character, each known to the font: the glyphs alone say the text.
bool GlyphsSayText(std::string_view text, const PangoGlyphString& glyphs) {
  int characters = 0;
  for (std::size_t at = 0; at < text.size(); ++characters) {
    char32_t character = 0;
    if (!NextLatinCharacter(text, at, character)) return false;
  }
  // A ligature, for one, makes fewer glyphs than characters, and its bare glyph would not say
  // which letters it stands for.
  if (characters != glyphs.num_glyphs) return false;
  for (int glyph = 0; glyph < glyphs.num_glyphs; ++glyph) {
    if ((glyphs.glyphs[glyph].glyph & PANGO_GLYPH_UNKNOWN_FLAG) != 0) return false;
  }
  return true;
}

}  // namespace

void GlyphBatch::Add(const ShapedPiece& piece, double x, double top, double low, double high,
                     double tolerance) {
  // A piece without a layout is a single line, taken or left whole: between 100 and 200, a line
  // from 190 to 202 is left out.
  if (piece.layout) {
    AddLayout(*piece.layout, x, top, low, high, tolerance);
  } else if (top >= low - tolerance && top + piece.height <= high + tolerance) {
    AddLatinLine(piece.line, *piece.face, x, top + piece.face->baseline);
  }
}

void GlyphBatch::AddLayout(PangoLayout& layout, double x, double top, double low, double high,
                           double tolerance) {
  const char* text = pango_layout_get_text(&layout);
  LayoutIterPtr runs(pango_layout_get_iter(&layout));
  do {
    PangoLayoutRun* run = pango_layout_iter_get_run_readonly(runs.get());
    // In a do-while, continue still evaluates the condition, so the iterator moves on.
    if (run == nullptr) continue;  // the end of a line
    int lineTop = 0;
    int lineBottom = 0;
    // The range is the line's, not the run's, so runs of different heights on one line are kept or
    // left out together.
    pango_layout_iter_get_line_yrange(runs.get(), &lineTop, &lineBottom);
    if (top + pango_units_to_double(lineTop) < low - tolerance ||
        top + pango_units_to_double(lineBottom) > high + tolerance) {
      continue;
    }
    PangoRectangle extents{};
    pango_layout_iter_get_run_extents(runs.get(), nullptr, &extents);
    AddRun(text, *run, x + pango_units_to_double(extents.x),
           top + pango_units_to_double(pango_layout_iter_get_baseline(runs.get())));
  } while (pango_layout_iter_next_run(runs.get()));
}

void GlyphBatch::AddRun(const char* layoutText, PangoLayoutRun& run, double x, double baseline) {
  const PangoItem& item = *run.item;
  cairo_scaled_font_t* font =
      pango_cairo_font_get_scaled_font(reinterpret_cast<PangoCairoFont*>(item.analysis.font));
  if (font == nullptr ||
      !GlyphsSayText(std::string_view(layoutText + item.offset, static_cast<std::size_t>(item.length)),
                     *run.glyphs)) {
    cairo_move_to(&cr_, x, baseline);
    pango_cairo_show_glyph_item(&cr_, layoutText, &run);
    return;
  }
  std::vector<cairo_glyph_t>& glyphs = GlyphsOf(font);
  double advance = x;
  for (int at = 0; at < run.glyphs->num_glyphs; ++at) {
    const PangoGlyphInfo& glyph = run.glyphs->glyphs[at];
    // An empty glyph paints nothing, but its width below still moves the next one along.
    if (glyph.glyph != PANGO_GLYPH_EMPTY) {
      glyphs.push_back(cairo_glyph_t{glyph.glyph, advance + pango_units_to_double(glyph.geometry.x_offset),
                                     baseline + pango_units_to_double(glyph.geometry.y_offset)});
    }
    advance += pango_units_to_double(glyph.geometry.width);
  }
}

void GlyphBatch::AddLatinLine(std::string_view line, const LatinFace& face, double x, double baseline) {
  std::vector<cairo_glyph_t>& glyphs = GlyphsOf(face.scaledFont);
  double advance = x;
  for (std::size_t at = 0; at < line.size();) {
    char32_t character = 0;
    // The shaper set this line so only when every character is Latin and known to the face.
    if (!NextLatinCharacter(line, at, character)) return;
    // The face's tables begin at kFirstLatin: "A", 0x41, is entry 0x41 - 0x20 = 33.
    glyphs.push_back(cairo_glyph_t{face.glyphs[character - kFirstLatin], advance, baseline});
    advance += face.advances[character - kFirstLatin];
  }
}

// The reference holds only until another font is added, since growth of fonts_ moves its entries.
std::vector<cairo_glyph_t>& GlyphBatch::GlyphsOf(cairo_scaled_font_t* font) {
  for (auto& [known, glyphs] : fonts_) {
    if (known == font) return glyphs;
  }
  // The font is borrowed, with no reference taken, so it must stay alive while the batch is in
  // use.
  return fonts_.emplace_back(font, std::vector<cairo_glyph_t>{}).second;
}

void GlyphBatch::Draw() {
  for (auto& [font, glyphs] : fonts_) {
    if (glyphs.empty()) continue;
    cairo_set_scaled_font(&cr_, font);
    cairo_show_glyphs(&cr_, glyphs.data(), static_cast<int>(glyphs.size()));
    // Without this the next Draw would paint these glyphs again.
    glyphs.clear();
  }
}

}  // namespace app::pdf
