/*
 * Small text helpers that build new strings in one pass over their input. SplitLines and
 * LfLineBreaks share the rule that CR LF is a single break, so both step two characters over it.
 */
#include "gateway/base/text_format.h"

namespace gate {

std::string FormatMessage(std::string_view format, const std::vector<std::string>& args) {
  std::string out;
  out.reserve(format.size() + 64);
  std::size_t next = 0;
  for (std::size_t i = 0; i < format.size(); ++i) {
    if (format[i] == '%' && i + 1 < format.size() && (format[i + 1] == 's' || format[i + 1] == 'd')) {
      // Inserted arguments are not scanned again, so a "%s" inside one stays as text. A
      // placeholder with no argument left yields nothing, and surplus arguments are ignored. "%%"
      // is no escape: "%%s" gives "%" and then the argument.
      if (next < args.size()) out += args[next++];
      ++i;
    } else {
      out += format[i];
    }
  }
  return out;
}

std::vector<std::string> SplitLines(std::string_view text) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find_first_of("\r\n", start);
    if (end == std::string_view::npos) {
      lines.emplace_back(text.substr(start));
      break;
    }
    lines.emplace_back(text.substr(start, end - start));
    // "a\r\n\nb" gives "a", "" and "b": the pair is one break, the LF after it another.
    start = end + ((text[end] == '\r' && end + 1 < text.size() && text[end + 1] == '\n') ? 2 : 1);
  }
  return lines;
}

std::string LfLineBreaks(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  while (!text.empty()) {
    const std::size_t cr = text.find('\r');
    out.append(text.substr(0, cr));
    if (cr == std::string_view::npos) break;
    out += '\n';
    text.remove_prefix(cr + ((cr + 1 < text.size() && text[cr + 1] == '\n') ? 2 : 1));
  }
  return out;
}

std::string JoinLines(const std::vector<std::string>& lines, std::string_view terminator) {
  std::size_t size = 0;
  for (const auto& line : lines) size += line.size() + terminator.size();
  std::string out;
  out.reserve(size);
  for (const auto& line : lines) {
    out += line;
    out += terminator;
  }
  return out;
}

}  // namespace gate
