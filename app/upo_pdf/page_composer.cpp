#include "app/upo_pdf/page_composer.h"

#include <pango/pangocairo.h>

#include <algorithm>
#include <array>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "app/upo_pdf/cell_stack.h"
#include "app/upo_pdf/glyph_batch.h"
#include "app/upo_pdf/page_geometry.h"
#include "app/upo_pdf/pdf_handles.h"
#include "app/upo_pdf/upo_pdf_texts.h"
#include "foundation/exception.h"

namespace app::pdf {
namespace {

constexpr double kRuleWidth = 0.4;
constexpr double kRuleGrey = 0.55;
constexpr double kShadeGrey = 0.9;
// A heading with less than this below it moves to the next page with what it heads.
constexpr double kKeptWithNextAtLeast = 30.0;
constexpr double kFooterGap = 8.0;
constexpr double kFooterPaddingY = 1.5;
// Far below a printed dot, far above the rounding of the points a cut is computed from.
constexpr double kCutTolerance = 0.01;
constexpr double kNoLimit = std::numeric_limits<double>::max();

bool IsTableStyle(CellStyle style) {
  return style == CellStyle::kTableHeader || style == CellStyle::kTableCell ||
         style == CellStyle::kTableDetail;
}

// The width a cell's text is set in.
double TextWidth(const Cell& cell) {
  return cell.width - (IsTableStyle(cell.style) ? 2 * kTableCellPaddingX : 0);
}

// A part of an item on a page: the item's height from `from` to `to`, drawn at `y`.
struct Slice {
  std::size_t item;
  double from;
  double to;
  double y;
  bool firstEntryOnPage;  // how the item was made
};
using Page = std::vector<Slice>;

// The texts of an item, set and placed.
struct Layouts {
  std::vector<ShapedText> cells;
  std::vector<double> top;  // where each cell's text starts within the item
  double height = 0;
};

class Composer {
 public:
  Composer(cairo_t& cr, TextShaper& shaper, const PrintedItems& items)
      : cr_(cr), shaper_(shaper), items_(items), page_(items.Page()) {}

  std::vector<Page> Paginate() {
    std::vector<Page> pages(1);
    double y = page_.ContentTop();
    bool entryOnPage = false;
    PrintedItem item;
    auto startPage = [&](const PrintedItem& placed) {
      pages.emplace_back();
      y = page_.ContentTop();
      entryOnPage = false;
      if (placed.repeatedHeader) {
        const double headerHeight = MeasuredHeight(*placed.repeatedHeader);
        pages.back().push_back(Slice{*placed.repeatedHeader, 0, headerHeight, y, false});
        y += headerHeight;
      }
    };
    for (std::size_t index = 0; index < items_.Count(); ++index) {
      bool firstEntry = !entryOnPage;
      items_.Build(index, item, firstEntry);
      double height = Height(item);
      const bool atTop = pages.back().empty();
      if (!atTop) y += item.spaceBefore;
      double needed = height;
      if (item.keepWithNext && index + 1 < items_.Count()) {
        needed += std::min(MeasuredHeight(index + 1), kKeptWithNextAtLeast);
      }
      if (!atTop && y + needed > page_.ContentBottom() && height <= page_.ContentHeight()) {
        startPage(item);
        if (item.tableEntry && !firstEntry) {
          firstEntry = true;
          items_.Build(index, item, firstEntry);
          height = Height(item);
        }
      }
      // Taller than what is left of an empty page: cut between its lines.
      double from = 0;
      std::optional<Layouts> layouts;
      while (from < height) {
        double to = height;
        if (y + (to - from) > page_.ContentBottom()) {
          if (!layouts) layouts = LayOut(item);
          to = CutBetweenLines(*layouts, from, from + (page_.ContentBottom() - y));
        }
        if (to > from) {
          pages.back().push_back(Slice{index, from, to, y, firstEntry});
          y += to - from;
          from = to;
        }
        if (from < height) startPage(item);
      }
      if (item.tableEntry) entryOnPage = true;
    }
    return pages;
  }

