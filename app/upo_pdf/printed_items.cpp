/*
 * Turns the receipt content into a flat list of small references and builds the cells of one item
 * from its reference on request. The constructor settles what spans several items: the page, the
 * column layout of each table and where its header stands in the list. Build only reads that
 * state, so an item can be built again and in any order. Cells view their text in the content, in
 * fixed texts or in the item itself.
 */
#include "app/upo_pdf/printed_items.h"

#include <algorithm>
#include <utility>

#include "app/upo_pdf/entry_texts.h"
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
constexpr double kRowPaddingY = 1.5;

Cell CellAt(const ColumnPlace& place, CellStyle style, std::string_view text) {
  return Cell{place.x, place.width, style, text, place.band};
}

}  // namespace

PrintedItems::PrintedItems(const ReceiptContent& content, std::optional<std::string> signatureLine,
                           TextMeasure& measure)
    : content_(content), signatureLine_(std::move(signatureLine)) {
  // Both vectors are indexed by block, so blocks that are rows keep default entries that are not
  // read.
  tables_.resize(content.blocks.size());
  headerIndex_.resize(content.blocks.size());
  refs_.push_back(Ref{Kind::kTitle});
  for (std::size_t block = 0; block < content.blocks.size(); ++block) {
    if (const auto* table = std::get_if<ReceiptTable>(&content.blocks[block])) {
      tables_[block] = LayOutTable(*table, measure);
      // The page only ever widens here: it starts as portrait, and a later narrow table does not
      // turn it back.
      if (tables_[block].page.width > page_.width) page_ = tables_[block].page;
      // Must follow the layout above, whose roles decide which cells count as cut.
      AddTable(block, *table);
    } else {
      refs_.push_back(Ref{Kind::kRow, block});
    }
  }
  // One table on turned pages turns the receipt: the others take the width too.
  for (std::size_t block = 0; block < content.blocks.size(); ++block) {
    const auto* table = std::get_if<ReceiptTable>(&content.blocks[block]);
    // The references and header positions hold no widths, so they stay valid when a table is laid
    // out again.
    if (table && tables_[block].page.width != page_.width)
      tables_[block] = LayOutTable(*table, measure, &page_);
  }
  if (signatureLine_) refs_.push_back(Ref{Kind::kSignature});
}

void PrintedItems::AddTable(std::size_t block, const ReceiptTable& table) {
  for (const std::vector<EntryField>& row : table.rows) {
    for (std::size_t column = 0; column < row.size(); ++column) {
      // Counted here, once per cell, because Build may run several times for the same entry.
      if (CellTextCut(row[column], tables_[block].roles[column])) ++cellsCut_;
    }
  }
  refs_.push_back(Ref{Kind::kTableTitle, block});
  // The size before the push is the header's index. With a title and two rows ahead, the table
  // title is item 3, its header item 4 and its first entry item 5.
  headerIndex_[block] = refs_.size();
  refs_.push_back(Ref{Kind::kTableHeader, block});
  for (std::size_t row = 0; row < table.rows.size(); ++row) refs_.push_back(Ref{Kind::kTableRow, block, row});
}

// Starts from an empty item, which also frees the texts that cells of the previous build viewed;
// `index` must be below Count().
void PrintedItems::Build(std::size_t index, PrintedItem& item, bool firstEntryOnPage) const {
  item = PrintedItem{};
  item.paddingY = kRowPaddingY;
  const Ref& ref = refs_[index];
  const double width = page_.ContentWidth();
  switch (ref.kind) {
    case Kind::kTitle:
      item.spaceBefore = kSpaceBeforeTitle;
      item.cells.push_back(Cell{0, width, CellStyle::kTitle, texts::kTitle});
      return;
    case Kind::kRow:
      BuildRow(std::get<ReceiptRow>(content_.blocks[ref.block]), item);
      return;
    case Kind::kTableTitle: {
      const auto& table = std::get<ReceiptTable>(content_.blocks[ref.block]);
      // A deque keeps its strings in place as more are appended, so the views that cells hold into
      // earlier ones stay valid.
      const std::string& title = item.ownTexts.emplace_back(std::string(texts::kDocumentsTable) + " (" +
                                                            std::to_string(table.rows.size()) + ")");
      item.spaceBefore = kSpaceBeforeTable;
      item.keepWithNext = true;
      item.cells.push_back(Cell{0, width, CellStyle::kHeading, title});
      return;
    }
    case Kind::kTableHeader:
      BuildHeader(ref.block, item);
      return;
    case Kind::kTableRow:
      BuildEntry(ref, item, firstEntryOnPage);
      return;
    case Kind::kSignature: {
      const double labelWidth = width * kLabelColumnShare;
      item.spaceBefore = kSpaceBeforeSignature;
      item.cells.push_back(Cell{0, labelWidth, CellStyle::kHeading, texts::kSignature});
      // The dereference holds because a signature item is listed only when the line was given.
      item.cells.push_back(
          Cell{labelWidth + kColumnGap, width - labelWidth - kColumnGap, CellStyle::kValue, *signatureLine_});
      return;
    }
  }
}

