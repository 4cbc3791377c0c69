#pragma once
// What a printed receipt shows: the elements of the UPO's `Potwierdzenie` as label and value rows
// in document order, with the repeated `Dokument` entries of a collective UPO as one table.

#include <libxml/tree.h>

#include <cstddef>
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

// An attribute of an entry's field, or an element inside it (its text and attributes in one line).
struct FieldDetail {
  std::string name;  // local name
  std::string value;
};

// What one element of an entry says: its own text, then its attributes and the elements inside it.
struct EntryField {
  std::string text;
  std::vector<FieldDetail> details;
};

struct ReceiptTable {
  std::vector<std::string> columnNames;  // the local names of the entries' elements
  std::vector<std::string> columnLabels;
  std::vector<std::vector<EntryField>> rows;  // one field a column in every row
};

using ReceiptBlock = std::variant<ReceiptRow, ReceiptTable>;

struct ReceiptContent {
  std::vector<ReceiptBlock> blocks;
  std::size_t valuesCut = 0;  // values longer than a printout carries (see printed_value.h)
};

// The receipt wherever it sits in `doc` (the root, or inside a signature's object); raises
// base::Exception when `doc` holds none or more than one. The receipt's own signature is not
// content.
ReceiptContent ReadReceipt(const xmlDoc& doc);

}  // namespace app::pdf
