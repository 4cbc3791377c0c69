#pragma once
// How much a printout takes on. Reading a UPO into a tree costs several times its size for every
// element and attribute, and setting every text on paper takes time: a UPO with far more than a
// receipt ever holds is refused with the reason, rather than taking minutes and gigabytes. The
// bounds keep any UPO the gateway may send (256 MiB) within 30 s and 512 MiB of rendering. One
// long value is no reason to refuse: it is cut (printed_value.h).

#include <cstddef>
#include <string_view>

#include "app/upo_pdf/receipt_content.h"

namespace app::pdf {

// Counted on the bytes before they are read: every element starts with '<' and every attribute
// holds '='; a text may hold either as well, so these are upper bounds. About 2.5 times a
// collective UPO of 20 MiB (31418 entries).
inline constexpr std::size_t kMaxPrintedMarkup = 2'000'000;
// The parser compares each attribute of a tag with every one before it.
inline constexpr std::size_t kMaxAttributesInATag = 20'000;
// Every text of the receipt together, in bytes: the texts of about 2.5 times 31418 entries.
inline constexpr std::size_t kMaxPrintedBytes = 16 * 1024 * 1024;

// The receipt is read by going down its elements one call deeper each: far deeper than any receipt,
// and as deep as the parser reads a text not marked huge.
inline constexpr int kMaxPrintedDepth = 256;

// Raises base::Exception when `upoBytes` holds more elements and attributes than a printout takes.
void CheckMarkupSize(std::string_view upoBytes);
// Raises base::Exception when `content` holds more text than a printout takes.
void CheckTextSize(const ReceiptContent& content);
// Raises base::Exception when an element at `depth` (0: the receipt's own) is too deep to read.
void CheckDepth(int depth);

}  // namespace app::pdf
