#include "foundation/xml/xml_escape.h"

namespace base::xml {
namespace {

constexpr unsigned char kFirstPlainCharacter = 0x20;
constexpr unsigned int kHexBase = 16;
constexpr std::string_view kHexDigits = "0123456789ABCDEF";

std::string_view EntityOf(char c) {
  switch (c) {
    case '&':
      return "&amp;";
    case '<':
      return "&lt;";
    case '>':
      return "&gt;";
    case '"':
      return "&quot;";
    case '\'':
      return "&apos;";
    default:
      return {};
  }
}

bool Contains(std::string_view set, char c) { return set.find(c) != std::string_view::npos; }

void AppendCharacterReference(unsigned char code, std::string& out) {
  out += "&#x";
  if (code >= kHexBase) out += kHexDigits[code / kHexBase];
  out += kHexDigits[code % kHexBase];
  out += ';';
}

}  // namespace

void AppendEscaped(std::string& out, std::string_view text, const XmlEscapeRules& rules) {
  out.reserve(out.size() + text.size());
  std::size_t plain = 0;  // start of the run not yet copied
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    const auto code = static_cast<unsigned char>(c);
    const bool entity = Contains(rules.entityCharacters, c);
    const bool reference =
        !entity && code < kFirstPlainCharacter && rules.referenceControls && !Contains(rules.keptControls, c);
    if (!entity && !reference) continue;
    out.append(text, plain, i - plain);
    if (entity) {
      out += EntityOf(c);
    } else {
      AppendCharacterReference(code, out);
    }
    plain = i + 1;
  }
  out.append(text, plain, text.size() - plain);
}

}  // namespace base::xml
