/*
 * Scans the declaration at the head of a text into its items, and writes items back as a
 * declaration. The reader stops at the first thing that is not a complete name, "=" and quoted
 * value, and keeps what it had read by then. The writer does not look at `present`; it puts the
 * items in a fixed order and in double quotes, whatever the source used.
 */
#include "app/upo_document/xml_declaration.h"

#include <algorithm>

namespace app {
namespace {

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
constexpr std::string_view kOpening = "<?xml";
constexpr std::string_view kClosing = "?>";

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

bool EqualsIgnoringCase(std::string_view a, std::string_view b) {
  // Only ASCII letters are folded, whatever the locale; texts of different length are unequal.
  return std::ranges::equal(a, b, [](char x, char y) {
    auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
    return lower(x) == lower(y);
  });
}

void AppendItem(std::string& out, std::string_view name, std::string_view value) {
  if (value.empty()) return;
  out += ' ';
  out += name;
  out += "=\"";
  out += value;
  out += '"';
}

}  // namespace

XmlDeclaration ReadXmlDeclaration(std::string_view text) {
  XmlDeclaration declaration;
  if (text.starts_with(kByteOrderMark)) text.remove_prefix(kByteOrderMark.size());
  // Without the blank, an instruction such as `<?xml-stylesheet` would pass for a declaration. The
  // size is tested before the character is read.
  if (!text.starts_with(kOpening) || text.size() <= kOpening.size() || !IsBlank(text[kOpening.size()])) {
    return declaration;
  }
  declaration.present = true;
  std::string_view items = text.substr(kOpening.size());
  // Without a closing mark, find gives npos and the whole rest is kept.
  items = items.substr(0, items.find(kClosing));

  // Items are `name = 'value'` or `name = "value"`, blanks allowed around "=".
  std::size_t pos = 0;
  auto skipBlanks = [&] {
    while (pos < items.size() && IsBlank(items[pos])) ++pos;
  };
  while (true) {
    skipBlanks();
    std::size_t nameStart = pos;
    while (pos < items.size() && items[pos] != '=' && !IsBlank(items[pos])) ++pos;
    std::string_view name = items.substr(nameStart, pos - nameStart);
    skipBlanks();
    // The empty name is the usual way out, once the items are used up.
    if (name.empty() || pos >= items.size() || items[pos] != '=') break;
    ++pos;
    skipBlanks();
    if (pos >= items.size() || (items[pos] != '"' && items[pos] != '\'')) break;
    // The same kind of quote must close the value. In ` version="1.0"` the quotes are at 9 and 13,
    // so the value has 13 - 9 - 1 = 3 characters.
    std::size_t close = items.find(items[pos], pos + 1);
    if (close == std::string_view::npos) break;
    std::string value(items.substr(pos + 1, close - pos - 1));
    pos = close + 1;
    if (name == "version") {
      declaration.version = std::move(value);
    } else if (name == "encoding") {
      declaration.encoding = std::move(value);
    } else if (name == "standalone") {
      declaration.standalone = std::move(value);
    }
  }
  return declaration;
}

std::string FormatXmlDeclaration(const XmlDeclaration& declaration) {
  std::string out(kOpening);
  AppendItem(out, "version", declaration.version);
  AppendItem(out, "encoding", declaration.encoding);
  AppendItem(out, "standalone", declaration.standalone);
  out += kClosing;
  return out;
}

bool NamesUtf8(std::string_view encoding) {
  return EqualsIgnoringCase(encoding, "UTF-8") || EqualsIgnoringCase(encoding, "UTF8");
}

}  // namespace app
