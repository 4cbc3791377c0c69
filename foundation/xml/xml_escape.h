#pragma once
// The one escaper of the request writers. Each road keeps its own rules, and with them its exact
// bytes: which markup characters become entities and whether control characters become character
// references.

#include <string>
#include <string_view>

namespace base::xml {

struct XmlEscapeRules {
  // Each of these is written as its predefined entity: & &amp;, < &lt;, > &gt;, " &quot;, ' &apos;.
  std::string_view entityCharacters = {};
  // Characters below U+0020 as "&#xH;" (upper-case hexadecimal, no leading zero), except those
  // listed in `keptControls`.
  bool referenceControls = false;
  std::string_view keptControls = {};
};

void AppendEscaped(std::string& out, std::string_view text, const XmlEscapeRules& rules);

}  // namespace base::xml
