#pragma once
// The receipt's texts set with Pango, each distinct text shaped once while it is in use.
//
// - A Latin text (latin_text.h) that fits its width on one line, as most of a table's values do,
//   is set from its characters' glyphs and advances, each character shaped once for the whole
//   receipt; so counting the pages shapes none of the texts printed only once (numbers, dates,
//   digests) and drawing them shapes nothing either. Kerning and ligatures are off everywhere, so
//   that a text set this way looks exactly as Pango would set it.
// - Other texts get Pango layouts, remembered (the most recently used, within a bound), so that a
//   text that entries repeat is shaped once for the whole table.
// - A long text is set in pieces of bounded length, stacked, each piece ending at a blank where it
//   has one: shaping one run of thousands of characters without a blank takes time that grows
//   with the square of its length.

#include <cairo.h>
#include <pango/pango.h>

#include <array>
#include <cstddef>
#include <list>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "app/upo_pdf/cell_style.h"
#include "app/upo_pdf/pdf_handles.h"
#include "app/upo_pdf/table_layout.h"

namespace app::pdf {

// The glyphs of one style for the Latin characters, as Pango shapes each of them alone.
struct LatinFace {
  GObjectPtr<PangoFont> font;
  cairo_scaled_font_t* scaledFont = nullptr;  // owned by `font`
  double baseline = 0;                        // below the top of a line
  std::vector<double> advances;               // by character from kFirstLatin; negative: unknown
  std::vector<unsigned> glyphs;
};

// A piece of a text: a Pango layout, or a Latin line set from `face`.
struct ShapedPiece {
  GObjectPtr<PangoLayout> layout;  // a reference of its own: it outlives the shaper's memory of it
  std::string_view line;           // without a layout: the text, which outlives the piece
  const LatinFace* face = nullptr;
  double top = 0;  // from the top of the text
  double height = 0;
};

struct ShapedText {
  std::vector<ShapedPiece> pieces;
  double height = 0;
};

class TextShaper final : public TextMeasure {
 public:
  // Texts shaped for drawing on `cr`, whose target is a PDF surface. Raises base::Exception when
  // Pango cannot make a context.
  explicit TextShaper(cairo_t& cr);

  double Width(std::string_view text, CellStyle style) override;
  double LineHeight(CellStyle style) override;
  // What Shape(text, style, width).height gives, shaping only where it must.
  double Height(std::string_view text, CellStyle style, double width);
  // `text` set within `width` (in points); `text` must outlive the result.
  ShapedText Shape(std::string_view text, CellStyle style, double width);

 private:
  struct Remembered {
    std::string key;
    GObjectPtr<PangoLayout> layout;
    double height = 0;
  };

  template <typename PieceFunction>
  void ForEachPiece(std::string_view text, CellStyle style, double width, PieceFunction&& piece);
  std::size_t RunPieceEnd(std::string_view run, CellStyle style, double width);
  bool FitsOnOneLine(std::string_view text, CellStyle style, double width);
  // The width of `text` from its characters' advances, when all of them are known.
  bool SumAdvances(std::string_view text, CellStyle style, double& width);
  double Advance(CellStyle style, char32_t character);
  LatinFace& FaceOf(CellStyle style) { return faces_[static_cast<std::size_t>(style)]; }
  const Remembered& Layout(std::string_view text, CellStyle style, double width);
  GObjectPtr<PangoLayout> NewLayout(std::string_view text, CellStyle style, double width) const;

  GObjectPtr<PangoContext> context_;
  AttrListPtr attributes_;
  std::array<FontDescriptionPtr, static_cast<std::size_t>(CellStyle::kCount)> fonts_;
  std::array<double, static_cast<std::size_t>(CellStyle::kCount)> lineHeights_{};
  std::array<LatinFace, static_cast<std::size_t>(CellStyle::kCount)> faces_;
  std::list<Remembered> remembered_;  // the most recently used first
  std::unordered_map<std::string_view, std::list<Remembered>::iterator> byKey_;
  std::size_t rememberedBytes_ = 0;
  std::string key_;
};

}  // namespace app::pdf