  void Draw(const std::vector<Page>& pages, const std::string& hash) {
    const std::string total = std::to_string(pages.size());
    const std::string hashLine = std::string(texts::kHashPrefix) + hash;
    for (std::size_t number = 0; number < pages.size(); ++number) {
      for (const Slice& slice : pages[number]) {
        const Prepared& prepared = Prepare(slice);
        DrawSlice(prepared.item, prepared.layouts, slice);
      }
      DrawFooter(hashLine, std::string(texts::kPagePrefix) + std::to_string(number + 1) +
                               std::string(texts::kPageOf) + total);
      cairo_show_page(&cr_);
      CheckStatus();
    }
  }

 private:
  // An item made and laid out for drawing. An item cut over pages alternates with the header
  // repeated above it, so the last two are kept.
  // No member initialisers: clang cannot tell a nested class with them default-constructible
  // inside its enclosing class, and optional::emplace asks. Emplaced, it starts as zeros.
  struct Prepared {
    std::size_t index;
    bool firstEntryOnPage;
    PrintedItem item;
    Layouts layouts;
  };

  const Prepared& Prepare(const Slice& slice) {
    for (const std::optional<Prepared>& kept : prepared_) {
      if (kept && kept->index == slice.item && kept->firstEntryOnPage == slice.firstEntryOnPage) return *kept;
    }
    std::optional<Prepared>& made = prepared_[nextPrepared_];
    nextPrepared_ = (nextPrepared_ + 1) % prepared_.size();
    made.emplace();
    made->index = slice.item;
    made->firstEntryOnPage = slice.firstEntryOnPage;
    items_.Build(slice.item, made->item, slice.firstEntryOnPage);
    made->layouts = LayOut(made->item);
    return *made;
  }

  Layouts LayOut(const PrintedItem& item) {
    Layouts layouts;
    stacked_.clear();
    for (const Cell& cell : item.cells) {
      layouts.cells.push_back(shaper_.Shape(cell.text, cell.style, TextWidth(cell)));
      stacked_.push_back(StackedCell{cell.x, cell.width, cell.band, layouts.cells.back().height});
    }
    layouts.height = StackCells(stacked_, layouts.top) + 2 * item.paddingY;
    for (double& top : layouts.top) top += item.paddingY;
    return layouts;
  }

  // What LayOut(item).height gives, shaping only the texts that must be.
  double Height(const PrintedItem& item) {
    stacked_.clear();
    for (const Cell& cell : item.cells) {
      stacked_.push_back(
          StackedCell{cell.x, cell.width, cell.band, shaper_.Height(cell.text, cell.style, TextWidth(cell))});
    }
    return StackCells(stacked_, tops_) + 2 * item.paddingY;
  }

  double MeasuredHeight(std::size_t index) {
    PrintedItem item;
    items_.Build(index, item);
    return Height(item);
  }

  // Calls `line(top, bottom)` for every line of the item's texts, from the top of the item.
  template <typename LineFunction>
  static void ForEachLine(const Layouts& layouts, LineFunction&& line) {
    for (std::size_t cell = 0; cell < layouts.cells.size(); ++cell) {
      for (const ShapedPiece& piece : layouts.cells[cell].pieces) {
        const double offset = layouts.top[cell] + piece.top;
        if (!piece.layout) {
          line(offset, offset + piece.height);
          continue;
        }
        LayoutIterPtr lines(pango_layout_get_iter(piece.layout.get()));
        do {
          int top = 0;
          int bottom = 0;
          pango_layout_iter_get_line_yrange(lines.get(), &top, &bottom);
          line(offset + pango_units_to_double(top), offset + pango_units_to_double(bottom));
        } while (pango_layout_iter_next_line(lines.get()));
      }
    }
  }

