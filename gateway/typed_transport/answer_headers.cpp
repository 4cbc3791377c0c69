/*
 * Turns the text of an HTTP answer head into values: a status line into code and reason, a header
 * line into its value, a Content-Type into a boundary or a refusal. The functions keep no state,
 * and text they return is copied out of the line, so it outlives the buffer the line was cut from.
 */
#include "gateway/typed_transport/answer_headers.h"

#include <algorithm>
#include <charconv>

#include "gateway/typed_transport/transport_settings.h"

namespace gate {

using base::ascii::FindIgnoreCase;
using base::ascii::TrimBlanks;

std::optional<StatusLine> ParseStatusLine(std::string_view line) {
  constexpr std::string_view kPrefix = "HTTP/";
  constexpr std::size_t kCodeDigits = 3;
  if (!line.starts_with(kPrefix)) return std::nullopt;
  std::size_t space = line.find(' ');
  if (space == std::string_view::npos) return std::nullopt;
  std::string_view rest = line.substr(space + 1);
  while (!rest.empty() && rest.front() == ' ') rest.remove_prefix(1);
  if (rest.size() < kCodeDigits) return std::nullopt;
  StatusLine status;
  // Exactly three characters must be digits: "HTTP/1.1 20 OK" offers "20 ", where parsing ends
  // after two, so the line is refused.
  auto [end, error] = std::from_chars(rest.data(), rest.data() + kCodeDigits, status.code);
  if (error != std::errc{} || end != rest.data() + kCodeDigits) return std::nullopt;
  rest.remove_prefix(kCodeDigits);
  // A longer number such as "2000" is refused here, while "200" with no reason passes.
  if (!rest.empty() && base::ascii::kBlanks.find(rest.front()) == std::string_view::npos) return std::nullopt;
  status.reason = std::string(TrimBlanks(rest));
  return status;
}

std::optional<std::string> HeaderValue(std::string_view line, std::string_view name) {
  std::size_t colon = line.find(':');
  if (colon == std::string_view::npos || !EqualsIgnoreCase(TrimBlanks(line.substr(0, colon)), name)) {
    return std::nullopt;
  }
  return std::string(TrimBlanks(line.substr(colon + 1)));
}

std::string MultipartBoundaryOf(std::string_view contentType) {
  if (contentType.size() < kMultipartRelated.size() ||
      !EqualsIgnoreCase(contentType.substr(0, kMultipartRelated.size()), kMultipartRelated)) {
    return {};
  }
  std::size_t start = FindIgnoreCase(contentType, kBoundaryParameter);
  if (start == std::string_view::npos) return {};
  std::string_view boundary = contentType.substr(start + kBoundaryParameter.size());
  // Without a ';' find gives npos, and substr then keeps everything to the end.
  boundary = TrimBlanks(boundary.substr(0, boundary.find(';')));
  if (boundary.size() >= 2 && boundary.front() == '"' && boundary.back() == '"') {
    boundary = boundary.substr(1, boundary.size() - 2);
  }
  return std::string(boundary);
}

bool IsRefusedContentType(std::string_view contentType) {
  return std::any_of(std::begin(kRefusedContentTypes), std::end(kRefusedContentTypes),
                     [&](std::string_view refused) { return EqualsIgnoreCase(contentType, refused); });
}

}  // namespace gate
