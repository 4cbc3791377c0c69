/*
 * Chooses the page and the column places for the table of entries by trying arrangements and
 * estimating their heights. The planner first measures the texts of the sampled entries and
 * reduces each column to a least and a full width. From those needs it places the columns on each
 * page, in one band or two, and stacks the resulting cells to estimate entry and header heights.
 * The lower arrangement wins on a page, and the page with the smaller estimated page count wins
 * overall. Measuring must come before placing, which only reads what measuring stored.
 */
#include "app/upo_pdf/table_layout.h"

#include <algorithm>
#include <cmath>
#include <numeric>
#include <optional>
#include <string>

#include "app/upo_pdf/cell_stack.h"
#include "app/upo_pdf/upo_pdf_texts.h"

namespace app::pdf {
namespace {

// Column widths follow the texts of the first entries; later ones wrap where they must.
constexpr std::size_t kSampledEntries = 64;
// Four digits.
constexpr double kNarrowestColumn = 20.0;
// A value no wider (a number, a code, a year) keeps to one line.
constexpr double kUnbrokenWidth = 60.0;
// A longer text wraps rather than push the other columns aside.
constexpr double kWidestColumn = 180.0;
// Below a printed dot; keeps a text exactly as wide as its column on one line in the estimate.
constexpr double kWidthTolerance = 0.01;

// Both widths include the cell's padding on both sides. NeedOf keeps `least` no greater than
// `full`, so the difference Allocate sums is never negative.
struct Need {
  double least = 0;
  double full = 0;
};

// What one column's texts take in the sampled entries.
struct Sample {
  // The three vectors grow together, one item for each Add, so one index reads the same text in
  // all of them.
  std::vector<double> widths;  // the widest line
  std::vector<int> lines;
  std::vector<bool> shown;  // only the form code's other attributes are ever left out
};

// An empty text still counts as one line.
int LineCount(std::string_view text) { return 1 + static_cast<int>(std::ranges::count(text, '\n')); }

// Every column gets its least; what is left goes to the columns of longer texts, in proportion to
// what they lack. Too many columns for the width: all of them narrower alike; room to spare: all
// wider alike.
std::vector<double> Allocate(const std::vector<Need>& needs, double available) {
  // With needs of 20 to 20 and 20 to 180 and 120 available, the least widths take 40 and 80 is
  // spare. The second column lacks 160, so the share is 0.5 and the widths become 20 and 100.
  double least = 0;
  double lacking = 0;
  for (const Need& need : needs) {
    least += need.least;
    lacking += need.full - need.least;
  }
  const double spare = std::max(0.0, available - least);
  const double share = lacking > 0 ? std::min(1.0, spare / lacking) : 0.0;
  std::vector<double> widths;
  widths.reserve(needs.size());
  for (const Need& need : needs) widths.push_back(need.least + share * (need.full - need.least));
  const double total = std::accumulate(widths.begin(), widths.end(), 0.0);
  // The scaling makes the widths add up to `available` whether they fell short of it or went over.
  // An empty band has a total of zero and skips the division.
  if (total > 0) {
    for (double& width : widths) width *= available / total;
  }
  return widths;
}

// Holds references to the table and the measure, so both must outlive it. The constructor does the
// measuring once, and Plan can then compare several layouts without measuring the entries' texts
// again.
class TablePlanner {
 public:
  TablePlanner(const ReceiptTable& table, TextMeasure& measure)
      : table_(table), measure_(measure), sampled_(std::min(table.rows.size(), kSampledEntries)) {
    // The roles come before MeasureTexts, which picks each column's style by its role.
    for (const std::string& name : table.columnNames) roles_.push_back(RoleOf(name));
    const auto form = std::ranges::find(roles_, ColumnRole::kFormCode);
    if (form != roles_.end()) formColumn_ = static_cast<std::size_t>(form - roles_.begin());
    MeasureTexts();
  }

  TableLayout Plan(const PageGeometry* only) {
    std::optional<TableLayout> best;
    std::size_t bestPages = 0;
    // Without a detail column the second band would get no columns, so both arrangements would be
    // the same.
    const bool hasDetails = std::ranges::find(roles_, ColumnRole::kDetail) != roles_.end();
    for (const PageGeometry& page : {kPortrait, kLandscape}) {
      // A given page is matched by its width alone, so it must have the width of one of these two.
      if (only && only->width != page.width) continue;
      // On each page the arrangement of the lower entries; of the pages, the one that takes fewer.
      TableLayout layout = Place(page, false);
      if (hasDetails) {
        TableLayout twoBands = Place(page, true);
        // On equal heights the single band stays.
        if (EntryHeight(twoBands) < EntryHeight(layout)) layout = std::move(twoBands);
      }
      const std::size_t pages = Pages(layout);
      // Portrait is tried first and landscape must be strictly better, so a tie stays upright.
      if (!best || pages < bestPages) {
        best = std::move(layout);
        bestPages = pages;
      }
    }
    return std::move(*best);
  }

