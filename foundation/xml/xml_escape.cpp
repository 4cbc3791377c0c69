/*
 * Escapes text by copying unreplaced runs whole between replacements.
 */
#include "foundation/xml/xml_escape.h"

namespace base::xml {

void AppendEscaped(std::string& out, std::string_view text, const EscapeTable& table) {
  std::size_t plain = 0;  // start of the run not yet copied
  for (std::size_t i = 0; i < text.size(); ++i) {
    const std::string_view replacement = table.ReplacementOf(text[i]);
    if (replacement.empty()) continue;
    // With & replaced in "a&b", this copies "a"; the append after the loop copies "b".
    out.append(text, plain, i - plain);
    out += replacement;
    plain = i + 1;
  }
  out.append(text, plain, text.size() - plain);
}

}  // namespace base::xml
