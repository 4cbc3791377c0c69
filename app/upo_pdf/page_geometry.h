#pragma once
// The printed page: A4 upright or turned, in PostScript points (1/72 inch), the unit of a PDF
// surface.

namespace app::pdf {

inline constexpr double kA4ShortSide = 595.2756;  // 210 mm
inline constexpr double kA4LongSide = 841.8898;   // 297 mm
inline constexpr double kMargin = 42.52;          // 15 mm
// Kept free at the foot of every page for the hash and the page number.
inline constexpr double kFooterHeight = 26.0;
// Between a table cell's text and its neighbours, and above and below it.
inline constexpr double kTableCellPaddingX = 2.0;
inline constexpr double kTableCellPaddingY = 1.0;

struct PageGeometry {
  double width;
  double height;

  constexpr double ContentWidth() const { return width - 2 * kMargin; }
  constexpr double ContentTop() const { return kMargin; }
  constexpr double ContentBottom() const { return height - kMargin - kFooterHeight; }
  constexpr double ContentHeight() const { return ContentBottom() - ContentTop(); }
};

inline constexpr PageGeometry kPortrait{kA4ShortSide, kA4LongSide};
inline constexpr PageGeometry kLandscape{kA4LongSide, kA4ShortSide};

}  // namespace app::pdf
