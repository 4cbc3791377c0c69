#include "app/upo_pdf/printed_items.h"

#include <algorithm>
#include <numeric>
#include <utility>

#include "app/upo_pdf/page_geometry.h"
#include "app/upo_pdf/upo_pdf_texts.h"

namespace app::pdf {
namespace {

constexpr double kLabelColumnShare = 0.38;
constexpr double kColumnGap = 8.0;
constexpr double kIndentPerLevel = 10.0;
// Deeper levels stay at this indentation, so that the label column never runs out of room.
constexpr int kMaxIndentedLevels = 6;
constexpr double kSpaceBeforeTitle = 0.0;
constexpr double kSpaceBeforeHeading = 6.0;
constexpr double kSpaceBeforeTable = 10.0;
constexpr double kSpaceBeforeSignature = 12.0;
// Column widths follow the longest texts of the first entries; the rest wrap where they must.
constexpr std::size_t kWidthSampleRows = 64;
constexpr std::size_t kMinColumnChars = 4;
constexpr std::size_t kMaxColumnChars = 40;
constexpr std::size_t kShortColumnChars = 12;
// The advance of a digit in the table's type, wider than most letters.
constexpr double kTableCharWidth = 4.2;

std::size_t Utf8Length(std::string_view text) {
  constexpr unsigned char kContinuationMask = 0xC0;
  constexpr unsigned char kContinuationMark = 0x80;
  return static_cast<std::size_t>(std::ranges::count_if(text, [&](char c) {
    return (static_cast<unsigned char>(c) & kContinuationMask) != kContinuationMark;
  }));
}

// The longest piece of `text` between `separators`, in characters.
std::size_t LongestPiece(std::string_view text, char separator) {
  std::size_t longest = 0;
  std::size_t start = 0;
  while (start <= text.size()) {
    std::size_t end = text.find(separator, start);
    if (end == std::string_view::npos) end = text.size();
    longest = std::max(longest, Utf8Length(text.substr(start, end - start)));
    start = end + 1;
  }
  return longest;
}

}  // namespace

PrintedItems::PrintedItems(const ReceiptContent& content, std::optional<std::string> signatureLine)
    : content_(content), signatureLine_(std::move(signatureLine)) {
  columns_.resize(content.blocks.size());
  headerIndex_.resize(content.blocks.size());
  refs_.push_back(Ref{Kind::kTitle});
  for (std::size_t block = 0; block < content.blocks.size(); ++block) {
    if (const auto* table = std::get_if<ReceiptTable>(&content.blocks[block])) {
      AddTable(block, *table);
    } else {
      refs_.push_back(Ref{Kind::kRow, block});
    }
  }
  if (signatureLine_) refs_.push_back(Ref{Kind::kSignature});
}

void PrintedItems::AddTable(std::size_t block, const ReceiptTable& table) {
  // Every column gets room for its heading's longest word, short texts (numbers, codes, years)
  // room to stay on one line; what is left goes to the columns of longer texts, in proportion to
  // what they lack. The entry number comes first.
  struct Want {
    std::size_t least;
    std::size_t full;
  };
  const std::size_t numberChars =
      std::max(Utf8Length(texts::kEntryNumber), std::to_string(table.rows.size()).size());
  std::vector<Want> wants{{numberChars, numberChars}};
  const std::size_t sampled = std::min(table.rows.size(), kWidthSampleRows);
  for (std::size_t column = 0; column < table.columnLabels.size(); ++column) {
    std::size_t full = LongestPiece(table.columnLabels[column], ' ');
    for (std::size_t row = 0; row < sampled; ++row)
      full = std::max(full, LongestPiece(table.rows[row][column], '\n'));
    full = std::min(full, kMaxColumnChars);
    // Headings are bold: a character wider.
    const std::size_t headingWord = LongestPiece(table.columnLabels[column], ' ') + 1;
    wants.push_back({std::max(headingWord, full <= kShortColumnChars ? full : kMinColumnChars), full});
  }
  auto widthOf = [](double chars) { return 2 * kTableCellPaddingX + chars * kTableCharWidth; };
  double least = 0;
  double lacking = 0;
  for (const Want& want : wants) {
    least += widthOf(static_cast<double>(want.least));
    lacking += static_cast<double>(want.full - std::min(want.full, want.least)) * kTableCharWidth;
  }
  const double spare = std::max(0.0, kContentWidth - least);
  const double share = lacking > 0 ? std::min(1.0, spare / lacking) : 0.0;
  std::vector<double> widths;
  for (const Want& want : wants) {
    widths.push_back(widthOf(static_cast<double>(want.least) +
                             share * static_cast<double>(want.full - std::min(want.full, want.least))));
  }
  // Too many columns for the page: all of them narrower alike; room to spare: all wider alike.
  const double scale = kContentWidth / std::accumulate(widths.begin(), widths.end(), 0.0);
  ColumnGeometry& geometry = columns_[block];
  double x = 0;
  for (const double width : widths) {
    geometry.x.push_back(x);
    geometry.width.push_back(width * scale);
    x += width * scale;
  }
  refs_.push_back(Ref{Kind::kTableTitle, block});
  headerIndex_[block] = refs_.size();
  refs_.push_back(Ref{Kind::kTableHeader, block});
  for (std::size_t row = 0; row < table.rows.size(); ++row) refs_.push_back(Ref{Kind::kTableRow, block, row});
}

void PrintedItems::Build(std::size_t index, PrintedItem& item) const {
  item = PrintedItem{};
  const Ref& ref = refs_[index];
  switch (ref.kind) {
    case Kind::kTitle:
      item.spaceBefore = kSpaceBeforeTitle;
      item.cells.push_back(Cell{0, kContentWidth, CellStyle::kTitle, texts::kTitle});
      return;
    case Kind::kRow:
      BuildRow(std::get<ReceiptRow>(content_.blocks[ref.block]), item);
      return;
    case Kind::kTableTitle: {
      const auto& table = std::get<ReceiptTable>(content_.blocks[ref.block]);
      item.ownText = std::string(texts::kDocumentsTable) + " (" + std::to_string(table.rows.size()) + ")";
      item.spaceBefore = kSpaceBeforeTable;
      item.keepWithNext = true;
      item.cells.push_back(Cell{0, kContentWidth, CellStyle::kHeading, item.ownText});
      return;
    }
    case Kind::kTableHeader: {
      const auto& table = std::get<ReceiptTable>(content_.blocks[ref.block]);
      item.shaded = true;
      item.ruled = true;
      item.keepWithNext = true;
      BuildTableLine(ref.block, table.columnLabels, texts::kEntryNumber, CellStyle::kTableHeader, item);
      return;
    }
    case Kind::kTableRow: {
      const auto& table = std::get<ReceiptTable>(content_.blocks[ref.block]);
      item.ownText = std::to_string(ref.row + 1);
      item.ruled = true;
      item.repeatedHeader = headerIndex_[ref.block];
      BuildTableLine(ref.block, table.rows[ref.row], item.ownText, CellStyle::kTableCell, item);
      return;
    }
    case Kind::kSignature: {
      const double labelWidth = kContentWidth * kLabelColumnShare;
      item.spaceBefore = kSpaceBeforeSignature;
      item.cells.push_back(Cell{0, labelWidth, CellStyle::kHeading, texts::kSignature});
      item.cells.push_back(Cell{labelWidth + kColumnGap, kContentWidth - labelWidth - kColumnGap,
                                CellStyle::kValue, *signatureLine_});
      return;
    }
  }
}

void PrintedItems::BuildRow(const ReceiptRow& row, PrintedItem& item) const {
  const double labelWidth = kContentWidth * kLabelColumnShare;
  const double indent = kIndentPerLevel * std::min(row.depth, kMaxIndentedLevels);
  if (row.heading) item.spaceBefore = kSpaceBeforeHeading;
  item.keepWithNext = row.heading;
  item.cells.push_back(
      Cell{indent, labelWidth - indent, row.heading ? CellStyle::kHeading : CellStyle::kLabel, row.label});
  if (!row.value.empty()) {
    item.cells.push_back(
        Cell{labelWidth + kColumnGap, kContentWidth - labelWidth - kColumnGap, CellStyle::kValue, row.value});
  }
}

void PrintedItems::BuildTableLine(std::size_t block, const std::vector<std::string>& cells,
                                  std::string_view number, CellStyle style, PrintedItem& item) const {
  const ColumnGeometry& geometry = columns_[block];
  item.cells.reserve(geometry.x.size());
  item.cells.push_back(Cell{geometry.x[0], geometry.width[0], style, number});
  for (std::size_t column = 0; column < cells.size(); ++column) {
    item.cells.push_back(Cell{geometry.x[column + 1], geometry.width[column + 1], style, cells[column]});
  }
}

}  // namespace app::pdf
