#pragma once
// What a printed receipt shows: the elements of the UPO's `Potwierdzenie` as label and value rows
// in document order, with the repeated `Dokument` entries of a collective UPO as one table.

#include <libxml/tree.h>

#include <string>
#include <variant>
#include <vector>

namespace app::pdf {

struct ReceiptRow {
  int depth = 0;  // nesting below the receipt: 0 for its own children
  std::string label;
  std::string value;
  bool heading = false;  // an element that holds further elements
};

struct ReceiptTable {
  std::vector<std::string> columnLabels;
  std::vector<std::vector<std::string>> rows;  // one cell a column in every row
};

using ReceiptBlock = std::variant<ReceiptRow, ReceiptTable>;

struct ReceiptContent {
  std::vector<ReceiptBlock> blocks;
};

// The receipt wherever it sits in `doc` (the root, or inside a signature's object); raises
// gate::Exception when `doc` holds none or more than one. The receipt's own signature is not
// content.
ReceiptContent ReadReceipt(const xmlDoc& doc);

}  // namespace app::pdf
