#include "app/upo_pdf/page_composer.h"

#include <pango/pangocairo.h>

#include <algorithm>
#include <array>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "app/upo_pdf/page_geometry.h"
#include "app/upo_pdf/pdf_handles.h"
#include "app/upo_pdf/upo_pdf_texts.h"
#include "gateway/base/errors.h"

namespace app::pdf {
namespace {

// Cairo's PDF surfaces measure in points, so Pango's sizes are points too.
constexpr double kPointsPerInch = 72.0;
constexpr double kCellPaddingY = 1.5;
constexpr double kRuleWidth = 0.4;
constexpr double kRuleGrey = 0.55;
constexpr double kShadeGrey = 0.9;
// A heading with less than this below it moves to the next page with what it heads.
constexpr double kKeptWithNextAtLeast = 30.0;
constexpr double kFooterGap = 8.0;
// Far below a printed dot, far above the rounding of the points a cut is computed from.
constexpr double kCutTolerance = 0.01;
// Enough for every text that repeats across a collective UPO's entries; the unique ones that
// also land here early are few.
constexpr std::size_t kRememberedHeights = 4096;

struct FontStyle {
  const char* family;
  double points;
  PangoWeight weight;
  PangoAlignment alignment;
};

// One font per cell style (CellStyle order), then the footer's two.
constexpr std::array<FontStyle, static_cast<std::size_t>(CellStyle::kCount)> kCellFonts{{
    {"DejaVu Sans", 14.0, PANGO_WEIGHT_BOLD, PANGO_ALIGN_CENTER},  // title
    {"DejaVu Sans", 9.0, PANGO_WEIGHT_BOLD, PANGO_ALIGN_LEFT},     // heading
    {"DejaVu Sans", 9.0, PANGO_WEIGHT_NORMAL, PANGO_ALIGN_LEFT},   // label
    {"DejaVu Sans", 9.0, PANGO_WEIGHT_NORMAL, PANGO_ALIGN_LEFT},   // value
    {"DejaVu Sans", 6.5, PANGO_WEIGHT_BOLD, PANGO_ALIGN_LEFT},     // table header
    {"DejaVu Sans", 6.5, PANGO_WEIGHT_NORMAL, PANGO_ALIGN_LEFT},   // table cell
}};
constexpr FontStyle kHashFont{"DejaVu Sans Mono", 7.0, PANGO_WEIGHT_NORMAL, PANGO_ALIGN_LEFT};
constexpr FontStyle kPageNumberFont{"DejaVu Sans", 8.0, PANGO_WEIGHT_NORMAL, PANGO_ALIGN_RIGHT};

bool IsTableStyle(CellStyle style) {
  return style == CellStyle::kTableHeader || style == CellStyle::kTableCell;
}

int PangoUnits(double points) { return pango_units_from_double(points); }

FontDescriptionPtr MakeFont(const FontStyle& style) {
  FontDescriptionPtr font(pango_font_description_new());
  pango_font_description_set_family(font.get(), style.family);
  pango_font_description_set_weight(font.get(), style.weight);
  pango_font_description_set_size(font.get(), PangoUnits(style.points));
  return font;
}

// A part of an item on a page: the item's height from `from` to `to`, drawn at `y`.
struct Slice {
  std::size_t item;
  double from;
  double to;
  double y;
};
using Page = std::vector<Slice>;

class Composer {
 public:
  Composer(cairo_t& cr, const PrintedItems& items) : cr_(cr), items_(items) {
    context_.reset(pango_cairo_create_context(&cr));
    if (!context_) throw gate::Exception(std::string(texts::kRenderFailed) + "no text context");
    pango_cairo_context_set_resolution(context_.get(), kPointsPerInch);
    for (std::size_t style = 0; style < kCellFonts.size(); ++style)
      fonts_[style] = MakeFont(kCellFonts[style]);
  }

  std::vector<Page> Paginate() {
    std::vector<Page> pages(1);
    double y = kContentTop;
    PrintedItem item;
    auto startPage = [&](const PrintedItem& placed) {
      pages.emplace_back();
      y = kContentTop;
      if (placed.repeatedHeader) {
        const double headerHeight = MeasuredHeight(*placed.repeatedHeader);
        pages.back().push_back(Slice{*placed.repeatedHeader, 0, headerHeight, y});
        y += headerHeight;
      }
    };
    for (std::size_t index = 0; index < items_.Count(); ++index) {
      items_.Build(index, item);
      const double height = Height(item);
      const bool atTop = pages.back().empty();
      if (!atTop) y += item.spaceBefore;
      double needed = height;
      if (item.keepWithNext && index + 1 < items_.Count()) {
        needed += std::min(MeasuredHeight(index + 1), kKeptWithNextAtLeast);
      }
      if (!atTop && y + needed > kContentBottom && height <= kContentBottom - kContentTop) startPage(item);
      // Taller than what is left of an empty page: cut between its lines.
      double from = 0;
      std::optional<Layouts> layouts;
      while (from < height) {
        double to = height;
        if (y + (to - from) > kContentBottom) {
          if (!layouts) layouts = LayOut(item);
          to = CutBetweenLines(*layouts, from, from + (kContentBottom - y));
        }
        if (to > from) {
          pages.back().push_back(Slice{index, from, to, y});
          y += to - from;
          from = to;
        }
        if (from < height) startPage(item);
      }
    }
    return pages;
  }

