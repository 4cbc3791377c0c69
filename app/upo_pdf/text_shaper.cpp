#include "app/upo_pdf/text_shaper.h"

#include <pango/pangocairo.h>

#include <algorithm>
#include <cmath>
#include <limits>

#include "app/upo_pdf/latin_text.h"
#include "app/upo_pdf/upo_pdf_texts.h"
#include "foundation/exception.h"

namespace app::pdf {
namespace {

// Cairo's PDF surfaces measure in points, so Pango's sizes are points too.
constexpr double kPointsPerInch = 72.0;
// Enough for every text that repeats across a collective UPO's entries and for the pieces of a
// long value between counting its pages and drawing them; a few megabytes of layouts.
constexpr std::size_t kRememberedLayouts = 4096;
constexpr std::size_t kRememberedBytes = std::size_t{256} * 1024;
// A piece of a long text; it ends at its last blank or line break when it has one.
constexpr std::size_t kPieceBytes = 2048;
// A piece of a run without blanks; it ends where its last line does.
constexpr std::size_t kRunPieceBytes = 256;
// Keeps a text that ends exactly at the edge on one line, whatever the rounding.
constexpr double kOneLineMargin = 0.5;
constexpr double kNotMeasured = -1.0;
constexpr double kNotSummable = -2.0;
// Far below a printed dot: line heights equal up to this are the same.
constexpr double kSameHeight = 0.001;
constexpr int kUnwrapped = -1;
constexpr char kPlainGlyphs[] = "kern 0, liga 0, clig 0";

int PangoUnits(double points) { return pango_units_from_double(points); }

FontDescriptionPtr MakeFont(const FontStyle& style) {
  FontDescriptionPtr font(pango_font_description_new());
  pango_font_description_set_family(font.get(), style.family);
  pango_font_description_set_weight(font.get(), style.weight);
  pango_font_description_set_size(font.get(), PangoUnits(style.points));
  return font;
}

double LayoutHeight(PangoLayout& layout) {
  int height = 0;
  pango_layout_get_size(&layout, nullptr, &height);
  return pango_units_to_double(height);
}

double LayoutWidth(PangoLayout& layout) {
  int width = 0;
  pango_layout_get_size(&layout, &width, nullptr);
  return pango_units_to_double(width);
}

const PangoGlyphItem* FirstRun(PangoLayout& layout) {
  PangoLayoutLine* line = pango_layout_get_line_readonly(&layout, 0);
  return line != nullptr && line->runs != nullptr ? static_cast<const PangoGlyphItem*>(line->runs->data)
                                                  : nullptr;
}

bool StartsCharacter(char byte) { return (static_cast<unsigned char>(byte) & 0xC0) != 0x80; }

// The longest start of `text` no longer than `bytes` that ends between two characters.
std::size_t CharacterBoundary(std::string_view text, std::size_t bytes) {
  if (bytes >= text.size()) return text.size();
  while (bytes > 0 && !StartsCharacter(text[bytes])) --bytes;
  return bytes;
}

}  // namespace

TextShaper::TextShaper(cairo_t& cr) {
  context_.reset(pango_cairo_create_context(&cr));
  if (!context_) throw base::Exception(std::string(texts::kRenderFailed) + "no text context");
  pango_cairo_context_set_resolution(context_.get(), kPointsPerInch);
  // A point is a device unit here: rounded to it, letters would stand a good part of a point off
  // their places, each glyph moved back into place by the PDF one by one.
  pango_context_set_round_glyph_positions(context_.get(), FALSE);
  // One glyph a character at its own advance, so that a text's width is the sum of its
  // characters' and its glyphs map back to it.
  attributes_.reset(pango_attr_list_new());
  pango_attr_list_insert(attributes_.get(), pango_attr_font_features_new(kPlainGlyphs));
  for (std::size_t style = 0; style < kFonts.size(); ++style) {
    fonts_[style] = MakeFont(kFonts[style]);
    const GObjectPtr<PangoLayout> line = NewLayout("0", static_cast<CellStyle>(style), kUnwrapped);
    lineHeights_[style] = LayoutHeight(*line);
    LatinFace& face = faces_[style];
    face.baseline = pango_units_to_double(pango_layout_get_baseline(line.get()));
    face.advances.assign(kLastLatin - kFirstLatin + 1, kNotMeasured);
    face.glyphs.assign(face.advances.size(), 0);
    if (const PangoGlyphItem* run = FirstRun(*line)) {
      face.font.reset(PANGO_FONT(g_object_ref(run->item->analysis.font)));
      face.scaledFont = pango_cairo_font_get_scaled_font(reinterpret_cast<PangoCairoFont*>(face.font.get()));
    }
  }
}

double TextShaper::LineHeight(CellStyle style) { return lineHeights_[static_cast<std::size_t>(style)]; }

double TextShaper::Width(std::string_view text, CellStyle style) {
  double widest = 0;
  std::size_t start = 0;
  while (start <= text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    const std::string_view line = text.substr(start, end - start);
    double width = 0;
    if (!SumAdvances(line, style, width)) width = LayoutWidth(*NewLayout(line, style, kUnwrapped));
    widest = std::max(widest, width);
    start = end + 1;
  }
  return widest;
}

double TextShaper::Height(std::string_view text, CellStyle style, double width) {
  double height = 0;
  ForEachPiece(text, style, width, [&](std::string_view piece) {
    height += FitsOnOneLine(piece, style, width) ? LineHeight(style) : Layout(piece, style, width).height;
  });
  return height;
}

ShapedText TextShaper::Shape(std::string_view text, CellStyle style, double width) {
  ShapedText shaped;
  ForEachPiece(text, style, width, [&](std::string_view piece) {
    if (FitsOnOneLine(piece, style, width)) {
      shaped.pieces.push_back(ShapedPiece{nullptr, piece, &FaceOf(style), shaped.height, LineHeight(style)});
    } else {
      const Remembered& layout = Layout(piece, style, width);
      g_object_ref(layout.layout.get());
      shaped.pieces.push_back(ShapedPiece{
          GObjectPtr<PangoLayout>(layout.layout.get()), {}, nullptr, shaped.height, layout.height});
    }
    shaped.height += shaped.pieces.back().height;
  });
  return shaped;
}

template <typename PieceFunction>
void TextShaper::ForEachPiece(std::string_view text, CellStyle style, double width, PieceFunction&& piece) {
  // Bounded: every round takes at least one character off `text`.
  while (text.size() > kPieceBytes) {
    const std::string_view window = text.substr(0, CharacterBoundary(text, kPieceBytes));
    const std::size_t lastBreak = window.find_last_of(" \n");
    if (lastBreak != std::string_view::npos && lastBreak > 0) {
      // A line break between pieces is the one the pieces make: it is not set again.
      piece(text.substr(0, window[lastBreak] == '\n' ? lastBreak : lastBreak + 1));
      text.remove_prefix(lastBreak + 1);
      continue;
    }
    const std::size_t end =
        RunPieceEnd(window.substr(0, CharacterBoundary(window, kRunPieceBytes)), style, width);
    piece(text.substr(0, end));
    text.remove_prefix(end);
  }
  piece(text);
}

// Where the last whole line of `run` (no blanks) ends when it is set within `width`, so that the
// next piece goes on where Pango would have gone on: after the last character that fits.
std::size_t TextShaper::RunPieceEnd(std::string_view run, CellStyle style, double width) {
  std::size_t lineEnd = 0;
  double lineWidth = 0;
  for (std::size_t at = 0; at < run.size();) {
    const std::size_t start = at;
    char32_t character = 0;
    if (!NextLatinCharacter(run, at, character) || Advance(style, character) < 0) break;
    const double advance = Advance(style, character);
    if (lineWidth > 0 && lineWidth + advance > width) {
      lineEnd = start;
      lineWidth = 0;
    }
    lineWidth += advance;
  }
  return lineEnd > 0 ? lineEnd : std::max<std::size_t>(run.size(), 1);
}

bool TextShaper::FitsOnOneLine(std::string_view text, CellStyle style, double width) {
  // Only a left-aligned text may be set unwrapped: alignment needs the width.
  if (FontOf(style).alignment != PANGO_ALIGN_LEFT) return false;
  double textWidth = 0;
  return SumAdvances(text, style, textWidth) && textWidth <= width - kOneLineMargin;
}

bool TextShaper::SumAdvances(std::string_view text, CellStyle style, double& width) {
  width = 0;
  for (std::size_t at = 0; at < text.size();) {
    char32_t character = 0;
    if (!NextLatinCharacter(text, at, character)) return false;
    const double advance = Advance(style, character);
    if (advance < 0) return false;
    width += advance;
  }
  return true;
}

double TextShaper::Advance(CellStyle style, char32_t character) {
  LatinFace& face = FaceOf(style);
  double& advance = face.advances[character - kFirstLatin];
  if (advance == kNotMeasured) {
    advance = kNotSummable;
    std::string utf8;
    if (character < 0x80) {
      utf8 += static_cast<char>(character);
    } else {
      utf8 += static_cast<char>(0xC0 | (character >> 6));
      utf8 += static_cast<char>(0x80 | (character & 0x3F));
    }
    const GObjectPtr<PangoLayout> layout = NewLayout(utf8, style, kUnwrapped);
    const PangoGlyphItem* run = FirstRun(*layout);
    // A character the font lacks comes from another font, whose line may be higher.
    if (face.scaledFont != nullptr && run != nullptr && run->glyphs->num_glyphs == 1 &&
        (run->glyphs->glyphs[0].glyph & PANGO_GLYPH_UNKNOWN_FLAG) == 0 &&
        pango_cairo_font_get_scaled_font(reinterpret_cast<PangoCairoFont*>(run->item->analysis.font)) ==
            face.scaledFont &&
        std::abs(LayoutHeight(*layout) - LineHeight(style)) < kSameHeight) {
      face.glyphs[character - kFirstLatin] = run->glyphs->glyphs[0].glyph;
      advance = pango_units_to_double(run->glyphs->glyphs[0].geometry.width);
    }
  }
  return advance;
}

const TextShaper::Remembered& TextShaper::Layout(std::string_view text, CellStyle style, double width) {
  const int widthUnits = width < 0 ? kUnwrapped : PangoUnits(std::max(width, 1.0));
  key_.assign(1, static_cast<char>(style));
  key_.append(reinterpret_cast<const char*>(&widthUnits), sizeof widthUnits);
  key_.append(text);
  if (const auto known = byKey_.find(key_); known != byKey_.end()) {
    remembered_.splice(remembered_.begin(), remembered_, known->second);
    return remembered_.front();
  }
  GObjectPtr<PangoLayout> layout = NewLayout(text, style, width);
  const double height = LayoutHeight(*layout);
  remembered_.push_front(Remembered{key_, std::move(layout), height});
  byKey_.emplace(remembered_.front().key, remembered_.begin());
  rememberedBytes_ += key_.size();
  while (remembered_.size() > 1 &&
         (remembered_.size() > kRememberedLayouts || rememberedBytes_ > kRememberedBytes)) {
    rememberedBytes_ -= remembered_.back().key.size();
    byKey_.erase(remembered_.back().key);
    remembered_.pop_back();
  }
  return remembered_.front();
}

GObjectPtr<PangoLayout> TextShaper::NewLayout(std::string_view text, CellStyle style, double width) const {
  GObjectPtr<PangoLayout> layout(pango_layout_new(context_.get()));
  const FontStyle& font = FontOf(style);
  pango_layout_set_font_description(layout.get(), fonts_[static_cast<std::size_t>(style)].get());
  pango_layout_set_width(layout.get(), width < 0 ? kUnwrapped : PangoUnits(std::max(width, 1.0)));
  pango_layout_set_wrap(layout.get(), PANGO_WRAP_WORD_CHAR);
  pango_layout_set_alignment(layout.get(), font.alignment);
  pango_layout_set_attributes(layout.get(), attributes_.get());
  pango_layout_set_text(layout.get(), text.data(), static_cast<int>(text.size()));
  return layout;
}

}  // namespace app::pdf
