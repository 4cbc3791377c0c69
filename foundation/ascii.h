#pragma once
// Letter case and blanks of protocol text (header names, schemes, tokens), by ASCII alone: the
// C library's versions follow the locale, which a window program may have switched.

#include <algorithm>
#include <cstddef>
#include <string>
#include <string_view>

namespace base::ascii {

// Space and horizontal tab, what HTTP calls optional white space.
inline constexpr std::string_view kBlanks = " \t";
inline constexpr std::string_view kLineBreaks = "\r\n";

constexpr char ToLower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

constexpr bool IsDigit(char c) { return c >= '0' && c <= '9'; }

constexpr bool IsAlpha(char c) { return ToLower(c) >= 'a' && ToLower(c) <= 'z'; }

constexpr bool IsHexDigit(char c) { return IsDigit(c) || (ToLower(c) >= 'a' && ToLower(c) <= 'f'); }

inline std::string Lower(std::string_view text) {
  std::string out(text);
  std::transform(out.begin(), out.end(), out.begin(), ToLower);
  return out;
}

constexpr bool EqualsIgnoreCase(std::string_view a, std::string_view b) {
  return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                    [](char x, char y) { return ToLower(x) == ToLower(y); });
}

// The position of the first occurrence of `what` in `text`, letter case aside; npos when none.
inline std::size_t FindIgnoreCase(std::string_view text, std::string_view what) {
  auto it = std::search(text.begin(), text.end(), what.begin(), what.end(),
                        [](char x, char y) { return ToLower(x) == ToLower(y); });
  return it == text.end() ? std::string_view::npos : static_cast<std::size_t>(it - text.begin());
}

// `text` without the characters of `set` at its end.
constexpr std::string_view TrimEnd(std::string_view text, std::string_view set) {
  const std::size_t last = text.find_last_not_of(set);
  return last == std::string_view::npos ? std::string_view() : text.substr(0, last + 1);
}

// `text` without the characters of `set` at either end.
constexpr std::string_view Trim(std::string_view text, std::string_view set) {
  const std::size_t first = text.find_first_not_of(set);
  return first == std::string_view::npos ? std::string_view() : TrimEnd(text.substr(first), set);
}

constexpr std::string_view TrimBlanks(std::string_view text) { return Trim(text, kBlanks); }

}  // namespace base::ascii