 private:
  CellStyle StyleOf(std::size_t column) const {
    return roles_[column] == ColumnRole::kDetail ? CellStyle::kTableDetail : CellStyle::kTableCell;
  }

  // Splits at single blanks and returns the widest word, since a heading may wrap between words
  // but should not break inside one. An empty heading is measured once as an empty word.
  double HeadingWord(std::string_view heading) {
    double widest = 0;
    std::size_t start = 0;
    while (start <= heading.size()) {
      std::size_t end = heading.find(' ', start);
      if (end == std::string_view::npos) end = heading.size();
      widest = std::max(widest, measure_.Width(heading.substr(start, end - start), CellStyle::kTableHeader));
      start = end + 1;
    }
    return widest;
  }

  Need NeedOf(const Sample& sample, std::string_view heading) {
    const double headingWord = HeadingWord(heading) + 2 * kTableCellPaddingX;
    double widest = headingWord;
    for (const double width : sample.widths) widest = std::max(widest, width + 2 * kTableCellPaddingX);
    const double full = std::min(widest, std::max(kWidestColumn, headingWord));
    // A column whose full width is 50 gets a least of 50 too and never competes for spare room.
    // One whose text needs 300 is capped at 180 and may shrink to 20, or to its heading's longest
    // word if that is wider.
    return Need{std::max(headingWord, full <= kUnbrokenWidth ? full : kNarrowestColumn), full};
  }

  // A text that is not shown still adds an item, of no width and no lines, so that the index stays
  // the entry's row.
  void Add(Sample& sample, std::string_view text, CellStyle style, bool shown = true) {
    sample.widths.push_back(shown ? measure_.Width(text, style) : 0.0);
    sample.lines.push_back(shown ? LineCount(text) : 0);
    sample.shown.push_back(shown);
  }

  void MeasureTexts() {
    // The last entry's number stands for all of them, so this sample has a single item.
    const std::string last = std::to_string(table_.rows.size());
    Add(numberSample_, last, CellStyle::kTableCell);
    numberNeed_ = NeedOf(numberSample_, texts::kEntryNumber);
    samples_.resize(roles_.size());
    std::string previousDetails;
    for (std::size_t row = 0; row < sampled_; ++row) {
      for (std::size_t column = 0; column < roles_.size(); ++column) {
        const EntryField& field = table_.rows[row][column];
        if (column == formColumn_) {
          Add(samples_[column], FormCodeText(field), CellStyle::kTableCell);
          std::string details = FormDetailsText(field);
          Add(formDetailsSample_, details, CellStyle::kTableCell,
              !details.empty() && details != previousDetails);
          // Empty details are remembered too: in a run of A, A, nothing, A, the first and the last
          // A are shown.
          previousDetails = std::move(details);
        } else {
          Add(samples_[column], FieldText(field), StyleOf(column));
        }
      }
    }
    // With no entries the samples are empty and the headings alone set the needs.
    for (std::size_t column = 0; column < roles_.size(); ++column)
      needs_.push_back(NeedOf(samples_[column], table_.columnLabels[column]));
    if (formColumn_) {
      const Need details = NeedOf(formDetailsSample_, texts::kFormDetailsHeading);
      // The form code's column holds its other attributes too.
      needs_[*formColumn_].least = std::max(needs_[*formColumn_].least, details.least);
      needs_[*formColumn_].full = std::max(needs_[*formColumn_].full, details.full);
    }
  }

  // Places `columns` side by side from `left` across `width`, after `leading` (the number) when
  // given, which shares the width with them.
  void PlaceBand(const std::vector<std::size_t>& columns, int band, double left, double width,
                 ColumnPlace* leading, TableLayout& layout) const {
    // The needs are listed in the order in which the widths are taken out again below, the leading
    // number first.
    std::vector<Need> needs;
    if (leading) needs.push_back(numberNeed_);
    for (const std::size_t column : columns) needs.push_back(needs_[column]);
    const std::vector<double> widths = Allocate(needs, width);
    double x = left;
    std::size_t at = 0;
    if (leading) {
      *leading = ColumnPlace{x, widths[at], band, CellStyle::kTableCell};
      x += widths[at++];
    }
    for (const std::size_t column : columns) {
      layout.fields[column] = ColumnPlace{x, widths[at], band, StyleOf(column)};
      // Place fills the upper band before the lower one, which gives `order` its sequence by band.
      layout.order.push_back(column);
      x += widths[at++];
    }
  }

  TableLayout Place(const PageGeometry& page, bool twoBands) const {
    TableLayout layout;
    layout.page = page;
    layout.roles = roles_;
    layout.fields.resize(roles_.size());
    // The first line: the number, the form code, then the rest in the entries' order.
    std::vector<std::size_t> first;
    std::vector<std::size_t> second;
    if (formColumn_) first.push_back(*formColumn_);
    for (std::size_t column = 0; column < roles_.size(); ++column) {
      if (column == formColumn_) continue;
      (twoBands && roles_[column] == ColumnRole::kDetail ? second : first).push_back(column);
    }
    PlaceBand(first, 0, 0, page.ContentWidth(), &layout.number, layout);
    // Read only after the first band is placed, which sets the number's width. Without a form code
    // column the second band starts at the number's right edge.
    double secondLeft = layout.number.width;
    if (formColumn_) {
      const ColumnPlace& form = layout.fields[*formColumn_];
      layout.formDetails = ColumnPlace{form.x, form.width, 1, CellStyle::kTableCell};
      secondLeft = form.x + form.width;
    }
    PlaceBand(second, 1, secondLeft, page.ContentWidth() - secondLeft, nullptr, layout);
    return layout;
  }