  void Draw(const std::vector<Page>& pages, const std::string& hash) {
    PrintedItem item;
    const std::string total = std::to_string(pages.size());
    for (std::size_t number = 0; number < pages.size(); ++number) {
      for (const Slice& slice : pages[number]) {
        items_.Build(slice.item, item);
        DrawSlice(item, LayOut(item), slice);
      }
      DrawFooter(hash, std::string(texts::kPagePrefix) + std::to_string(number + 1) +
                           std::string(texts::kPageOf) + total);
      cairo_show_page(&cr_);
      CheckStatus();
    }
  }

 private:
  struct Layouts {
    std::vector<PangoLayout*> cells;  // valid until the next LayOut
    std::vector<double> top;          // where each cell's text starts within the item
    double height = 0;
  };

  GObjectPtr<PangoLayout> MakeLayout(std::string_view text, const PangoFontDescription& font, double width,
                                     PangoAlignment alignment) const {
    GObjectPtr<PangoLayout> layout(pango_layout_new(context_.get()));
    SetUp(*layout, text, font, width, alignment);
    return layout;
  }

  static void SetUp(PangoLayout& layout, std::string_view text, const PangoFontDescription& font,
                    double width, PangoAlignment alignment) {
    pango_layout_set_font_description(&layout, &font);
    pango_layout_set_width(&layout, PangoUnits(std::max(width, 1.0)));
    pango_layout_set_wrap(&layout, PANGO_WRAP_WORD_CHAR);
    pango_layout_set_alignment(&layout, alignment);
    pango_layout_set_text(&layout, text.data(), static_cast<int>(text.size()));
  }

  // One layout object a cell position, set up anew for every item.
  PangoLayout& CellLayout(const Cell& cell, GObjectPtr<PangoLayout>& reused) const {
    if (!reused) reused.reset(pango_layout_new(context_.get()));
    const auto style = static_cast<std::size_t>(cell.style);
    const double inset = IsTableStyle(cell.style) ? 2 * kTableCellPaddingX : 0;
    SetUp(*reused, cell.text, *fonts_[style], cell.width - inset, kCellFonts[style].alignment);
    return *reused;
  }

  // The height a cell takes in its item.
  static double TextHeight(PangoLayout& layout) {
    int height = 0;
    pango_layout_get_size(&layout, nullptr, &height);
    return pango_units_to_double(height) + 2 * kCellPaddingY;
  }

  Layouts LayOut(const PrintedItem& item) {
    if (cellLayouts_.size() < item.cells.size()) cellLayouts_.resize(item.cells.size());
    Layouts layouts;
    layouts.cells.reserve(item.cells.size());
    for (std::size_t cell = 0; cell < item.cells.size(); ++cell) {
      layouts.cells.push_back(&CellLayout(item.cells[cell], cellLayouts_[cell]));
      layouts.top.push_back(kCellPaddingY);
      layouts.height = std::max(layouts.height, TextHeight(*layouts.cells.back()));
    }
    return layouts;
  }

  // What LayOut(item).height gives; the heights of texts that repeat from entry to entry (the
  // form, the year, the office) are remembered rather than measured again.
  double Height(const PrintedItem& item) {
    double height = 0;
    for (const Cell& cell : item.cells) height = std::max(height, CellHeight(cell));
    return height;
  }

  double CellHeight(const Cell& cell) {
    std::string key(cell.text);
    key += '\0';
    key += static_cast<char>(cell.style);
    key.append(reinterpret_cast<const char*>(&cell.width), sizeof cell.width);
    if (const auto known = cellHeights_.find(key); known != cellHeights_.end()) return known->second;
    const double height = TextHeight(CellLayout(cell, measuringLayout_));
    if (cellHeights_.size() < kRememberedHeights) cellHeights_.emplace(std::move(key), height);
    return height;
  }

  double MeasuredHeight(std::size_t index) {
    PrintedItem item;
    items_.Build(index, item);
    return Height(item);
  }

  // The lowest point at or above `limit` that passes between the lines of every cell.
  static double CutBetweenLines(const Layouts& layouts, double from, double limit) {
    double cut = limit;
    // Each round that moves the cut moves it above a line it crossed; the lines are finite.
    for (bool moved = true; moved;) {
      moved = false;
      for (std::size_t cell = 0; cell < layouts.cells.size(); ++cell) {
        LayoutIterPtr line(pango_layout_get_iter(layouts.cells[cell]));
        do {
          int top = 0;
          int bottom = 0;
          pango_layout_iter_get_line_yrange(line.get(), &top, &bottom);
          const double lineTop = layouts.top[cell] + pango_units_to_double(top);
          const double lineBottom = layouts.top[cell] + pango_units_to_double(bottom);
          if (lineTop < cut && lineBottom > cut && lineTop > from) {
            cut = lineTop;
            moved = true;
          }
        } while (pango_layout_iter_next_line(line.get()));
      }
    }
    // A single line taller than a page cannot be kept whole.
    return cut > from ? cut : limit;
  }

