#pragma once
// The check on URL text that both roads make before anything else: a control character would end
// or split the request line it is written into, or a log line that repeats the URL.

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

}  // namespace gate
