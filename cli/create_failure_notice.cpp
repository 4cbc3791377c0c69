/*
 * Builds the line piece by piece, escaping the text between line breaks and never the breaks
 * themselves, which would otherwise show up as escape sequences instead of spaces.
 */
#include "cli/create_failure_notice.h"

#include "cli/tool_name.h"
#include "gateway/base/shown_text.h"

namespace cli {
namespace {

constexpr std::string_view kLineBreaks = "\r\n";

}  // namespace

std::string CreateFailureLine(std::string_view refId, std::string_view notice) {
  std::string line;
  line.append(kToolName).append(": ").append(gate::EscapedControls(refId)).append(": ");
  for (std::size_t at = 0; at < notice.size();) {
    const std::size_t lineBreak = notice.find_first_of(kLineBreaks, at);
    line.append(gate::EscapedControls(notice.substr(at, lineBreak - at)));
    if (lineBreak == std::string_view::npos) break;
    at = notice.find_first_not_of(kLineBreaks, lineBreak);
    // A notice that ends in breaks stops here, before a space is added.
    if (at == std::string_view::npos) break;
    line += ' ';
  }
  return line;
}

}  // namespace cli
