#pragma once
// The one XML escaper. Each writer keeps its own table, and with it its exact bytes: which
// characters become entities or character references, and in which form.

#include <array>
#include <cstddef>
#include <initializer_list>
#include <string>
#include <string_view>
#include <utility>

namespace base::xml {

// The request writers' rules, from which their tables are made.
struct XmlEscapeRules {
  // Each of these is written as its predefined entity: & &amp;, < &lt;, > &gt;, " &quot;, ' &apos;.
  std::string_view entityCharacters = {};
  // Characters below U+0020 as "&#xH;" (upper-case hexadecimal, no leading zero), except those
  // listed in `keptControls`.
  bool referenceControls = false;
  std::string_view keptControls = {};
};

namespace detail {

inline constexpr std::size_t kControlCount = 0x20;
inline constexpr std::size_t kLongestControlReference = sizeof "&#x1F;" - 1;

struct ControlReference {
  std::array<char, kLongestControlReference> text{};
  std::size_t size = 0;
};

constexpr std::array<ControlReference, kControlCount> MakeControlReferences() {
  constexpr std::string_view kHexDigits = "0123456789ABCDEF";
  constexpr std::size_t kHexBase = 16;
  std::array<ControlReference, kControlCount> references{};
  for (std::size_t code = 0; code < kControlCount; ++code) {
    ControlReference& reference = references[code];
    for (const char c : std::string_view("&#x")) reference.text[reference.size++] = c;
    if (code >= kHexBase) reference.text[reference.size++] = kHexDigits[code / kHexBase];
    reference.text[reference.size++] = kHexDigits[code % kHexBase];
    reference.text[reference.size++] = ';';
  }
  return references;
}

inline constexpr std::array<ControlReference, kControlCount> kControlReferences = MakeControlReferences();

constexpr std::string_view EntityOf(char c) {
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

}  // namespace detail

// What is written in place of each byte; a byte without a replacement goes out as it is. Made at
// compile time, so a writer's escaping costs one look-up per byte.
class EscapeTable {
 public:
  constexpr EscapeTable(std::initializer_list<std::pair<char, std::string_view>> replacements) {
    for (const auto& [byte, replacement] : replacements) table_[Index(byte)] = replacement;
  }

  constexpr explicit EscapeTable(const XmlEscapeRules& rules) {
    if (rules.referenceControls) {
      for (std::size_t code = 0; code < detail::kControlCount; ++code) {
        const detail::ControlReference& reference = detail::kControlReferences[code];
        table_[code] = std::string_view(reference.text.data(), reference.size);
      }
      for (const char kept : rules.keptControls) table_[Index(kept)] = {};
    }
    for (const char c : rules.entityCharacters) table_[Index(c)] = detail::EntityOf(c);
  }

  constexpr std::string_view ReplacementOf(char c) const { return table_[Index(c)]; }

 private:
  static constexpr std::size_t Index(char c) { return static_cast<unsigned char>(c); }

  std::array<std::string_view, 256> table_{};
};

void AppendEscaped(std::string& out, std::string_view text, const EscapeTable& table);

}  // namespace base::xml
