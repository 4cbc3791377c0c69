#pragma once
// The receipt as the page composer sees it: a sequence of items, each a row of text cells placed
// across the page. Items are made on demand from the receipt content, so that the composer can go
// over them twice (to count the pages, then to draw them) without holding them all at once.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/upo_pdf/receipt_content.h"

namespace app::pdf {

enum class CellStyle { kTitle, kHeading, kLabel, kValue, kTableHeader, kTableCell, kCount };

struct Cell {
  double x = 0;  // from the left edge of the content area
  double width = 0;
  CellStyle style = CellStyle::kValue;
  std::string_view text;
};

struct PrintedItem {
  std::vector<Cell> cells;
  double spaceBefore = 0;  // dropped at the top of a page
  bool ruled = false;      // a table line: a rule above it
  bool shaded = false;     // a table's header
  bool keepWithNext = false;
  std::optional<std::size_t> repeatedHeader;  // the item shown again above it on a new page
  std::string ownText;                        // text a cell shows that the content does not hold
};

class PrintedItems {
 public:
  // `content` must outlive this object; `signatureLine`, when given, comes last.
  PrintedItems(const ReceiptContent& content, std::optional<std::string> signatureLine);

  std::size_t Count() const { return refs_.size(); }
  // Fills `item` (its cells view the content) for the item at `index`.
  void Build(std::size_t index, PrintedItem& item) const;

 private:
  enum class Kind { kTitle, kRow, kTableTitle, kTableHeader, kTableRow, kSignature };
  struct Ref {
    Kind kind;
    std::size_t block = 0;
    std::size_t row = 0;
  };
  struct ColumnGeometry {
    std::vector<double> x;
    std::vector<double> width;
  };

  void AddTable(std::size_t block, const ReceiptTable& table);
  void BuildRow(const ReceiptRow& row, PrintedItem& item) const;
  void BuildTableLine(std::size_t block, const std::vector<std::string>& cells, std::string_view number,
                      CellStyle style, PrintedItem& item) const;

  const ReceiptContent& content_;
  std::optional<std::string> signatureLine_;
  std::vector<Ref> refs_;
  std::vector<ColumnGeometry> columns_;   // by block; empty for rows
  std::vector<std::size_t> headerIndex_;  // by block: where its table's header item is
};

}  // namespace app::pdf
