/*
 * Reads the parts of an HTTP answer head that the transport needs: the status line, single header
 * values, the multipart boundary and the refused content types. The functions keep no state and
 * work on views of the caller's text, returning copies where text is handed back. Letter case is
 * folded for ASCII only, so the locale plays no part.
 */
#include "gateway/transport/answer_headers.h"

#include <algorithm>
#include <charconv>

#include "gateway/transport/transport_settings.h"

namespace gate {
namespace {

char AsciiLower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

std::string_view TrimBlanks(std::string_view text) {
  while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
  while (!text.empty() && IsBlank(text.back())) text.remove_suffix(1);
  return text;
}

std::size_t FindIgnoreCase(std::string_view text, std::string_view what) {
  auto it = std::search(text.begin(), text.end(), what.begin(), what.end(),
                        [](char a, char b) { return AsciiLower(a) == AsciiLower(b); });
  return it == text.end() ? std::string_view::npos : static_cast<std::size_t>(it - text.begin());
}

}  // namespace

bool EqualsIgnoreCase(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(),
                                            [](char x, char y) { return AsciiLower(x) == AsciiLower(y); });
}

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
  auto [end, error] = std::from_chars(rest.data(), rest.data() + kCodeDigits, status.code);
  // from_chars stops at the first character that is not a digit, so "20x" yields 20 with `end` one
  // short and is refused here.
  if (error != std::errc{} || end != rest.data() + kCodeDigits) return std::nullopt;
  rest.remove_prefix(kCodeDigits);
  if (!rest.empty() && !IsBlank(rest.front())) return std::nullopt;
  status.reason = std::string(TrimBlanks(rest));
  return status;
}

// Splits at the first colon, so the value may hold more of them. A matching line without a value
// gives an empty string, while nullopt means a different header or no colon.
std::optional<std::string> HeaderValue(std::string_view line, std::string_view name) {
  std::size_t colon = line.find(':');
  if (colon == std::string_view::npos || !EqualsIgnoreCase(TrimBlanks(line.substr(0, colon)), name)) {
    return std::nullopt;
  }
  return std::string(TrimBlanks(line.substr(colon + 1)));
}

// An empty result stands both for a type that does not start as multipart/related and for one
// without a boundary.
std::string MultipartBoundaryOf(std::string_view contentType) {
  if (contentType.size() < kMultipartRelated.size() ||
      !EqualsIgnoreCase(contentType.substr(0, kMultipartRelated.size()), kMultipartRelated)) {
    return {};
  }
  std::size_t start = FindIgnoreCase(contentType, kBoundaryParameter);
  if (start == std::string_view::npos) return {};
  std::string_view boundary = contentType.substr(start + kBoundaryParameter.size());
  // Without a later ';' find returns npos and substr takes all the rest, so a boundary at the end
  // needs no case of its own.
  boundary = TrimBlanks(boundary.substr(0, boundary.find(';')));
  // The size test keeps a lone quote from counting as both the opening and the closing one.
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