  // The lowest point at or above `limit` that passes between the lines of every cell.
  static double CutBetweenLines(const Layouts& layouts, double from, double limit) {
    double cut = limit;
    // Each round that moves the cut moves it above a line it crossed; the lines are finite.
    for (bool moved = true; moved;) {
      moved = false;
      ForEachLine(layouts, [&](double lineTop, double lineBottom) {
        if (lineTop < cut && lineBottom > cut && lineTop > from) {
          cut = lineTop;
          moved = true;
        }
      });
    }
    // A single line taller than a page cannot be kept whole.
    return cut > from ? cut : limit;
  }

  void DrawSlice(const PrintedItem& item, const Layouts& layouts, const Slice& slice) {
    const double left = kMargin;
    const double low = slice.y;
    const double high = slice.y + (slice.to - slice.from);
    if (item.shaded) {
      cairo_set_source_rgb(&cr_, kShadeGrey, kShadeGrey, kShadeGrey);
      cairo_rectangle(&cr_, left, slice.y, page_.ContentWidth(), slice.to - slice.from);
      cairo_fill(&cr_);
    }
    if (item.ruled && slice.from <= 0) DrawRule(slice.y);
    cairo_set_source_rgb(&cr_, 0, 0, 0);
    for (std::size_t cell = 0; cell < layouts.cells.size(); ++cell) {
      const double inset = IsTableStyle(item.cells[cell].style) ? kTableCellPaddingX : 0;
      const double x = left + item.cells[cell].x + inset;
      for (const ShapedPiece& piece : layouts.cells[cell].pieces) {
        const double top = slice.y - slice.from + layouts.top[cell] + piece.top;
        if (top + piece.height <= low + kCutTolerance || top >= high - kCutTolerance) continue;
        // A line that begins where the cut was made belongs below it, whatever the rounding says.
        glyphs_.Add(piece, x, top, low, high, kCutTolerance);
      }
    }
    glyphs_.Draw();
  }

  void DrawRule(double y) {
    cairo_set_source_rgb(&cr_, kRuleGrey, kRuleGrey, kRuleGrey);
    cairo_set_line_width(&cr_, kRuleWidth);
    cairo_move_to(&cr_, kMargin, y);
    cairo_line_to(&cr_, kMargin + page_.ContentWidth(), y);
    cairo_stroke(&cr_);
  }

  void DrawFooter(const std::string& hashLine, const std::string& pageText) {
    const double footerTop = page_.ContentBottom() + kFooterGap;
    DrawRule(footerTop);
    cairo_set_source_rgb(&cr_, 0, 0, 0);
    for (const auto& [text, style] :
         {std::pair{&hashLine, CellStyle::kHashLine}, std::pair{&pageText, CellStyle::kPageNumber}}) {
      const ShapedText shaped = shaper_.Shape(*text, style, page_.ContentWidth());
      for (const ShapedPiece& piece : shaped.pieces) {
        glyphs_.Add(piece, kMargin, footerTop + kFooterPaddingY + piece.top, footerTop, kNoLimit, 0);
      }
    }
    glyphs_.Draw();
  }

  void CheckStatus() const {
    const cairo_status_t status = cairo_status(&cr_);
    if (status != CAIRO_STATUS_SUCCESS) {
      throw base::Exception(std::string(texts::kRenderFailed) + cairo_status_to_string(status));
    }
  }

  cairo_t& cr_;
  TextShaper& shaper_;
  const PrintedItems& items_;
  const PageGeometry& page_;
  GlyphBatch glyphs_{cr_};
  std::array<std::optional<Prepared>, 2> prepared_;
  std::size_t nextPrepared_ = 0;
  std::vector<StackedCell> stacked_;
  std::vector<double> tops_;
};

}  // namespace

void ComposePages(const PrintedItems& items, TextShaper& shaper, const std::string& hash, cairo_t& cr) {
  Composer composer(cr, shaper, items);
  composer.Draw(composer.Paginate(), hash);
}

}  // namespace app::pdf
