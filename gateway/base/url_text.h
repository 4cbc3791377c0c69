#pragma once
// The checks on URL text that both roads make before anything else: a control character would end
// or split the request line it is written into, or a log line that repeats the URL; user
// information is never sent and must not be repeated.

#include <algorithm>
#include <string_view>

namespace gate {

// True when `url` holds a character below U+0020 or U+007F (line breaks and NUL included).
inline bool HoldsControlCharacter(std::string_view url) {
  constexpr unsigned char kFirstPrintable = 0x20;
  constexpr unsigned char kDelete = 0x7F;
  return std::any_of(url.begin(), url.end(), [](char c) {
    const auto byte = static_cast<unsigned char>(c);
    return byte < kFirstPrintable || byte == kDelete;
  });
}

// The authority of URL-like text: after an optional "scheme:" and any slashes, up to the path,
// query or fragment. Text no parser accepts still has one, so that judging it never needs one.
inline std::string_view AuthorityOf(std::string_view text) {
  const std::size_t colon = text.find(':');
  if (colon != std::string_view::npos && colon < text.find_first_of("/\\?#@")) text.remove_prefix(colon + 1);
  while (!text.empty() && (text.front() == '/' || text.front() == '\\')) text.remove_prefix(1);
  return text.substr(0, text.find_first_of("/\\?#"));
}

// True when the authority of `url` carries a user name or password (any "@", even "user@" alone).
inline bool AuthorityHoldsUserInfo(std::string_view url) {
  return AuthorityOf(url).find('@') != std::string_view::npos;
}

}  // namespace gate
