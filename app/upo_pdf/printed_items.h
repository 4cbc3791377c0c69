#pragma once
// The receipt as the page composer sees it: a sequence of items, each a row of text cells placed
// across the page. Items are made on demand from the receipt content, so that the composer can go
// over them twice (to count the pages, then to draw them) without holding them all at once.

#include <cstddef>
#include <deque>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/upo_pdf/cell_style.h"
#include "app/upo_pdf/page_geometry.h"
#include "app/upo_pdf/receipt_content.h"
#include "app/upo_pdf/table_layout.h"

namespace app::pdf {

struct Cell {
  double x = 0;  // from the left edge of the content area
  double width = 0;
  CellStyle style = CellStyle::kValue;
  std::string_view text;
  int band = 0;  // a cell of band 1 sits under the cells of band 0 it shares width with
};

struct PrintedItem {
  std::vector<Cell> cells;  // ordered by band
  double spaceBefore = 0;   // dropped at the top of a page
  double paddingY = 0;      // above and below its text
  bool ruled = false;       // a table line: a rule above it
  bool shaded = false;      // a table's header
  bool keepWithNext = false;
  bool tableEntry = false;  // what it shows depends on whether it is the first entry of its page
  std::optional<std::size_t> repeatedHeader;  // the item shown again above it on a new page
  std::deque<std::string> ownTexts;           // texts its cells show that the content does not hold
};

class PrintedItems {
 public:
  // `content` must outlive this object; `signatureLine`, when given, comes last. The tables are
  // laid out with the widths `measure` gives.
  PrintedItems(const ReceiptContent& content, std::optional<std::string> signatureLine, TextMeasure& measure);

  // The page every item is laid out for.
  const PageGeometry& Page() const { return page_; }
  std::size_t Count() const { return refs_.size(); }
  // Fills `item` (its cells view the content or the item) for the item at `index`.
  void Build(std::size_t index, PrintedItem& item, bool firstEntryOnPage = false) const;
  // Table cells whose values together run past what a cell prints (each value may be whole).
  std::size_t CellsCut() const { return cellsCut_; }

 private:
  enum class Kind { kTitle, kRow, kTableTitle, kTableHeader, kTableRow, kSignature };
  struct Ref {
    Kind kind;
    std::size_t block = 0;
    std::size_t row = 0;
  };

  void AddTable(std::size_t block, const ReceiptTable& table);
  void BuildRow(const ReceiptRow& row, PrintedItem& item) const;
  void BuildHeader(std::size_t block, PrintedItem& item) const;
  void BuildEntry(const Ref& ref, PrintedItem& item, bool firstEntryOnPage) const;

  const ReceiptContent& content_;
  std::optional<std::string> signatureLine_;
  PageGeometry page_ = kPortrait;
  std::vector<Ref> refs_;
  std::vector<TableLayout> tables_;       // by block; empty for rows
  std::vector<std::size_t> headerIndex_;  // by block: where its table's header item is
  std::size_t cellsCut_ = 0;
};

}  // namespace app::pdf
