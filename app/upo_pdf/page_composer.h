#pragma once
// Lays the printed items out on A4 pages and draws them, with the hash and "Strona N z M" at the
// foot of every page. Two passes over the items: the first measures them and decides the page
// breaks (so that the number of pages is known), the second draws. Only one item's text layouts
// exist at a time, so memory does not grow with the pages.

#include <cairo.h>

#include <string>

#include "app/upo_pdf/printed_items.h"

namespace app::pdf {

// Draws `items` on `cr`, whose target is a PDF surface of A4 pages; `hash` is the hex text shown
// at the foot of every page. Raises gate::Exception when Cairo or Pango fail.
void ComposePages(const PrintedItems& items, const std::string& hash, cairo_t& cr);

}  // namespace app::pdf