  void DrawSlice(const PrintedItem& item, const Layouts& layouts, const Slice& slice) {
    const double left = kMargin;
    const bool whole = slice.from <= 0 && slice.to >= layouts.height;
    if (item.shaded) {
      cairo_set_source_rgb(&cr_, kShadeGrey, kShadeGrey, kShadeGrey);
      cairo_rectangle(&cr_, left, slice.y, kContentWidth, slice.to - slice.from);
      cairo_fill(&cr_);
    }
    if (item.ruled && slice.from <= 0) DrawRule(slice.y);
    cairo_set_source_rgb(&cr_, 0, 0, 0);
    for (std::size_t cell = 0; cell < layouts.cells.size(); ++cell) {
      const double inset = IsTableStyle(item.cells[cell].style) ? kTableCellPaddingX : 0;
      const double x = left + item.cells[cell].x + inset;
      const double top = slice.y - slice.from + layouts.top[cell];
      PangoLayout* layout = layouts.cells[cell];
      if (whole) {
        cairo_move_to(&cr_, x, top);
        pango_cairo_show_layout(&cr_, layout);
        continue;
      }
      DrawLinesWithin(*layout, x, top, slice.y, slice.y + (slice.to - slice.from));
    }
  }

  // The lines of `layout` (placed at x, top) that lie wholly between `low` and `high`.
  void DrawLinesWithin(PangoLayout& layout, double x, double top, double low, double high) {
    LayoutIterPtr line(pango_layout_get_iter(&layout));
    do {
      int lineTop = 0;
      int lineBottom = 0;
      pango_layout_iter_get_line_yrange(line.get(), &lineTop, &lineBottom);
      // A line that begins where the cut was made belongs below it, whatever the rounding says.
      if (top + pango_units_to_double(lineTop) < low - kCutTolerance ||
          top + pango_units_to_double(lineBottom) > high + kCutTolerance) {
        continue;
      }
      PangoRectangle extents{};
      pango_layout_iter_get_line_extents(line.get(), nullptr, &extents);
      cairo_move_to(&cr_, x + pango_units_to_double(extents.x),
                    top + pango_units_to_double(pango_layout_iter_get_baseline(line.get())));
      pango_cairo_show_layout_line(&cr_, pango_layout_iter_get_line_readonly(line.get()));
    } while (pango_layout_iter_next_line(line.get()));
  }

  void DrawRule(double y) {
    cairo_set_source_rgb(&cr_, kRuleGrey, kRuleGrey, kRuleGrey);
    cairo_set_line_width(&cr_, kRuleWidth);
    cairo_move_to(&cr_, kMargin, y);
    cairo_line_to(&cr_, kMargin + kContentWidth, y);
    cairo_stroke(&cr_);
  }

  void DrawFooter(const std::string& hash, const std::string& pageText) {
    const double footerTop = kContentBottom + kFooterGap;
    DrawRule(footerTop);
    cairo_set_source_rgb(&cr_, 0, 0, 0);
    const FontDescriptionPtr hashFont = MakeFont(kHashFont);
    const FontDescriptionPtr pageFont = MakeFont(kPageNumberFont);
    const GObjectPtr<PangoLayout> hashLine =
        MakeLayout(std::string(texts::kHashPrefix) + hash, *hashFont, kContentWidth, kHashFont.alignment);
    const GObjectPtr<PangoLayout> pageLine =
        MakeLayout(pageText, *pageFont, kContentWidth, kPageNumberFont.alignment);
    cairo_move_to(&cr_, kMargin, footerTop + kCellPaddingY);
    pango_cairo_show_layout(&cr_, hashLine.get());
    cairo_move_to(&cr_, kMargin, footerTop + kCellPaddingY);
    pango_cairo_show_layout(&cr_, pageLine.get());
  }

  void CheckStatus() const {
    const cairo_status_t status = cairo_status(&cr_);
    if (status != CAIRO_STATUS_SUCCESS) {
      throw gate::Exception(std::string(texts::kRenderFailed) + cairo_status_to_string(status));
    }
  }

  cairo_t& cr_;
  const PrintedItems& items_;
  GObjectPtr<PangoContext> context_;
  std::array<FontDescriptionPtr, static_cast<std::size_t>(CellStyle::kCount)> fonts_;
  std::unordered_map<std::string, double> cellHeights_;
  std::vector<GObjectPtr<PangoLayout>> cellLayouts_;  // one a cell of the item laid out last
  GObjectPtr<PangoLayout> measuringLayout_;
};

}  // namespace

void ComposePages(const PrintedItems& items, const std::string& hash, cairo_t& cr) {
  Composer composer(cr, items);
  composer.Draw(composer.Paginate(), hash);
}

}  // namespace app::pdf
