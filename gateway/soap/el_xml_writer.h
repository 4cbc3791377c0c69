#pragma once
// Writes a tree as the request bytes: byte-order mark, declaration, then the nodes with no white
// space of their own, declaring each element's prefix where it is not yet bound.

#include <string>
#include <string_view>

#include "gateway/soap/el_xml_dom.h"

namespace gate {

struct TElXMLEncoder {
  std::string_view declarationName;  // as the XML declaration names it
  std::string_view byteOrderMark;
};

inline constexpr TElXMLEncoder kUTF8Encoder{"utf-8", "\xEF\xBB\xBF"};

// Tree text is UTF-8 already, so the encoder only frames it.
std::string WriteXMLDocument(const TElXMLDOMDocument& document, const TElXMLEncoder& encoder);

// Escaping as the writer applies it, for character data and for attribute values.
std::string EscapeCharacterData(std::string_view text);
std::string EscapeAttributeValue(std::string_view text);

}  // namespace gate
