#pragma once
// How the fields of a collective UPO's entries read in its table.

#include <string>
#include <string_view>

#include "app/upo_pdf/receipt_content.h"

namespace app::pdf {

enum class ColumnRole {
  kPlain,     // the field's text, then its attributes and the elements inside it, a line each
  kFormCode,  // the form code with its system code ("PIT-11 (29)"); its other attributes apart
  kDetail,    // a long identifier or digest, set in a monospaced type
};

ColumnRole RoleOf(std::string_view columnName);

// The field as a plain or detail cell shows it: its text, then "Label: value" a line each.
std::string FieldText(const EntryField& field);
// The form code and its system code in one: "PIT-11 (29)".
std::string FormCodeText(const EntryField& field);
// The form code's other attributes, "PIT · Z · 1-0E"; empty when there are none.
std::string FormDetailsText(const EntryField& field);
// Whether the cell of `field` in a column of `role` leaves out characters of a field too long to
// print (each of its values may be whole, and all of them together too long).
bool CellTextCut(const EntryField& field, ColumnRole role);

}  // namespace app::pdf
