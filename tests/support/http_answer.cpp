/*
 * Builds what the test gateway does with a request: the factories fill a Reaction, and
 * HttpAnswer() assembles raw response bytes that can serve as a reply's content. Nothing is sent
 * here.
 */
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "foundation/ascii.h"
#include "tests/support/test_gateway.h"

namespace testgw {
namespace {

constexpr std::string_view kContentLength = "content-length";

bool NamesContentLength(std::string_view headerLine) {
  const auto colon = headerLine.find(':');
  if (colon == std::string_view::npos) return false;
  // Blanks before the colon are ignored, so "Content-Length : 5" counts too.
  return base::ascii::EqualsIgnoreCase(
      base::ascii::TrimEnd(headerLine.substr(0, colon), base::ascii::kBlanks), kContentLength);
}

}  // namespace

Reaction Reaction::Reply(std::string raw, bool keepOpen) {
  Reaction reaction;
  reaction.kind = Kind::Reply;
  reaction.bytes = std::move(raw);
  reaction.keepOpen = keepOpen;
  return reaction;
}

Reaction Reaction::Trickle(std::string raw, std::chrono::milliseconds interval) {
  // A trickled answer is an ordinary reply with an interval set; its kind stays Reply.
  Reaction reaction = Reply(std::move(raw));
  reaction.trickleInterval = interval;
  return reaction;
}

Reaction Reaction::Silence() {
  Reaction reaction;
  reaction.kind = Kind::Silence;
  return reaction;
}

Reaction Reaction::CloseWithoutReply() {
  Reaction reaction;
  reaction.kind = Kind::CloseWithoutReply;
  return reaction;
}

std::string HttpAnswer(int status, const std::string& reason, const std::vector<std::string>& headers,
                       const std::string& body, bool addContentLength, const std::string& version) {
  std::string answer;
  answer.reserve(body.size() + 256);
  answer += version;
  answer += ' ';
  answer += std::to_string(status);
  answer += ' ';
  answer += reason;
  answer += "\r\n";
  bool hasContentLength = false;
  for (const std::string& line : headers) {
    hasContentLength = hasContentLength || NamesContentLength(line);
    answer += line;
    answer += "\r\n";
  }
  // A length given in `headers` wins, even one that does not match the body. With none given, 200,
  // "OK" and the body "abc" under HTTP/1.1 yield "HTTP/1.1 200 OK", "Content-Length: 3", an empty
  // line and "abc".
  if (addContentLength && !hasContentLength) {
    answer += "Content-Length: ";
    answer += std::to_string(body.size());
    answer += "\r\n";
  }
  answer += "\r\n";
  answer += body;
  return answer;
}

}  // namespace testgw
