/*
 * Reads a parsed reply tree without changing it: one routine searches a node's direct children by
 * name, the other joins their character data into one string. Entity references are nodes of their
 * own in the tree, so the text routine resolves them here, first against the predefined names,
 * then as a numeric reference encoded to UTF-8, and failing both it writes the reference back as
 * it stood. Both accept a null node, so the result of a failed search can be passed straight on.
 */
#include "gateway/soap/el_xml_dom_lookup.h"

#include <array>
#include <charconv>
#include <cstdint>
#include <utility>

namespace gate {
namespace {

constexpr std::uint32_t kMaxCodePoint = 0x10FFFF;
constexpr std::uint32_t kFirstSurrogate = 0xD800;
constexpr std::uint32_t kLastSurrogate = 0xDFFF;

constexpr std::array<std::pair<std::string_view, std::string_view>, 5> kPredefinedEntities{{
    {"amp", "&"},
    {"lt", "<"},
    {"gt", ">"},
    {"quot", "\""},
    {"apos", "'"},
}};

// The caller must already have excluded surrogates and values above 0x10FFFF. The lead byte takes
// the top bits and each later byte six more: 0x20AC becomes E2 82 AC.
void AppendUtf8(std::uint32_t code, std::string& out) {
  if (code < 0x80) {
    out += static_cast<char>(code);
  } else if (code < 0x800) {
    out += static_cast<char>(0xC0 | (code >> 6));
    out += static_cast<char>(0x80 | (code & 0x3F));
  } else if (code < 0x10000) {
    out += static_cast<char>(0xE0 | (code >> 12));
    out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (code & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (code >> 18));
    out += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (code & 0x3F));
  }
}

// "#65" or "#x41" to its character; false when `name` is no valid character reference.
bool AppendCharacterReference(std::string_view name, std::string& out) {
  if (name.size() < 2 || name[0] != '#') return false;
  std::string_view digits = name.substr(1);
  int base = 10;
  if (digits[0] == 'x') {
    digits.remove_prefix(1);
    base = 16;
  }
  if (digits.empty()) return false;
  std::uint32_t code = 0;
  auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), code, base);
  // from_chars stops at the first non-digit without an error, so the end check is what refuses
  // "#65z"; a number too big for 32 bits does set the error.
  if (error != std::errc() || end != digits.data() + digits.size()) return false;
  if (code == 0 || code > kMaxCodePoint || (code >= kFirstSurrogate && code <= kLastSurrogate)) return false;
  AppendUtf8(code, out);
  return true;
}

void AppendEntityReference(std::string_view name, std::string& out) {
  for (const auto& [entity, character] : kPredefinedEntities) {
    if (name == entity) {
      out += character;
      return;
    }
  }
  if (AppendCharacterReference(name, out)) return;
  out += '&';
  out += name;
  out += ';';
}

}  // namespace

const TElXMLDOMNode* FindNode(const TElXMLDOMNode* node, std::string_view name) {
  if (!node) return nullptr;
  for (const auto& child : node->ChildNodes()) {
    if (child->NodeName() == name) return child.get();
  }
  return nullptr;
}

std::string NodeText(const TElXMLDOMNode* node) {
  std::string text;
  if (!node) return text;
  for (const auto& child : node->ChildNodes()) {
    switch (child->Kind()) {
      case TElXMLNodeKind::Text:
      case TElXMLNodeKind::CDATASection:
        text += child->NodeValue();
        break;
      case TElXMLNodeKind::EntityReference:
        AppendEntityReference(child->NodeName(), text);
        break;
      default:
        break;
    }
  }
  return text;
}

}  // namespace gate
