/*
 * Builds the text in one left-to-right pass over the pattern, so a "%2" inside `first` is copied,
 * not expanded in turn.
 */
#pragma once

#include <string>
#include <string_view>

namespace archive {

// `pattern` with "%1" replaced by `first` and "%2" by `second`.
inline std::string Filled(std::string_view pattern, std::string_view first, std::string_view second = {}) {
  std::string text;
  for (std::size_t i = 0; i < pattern.size(); ++i) {
    // A '%' before anything else, or at the end, stays: "50%" is unchanged.
    if (pattern[i] == '%' && i + 1 < pattern.size() && (pattern[i + 1] == '1' || pattern[i + 1] == '2')) {
      text += pattern[i + 1] == '1' ? first : second;
      ++i;
    } else {
      text += pattern[i];
    }
  }
  return text;
}

}  // namespace archive