void PrintedItems::BuildRow(const ReceiptRow& row, PrintedItem& item) const {
  const double width = page_.ContentWidth();
  const double labelWidth = width * kLabelColumnShare;
  // Depth 2 indents by 20 points, depth 9 by 60 like depth 6. Only the label moves and narrows;
  // the value column stays aligned.
  const double indent = kIndentPerLevel * std::min(row.depth, kMaxIndentedLevels);
  if (row.heading) item.spaceBefore = kSpaceBeforeHeading;
  item.keepWithNext = row.heading;
  item.cells.push_back(
      Cell{indent, labelWidth - indent, row.heading ? CellStyle::kHeading : CellStyle::kLabel, row.label});
  if (!row.value.empty()) {
    item.cells.push_back(
        Cell{labelWidth + kColumnGap, width - labelWidth - kColumnGap, CellStyle::kValue, row.value});
  }
}

void PrintedItems::BuildHeader(std::size_t block, PrintedItem& item) const {
  const auto& table = std::get<ReceiptTable>(content_.blocks[block]);
  const TableLayout& layout = tables_[block];
  item.shaded = true;
  item.ruled = true;
  item.keepWithNext = true;
  item.paddingY = kTableCellPaddingY;
  item.cells.push_back(CellAt(layout.number, CellStyle::kTableHeader, texts::kEntryNumber));
  // Run once per band, with the form details between, to keep the cells ordered by band.
  const auto addBand = [&](int band) {
    for (const std::size_t column : layout.order) {
      if (layout.fields[column].band == band) {
        item.cells.push_back(
            CellAt(layout.fields[column], CellStyle::kTableHeader, table.columnLabels[column]));
      }
    }
  };
  addBand(0);
  if (std::ranges::find(layout.roles, ColumnRole::kFormCode) != layout.roles.end()) {
    item.cells.push_back(CellAt(layout.formDetails, CellStyle::kTableHeader, texts::kFormDetailsHeading));
  }
  addBand(1);
}

void PrintedItems::BuildEntry(const Ref& ref, PrintedItem& item, bool firstEntryOnPage) const {
  const auto& table = std::get<ReceiptTable>(content_.blocks[ref.block]);
  const TableLayout& layout = tables_[ref.block];
  const std::vector<EntryField>& fields = table.rows[ref.row];
  item.ruled = true;
  item.tableEntry = true;
  item.paddingY = kTableCellPaddingY;
  item.repeatedHeader = headerIndex_[ref.block];
  item.cells.push_back(
      CellAt(layout.number, CellStyle::kTableCell, item.ownTexts.emplace_back(std::to_string(ref.row + 1))));
  const auto addBand = [&](int band) {
    for (const std::size_t column : layout.order) {
      const ColumnPlace& place = layout.fields[column];
      if (place.band != band) continue;
      const EntryField& field = fields[column];
      // A form code field feeds two cells: its code here, its details after band 0.
      if (layout.roles[column] == ColumnRole::kFormCode) {
        // These texts are composed on the spot, so the item has to own them for the cell to view.
        item.cells.push_back(CellAt(place, place.style, item.ownTexts.emplace_back(FormCodeText(field))));
      } else if (field.details.empty() && field.text.find('\n') == std::string::npos) {
        // A plain value is viewed in the content without a copy. Details, or the line break left
        // when an entry held two elements of one name, need a composed text.
        item.cells.push_back(CellAt(place, place.style, field.text));
      } else {
        item.cells.push_back(CellAt(place, place.style, item.ownTexts.emplace_back(FieldText(field))));
      }
    }
  };
  addBand(0);
  const auto form = std::ranges::find(layout.roles, ColumnRole::kFormCode);
  if (form != layout.roles.end()) {
    const auto column = static_cast<std::size_t>(form - layout.roles.begin());
    std::string details = FormDetailsText(fields[column]);
    // Under the form code only where it says something the entry above does not.
    const bool shown = !details.empty() && (firstEntryOnPage || ref.row == 0 ||
                                            details != FormDetailsText(table.rows[ref.row - 1][column]));
    // If rows 0 to 2 share their details, only row 0 shows them, and row 2 shows them again when
    // it opens a page. The same row can thus have different cells, so measuring and drawing must
    // pass the same flag. Testing for row 0 first also keeps `ref.row - 1` from wrapping around.
    if (shown)
      item.cells.push_back(
          CellAt(layout.formDetails, CellStyle::kTableCell, item.ownTexts.emplace_back(std::move(details))));
  }
  addBand(1);
}

}  // namespace app::pdf
