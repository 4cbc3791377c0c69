#pragma once
// Where the fields of a collective UPO's entries go, and on which page. Every column is as wide as
// the widest text of the first entries needs (its heading's longest word at least); columns that
// do not all fit wrap their longer texts. An entry takes one line where its values fit. Where they
// do not, the long identifiers and digests (ColumnRole::kDetail) go in a second line under the
// entry, from the form code's right edge to the page's. The form code comes first after the entry
// number, its system code beside it; its other attributes sit under it, shown where they differ
// from the entry before (and on the first entry of a page).
//
// On either page the entries take one line or two, whichever makes them lower (estimated from the
// first ones). The page turns to landscape when the entries take fewer pages on it than upright;
// on as many pages it stays upright.

#include <string_view>
#include <vector>

#include "app/upo_pdf/cell_style.h"
#include "app/upo_pdf/entry_texts.h"
#include "app/upo_pdf/page_geometry.h"
#include "app/upo_pdf/receipt_content.h"

namespace app::pdf {

// The extent of texts as they will be set.
class TextMeasure {
 public:
  virtual ~TextMeasure() = default;
  // The width of `text` in `style` unwrapped: that of its widest line.
  virtual double Width(std::string_view text, CellStyle style) = 0;
  virtual double LineHeight(CellStyle style) = 0;
};

struct ColumnPlace {
  double x = 0;  // from the left edge of the content area
  double width = 0;
  int band = 0;  // 0: the entry's first line; 1: under it
  CellStyle style = CellStyle::kTableCell;
};

struct TableLayout {
  PageGeometry page = kPortrait;
  ColumnPlace number;
  std::vector<ColumnPlace> fields;  // by column of the table
  std::vector<ColumnRole> roles;    // by column of the table
  std::vector<std::size_t> order;   // the table's columns by band, then from left to right
  // Where the form code's other attributes go, under the form code's column.
  ColumnPlace formDetails;
};

// The layout of `table` on the page that suits it, or on `page` when given.
TableLayout LayOutTable(const ReceiptTable& table, TextMeasure& measure, const PageGeometry* page = nullptr);

}  // namespace app::pdf
