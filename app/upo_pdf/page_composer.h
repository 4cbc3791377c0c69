#pragma once
// Lays the printed items out on A4 pages and draws them, with the hash and "Strona N z M" at the
// foot of every page. Two passes over the items: the first measures them and decides the page
// breaks (so that the number of pages is known), the second draws. Only the texts of the item being
// drawn and the remembered layouts of the shaper exist at a time, so memory does not grow with the
// pages; an item cut over several pages is laid out once for all of them.

#include <cairo.h>

#include <string>

#include "app/upo_pdf/printed_items.h"
#include "app/upo_pdf/text_shaper.h"

namespace app::pdf {

// Draws `items` on `cr`, whose target is a PDF surface whose pages have the items' size, with
// `shaper` (made for `cr`); `hash` is the hex text shown at the foot of every page. Raises
// base::Exception when Cairo or Pango fail.
void ComposePages(const PrintedItems& items, TextShaper& shaper, const std::string& hash, cairo_t& cr);

}  // namespace app::pdf
