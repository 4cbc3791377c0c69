#pragma once
// The type of the printed receipt: one font a kind of text, and the smallest sizes a printout may
// use (below 6 pt text is hard to read on paper; a value, which a reader may have to copy, stays at
// 7 pt or more).

#include <pango/pango.h>

#include <array>
#include <cstddef>

namespace app::pdf {

enum class CellStyle {
  kTitle,
  kHeading,
  kLabel,
  kValue,
  kTableHeader,
  kTableCell,
  kTableDetail,  // the long identifiers and digests of a table entry, in a line of their own
  kHashLine,
  kPageNumber,
  kCount
};

struct FontStyle {
  const char* family;
  double points;
  PangoWeight weight;
  PangoAlignment alignment;
  bool isValue;  // what the UPO says, as opposed to the receipt's own labels and headings
};

inline constexpr double kSmallestTextPoints = 6.0;
inline constexpr double kSmallestValuePoints = 7.0;

inline constexpr std::array<FontStyle, static_cast<std::size_t>(CellStyle::kCount)> kFonts{{
    {"DejaVu Sans", 14.0, PANGO_WEIGHT_BOLD, PANGO_ALIGN_CENTER, false},     // title
    {"DejaVu Sans", 9.0, PANGO_WEIGHT_BOLD, PANGO_ALIGN_LEFT, false},        // heading
    {"DejaVu Sans", 9.0, PANGO_WEIGHT_NORMAL, PANGO_ALIGN_LEFT, false},      // label
    {"DejaVu Sans", 9.0, PANGO_WEIGHT_NORMAL, PANGO_ALIGN_LEFT, true},       // value
    {"DejaVu Sans", 6.5, PANGO_WEIGHT_BOLD, PANGO_ALIGN_LEFT, false},        // table header
    {"DejaVu Sans", 7.0, PANGO_WEIGHT_NORMAL, PANGO_ALIGN_LEFT, true},       // table cell
    {"DejaVu Sans Mono", 7.0, PANGO_WEIGHT_NORMAL, PANGO_ALIGN_LEFT, true},  // table detail
    {"DejaVu Sans Mono", 7.0, PANGO_WEIGHT_NORMAL, PANGO_ALIGN_LEFT, true},  // hash line
    {"DejaVu Sans", 8.0, PANGO_WEIGHT_NORMAL, PANGO_ALIGN_RIGHT, false},     // page number
}};

inline const FontStyle& FontOf(CellStyle style) { return kFonts[static_cast<std::size_t>(style)]; }

constexpr bool AllSizesReadable() {
  for (const FontStyle& font : kFonts) {
    if (font.points < kSmallestTextPoints) return false;
    if (font.isValue && font.points < kSmallestValuePoints) return false;
  }
  return true;
}
static_assert(AllSizesReadable(), "a printed text below 6 pt, or a value below 7 pt");

}  // namespace app::pdf
