#pragma once
// The printed page: A4 in PostScript points (1/72 inch), the unit of a PDF surface.

namespace app::pdf {

inline constexpr double kPageWidth = 595.2756;   // 210 mm
inline constexpr double kPageHeight = 841.8898;  // 297 mm
inline constexpr double kMargin = 42.52;         // 15 mm
inline constexpr double kContentWidth = kPageWidth - 2 * kMargin;
// Kept free at the foot of every page for the hash and the page number.
inline constexpr double kFooterHeight = 26.0;
inline constexpr double kContentTop = kMargin;
inline constexpr double kContentBottom = kPageHeight - kMargin - kFooterHeight;
// Between a table cell's text and its neighbours.
inline constexpr double kTableCellPaddingX = 2.0;

}  // namespace app::pdf
