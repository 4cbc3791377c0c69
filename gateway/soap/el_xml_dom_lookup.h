#pragma once
// The look-ups callers make in a reply tree: by node name exactly as written, one level deep.

#include <string>
#include <string_view>

#include "gateway/soap/el_xml_dom.h"

namespace gate {

// The first direct child of `node` (of any kind) whose node name equals `name` character for
// character, prefix included; null when there is none or `node` is null.
const TElXMLDOMNode* FindNode(const TElXMLDOMNode* node, std::string_view name);

// The character data of the direct children of `node`, in order: text and CDATA as they are,
// predefined entities and character references as their character, other entity references as
// "&name;". Child elements, comments and processing instructions add nothing; nothing is trimmed.
// Empty for null.
std::string NodeText(const TElXMLDOMNode* node);

}  // namespace gate
