/*
 * Cuts a raw request at its first empty line and reads the part before it line by line; the
 * lookups then scan the stored headers in order, so repeated names stay separate entries.
 */
#include "tests/support/parsed_request.h"

#include <algorithm>
#include <stdexcept>
#include <string_view>

#include "foundation/ascii.h"

namespace testgw {
namespace {

constexpr std::string_view kLineEnd = "\r\n";
constexpr std::string_view kHeadEnd = "\r\n\r\n";

}  // namespace

std::vector<std::string> ParsedRequest::HeaderNames() const {
  std::vector<std::string> names;
  for (const auto& [name, value] : headers) names.push_back(name);
  return names;
}

std::optional<std::string> ParsedRequest::Header(const std::string& name) const {
  for (const auto& [headerName, value] : headers) {
    if (base::ascii::EqualsIgnoreCase(headerName, name)) return value;
  }
  return std::nullopt;
}

std::size_t ParsedRequest::HeaderCount(const std::string& name) const {
  return static_cast<std::size_t>(std::count_if(headers.begin(), headers.end(), [&](const auto& header) {
    return base::ascii::EqualsIgnoreCase(header.first, name);
  }));
}

ParsedRequest ParseRequest(const std::string& raw) {
  const std::size_t headEnd = raw.find(kHeadEnd);
  if (headEnd == std::string::npos) throw std::runtime_error("request without end of headers");
  ParsedRequest parsed;
  parsed.body = raw.substr(headEnd + kHeadEnd.size());
  std::size_t start = 0;
  bool first = true;
  while (start < headEnd) {  // one line per round
    std::size_t end = raw.find(kLineEnd, start);
    // headEnd is where the last header's own line end begins. For "POST / HTTP/1.1", "Host: a" and
    // the body "xy" it is 24: the lines span 0-15 and 17-24, the next start is 26 and ends the
    // loop, and the body begins at 28.
    if (end == std::string::npos || end > headEnd) end = headEnd;
    std::string line = raw.substr(start, end - start);
    start = end + kLineEnd.size();
    if (first) {
      parsed.requestLine = line;
      first = false;
      continue;
    }
    const std::size_t colon = line.find(':');
    std::string value = colon == std::string::npos ? std::string() : line.substr(colon + 1);
    // A value of spaces alone finds no other character, and erasing up to npos leaves it empty.
    value.erase(0, value.find_first_not_of(' '));
    // A line without a colon becomes a name with an empty value.
    parsed.headers.emplace_back(line.substr(0, colon), value);
  }
  return parsed;
}

}  // namespace testgw
