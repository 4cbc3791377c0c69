#pragma once

#include <string>
#include <string_view>

namespace archive {

// The escape character that LIKE patterns of the archive declare (ESCAPE '!'): a backslash would
// need escaping itself where PostgreSQL reads the pattern as bytes.
inline constexpr char kLikeEscape = '!';
inline constexpr std::string_view kLikeEscapeClause = " ESCAPE '!'";

// A LIKE pattern matching texts that begin with `prefix` as typed: its `%`, `_` and escape
// characters match themselves.
inline std::string LikePrefixPattern(std::string_view prefix) {
  std::string pattern;
  pattern.reserve(prefix.size() + 1);
  for (const char c : prefix) {
    if (c == '%' || c == '_' || c == kLikeEscape) pattern += kLikeEscape;
    pattern += c;
  }
  pattern += '%';
  return pattern;
}

}  // namespace archive
