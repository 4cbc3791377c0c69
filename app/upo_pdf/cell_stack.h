#pragma once
// How the cells of one printed item sit: the cells of the first band at its top, and each cell of a
// later band right below the lowest cell of an earlier band that shares some of its width.

#include <algorithm>
#include <span>
#include <vector>

namespace app::pdf {

// Column edges that meet are computed apart and may differ by rounding.
inline constexpr double kSharedWidthTolerance = 0.01;

struct StackedCell {
  double x = 0;
  double width = 0;
  int band = 0;
  double height = 0;
};

// The top of each cell (cells ordered by band) from the top of the item's text; returns the bottom
// of the lowest.
inline double StackCells(std::span<const StackedCell> cells, std::vector<double>& tops) {
  tops.assign(cells.size(), 0.0);
  double bottom = 0;
  for (std::size_t cell = 0; cell < cells.size(); ++cell) {
    const StackedCell& placed = cells[cell];
    for (std::size_t above = 0; above < cell && cells[above].band < placed.band; ++above) {
      const bool sharesWidth = cells[above].x < placed.x + placed.width - kSharedWidthTolerance &&
                               placed.x < cells[above].x + cells[above].width - kSharedWidthTolerance;
      if (sharesWidth) tops[cell] = std::max(tops[cell], tops[above] + cells[above].height);
    }
    bottom = std::max(bottom, tops[cell] + placed.height);
  }
  return bottom;
}

}  // namespace app::pdf