  double LinesHigh(const ColumnPlace& place, double textWidth, int lines) const {
    // Every line is taken to be as wide as the widest, so the estimate can be too high but is
    // simple. With 100 inside the padding, a width of 250 gives three lines, and two such lines
    // count as six. The floor of 1 keeps the division valid in a column narrower than its padding.
    const double inner = std::max(place.width - 2 * kTableCellPaddingX, 1.0);
    const double perLine = std::max(1.0, std::ceil(textWidth / inner - kWidthTolerance));
    return lines * perLine * measure_.LineHeight(place.style);
  }

  // The estimated height of the sampled entry `row`.
  double EntryHeight(const TableLayout& layout, std::size_t row) const {
    std::vector<StackedCell> cells;
    auto add = [&](const ColumnPlace& place, const Sample& sample, std::size_t at) {
      cells.push_back(StackedCell{place.x, place.width, place.band,
                                  LinesHigh(place, sample.widths[at], sample.lines[at])});
    };
    // The number has one sample for all entries, hence index 0 and not `row`. The cells then go in
    // band by band, the upper one first.
    add(layout.number, numberSample_, 0);
    for (const std::size_t column : layout.order) {
      if (layout.fields[column].band == 0) add(layout.fields[column], samples_[column], row);
    }
    if (formColumn_ && formDetailsSample_.shown[row]) add(layout.formDetails, formDetailsSample_, row);
    for (const std::size_t column : layout.order) {
      if (layout.fields[column].band == 1) add(layout.fields[column], samples_[column], row);
    }
    std::vector<double> tops;
    return StackCells(cells, tops) + 2 * kTableCellPaddingY;
  }

  // Builds its cells in the same order as EntryHeight, but always counts the heading of the form
  // code's other attributes when there is such a column, even if no sampled entry shows them.
  double HeaderHeight(const TableLayout& layout) const {
    std::vector<StackedCell> cells;
    auto add = [&](const ColumnPlace& place, std::string_view heading) {
      const ColumnPlace header{place.x, place.width, place.band, CellStyle::kTableHeader};
      cells.push_back(StackedCell{place.x, place.width, place.band,
                                  LinesHigh(header, measure_.Width(heading, CellStyle::kTableHeader), 1)});
    };
    add(layout.number, texts::kEntryNumber);
    for (const std::size_t column : layout.order) {
      if (layout.fields[column].band == 0) add(layout.fields[column], table_.columnLabels[column]);
    }
    if (formColumn_) add(layout.formDetails, texts::kFormDetailsHeading);
    for (const std::size_t column : layout.order) {
      if (layout.fields[column].band == 1) add(layout.fields[column], table_.columnLabels[column]);
    }
    std::vector<double> tops;
    return StackCells(cells, tops) + 2 * kTableCellPaddingY;
  }

  // The mean height of the sampled entries.
  double EntryHeight(const TableLayout& layout) const {
    double entries = 0;
    for (std::size_t row = 0; row < sampled_; ++row) entries += EntryHeight(layout, row);
    return sampled_ > 0 ? entries / static_cast<double>(sampled_) : 0.0;
  }

  // The sampled mean is applied to all rows. With room for 700 and entries 30 high, 23 fit on a
  // page, and 100 rows take (100 + 22) / 23 = 5 pages. An entry higher than the room still counts
  // as one a page, which also avoids dividing by zero. A table without entries counts as one page.
  std::size_t Pages(const TableLayout& layout) const {
    const double entryHeight = EntryHeight(layout);
    if (entryHeight <= 0) return 1;
    const double room = layout.page.ContentHeight() - HeaderHeight(layout);
    const auto perPage = static_cast<std::size_t>(std::max(1.0, std::floor(room / entryHeight)));
    return (table_.rows.size() + perPage - 1) / perPage;
  }

  const ReceiptTable& table_;
  TextMeasure& measure_;
  std::size_t sampled_;
  std::vector<ColumnRole> roles_;
  // Empty when no column has the form code's role; the details sample then stays empty and is not
  // read.
  std::optional<std::size_t> formColumn_;
  Sample numberSample_;
  Need numberNeed_;
  std::vector<Sample> samples_;
  std::vector<Need> needs_;
  Sample formDetailsSample_;
};

}  // namespace

// The planner lasts only for this call; the layout it returns refers to columns by index and keeps
// no reference to the table.
TableLayout LayOutTable(const ReceiptTable& table, TextMeasure& measure, const PageGeometry* page) {
  return TablePlanner(table, measure).Plan(page);
}

}  // namespace app::pdf
