#pragma once
// Takes a reply body in as an XML tree. The encoding comes from a byte-order mark, else from the
// declaration, else UTF-8; line ends arrive as LF; a document type declaration is refused.

#include <memory>
#include <string_view>

#include "gateway/soap/el_xml_dom.h"

namespace gate {

// An empty body gives a document without children. Text that is not well-formed raises
// EXMLDOMSyntax "XML parse error at position N (0xHEX): description", N counting input bytes.
std::unique_ptr<TElXMLDOMDocument> ReadXMLDocument(std::string_view bytes);

}  // namespace gate
