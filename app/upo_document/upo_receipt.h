#pragma once
// The receipt of a UPO: its `Potwierdzenie` element, the part a verdict and a printout are about,
// and the reference number it names. A document that holds more than one receipt cannot say
// which of them is meant.

#include <libxml/tree.h>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace app {

// The receipt's element, in whatever namespace.
inline constexpr std::string_view kReceiptElement = "Potwierdzenie";

struct ReceiptSearch {
  const xmlNode* receipt = nullptr;  // the first in document order; null when there is none
  bool moreThanOne = false;
};

// The elements named Potwierdzenie in `doc`, in whatever namespace and wherever they sit (inside
// one another too); the search ends at the second.
ReceiptSearch FindReceipts(const xmlDoc& doc);

// The text of the receipt's own NumerReferencyjny child, blanks around it left out; none when it
// has no such child.
std::optional<std::string> ReferenceNumberOf(const xmlNode& receipt);

// The text of every NumerReferencyjny child of every receipt of a UPO file, read as
// ReferenceNumberOf reads one, in document order; read while the bytes are parsed, without a tree
// (a UPO may be many megabytes). Empty when the bytes are not well-formed XML.
std::vector<std::string> ReceiptReferenceNumbers(std::string_view fileBytes);

}  // namespace app
