#pragma once
// The XML declaration of the UPO document. libxml2 keeps no declaration node, so the document
// keeps the items itself: as received, and as rewritten when its encoding is set.

#include <string>
#include <string_view>

namespace app {

struct XmlDeclaration {
  bool present = false;
  // Empty when the declaration names no such item.
  std::string version;
  std::string encoding;
  std::string standalone;
};

// The declaration that opens `text` (a byte order mark may precede it); not present when the
// text does not start with one. Meant for a text that the parser has accepted.
XmlDeclaration ReadXmlDeclaration(std::string_view text);

// `<?xml version="..." encoding="..." standalone="..."?>`; an item with an empty value is left out.
std::string FormatXmlDeclaration(const XmlDeclaration& declaration);

// Whether an encoding name means UTF-8 (names are compared without regard to case).
bool NamesUtf8(std::string_view encoding);

}  // namespace app
