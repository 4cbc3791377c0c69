#pragma once
// Strict UTF-8 decoding: overlong forms, surrogates and code points past U+10FFFF are no UTF-8.

#include <cstddef>
#include <string_view>

namespace base {

// Decodes the character at `at` and moves past it; false (and `at` unmoved) when the bytes there
// are no UTF-8.
bool DecodeUtf8(std::string_view text, std::size_t& at, char32_t& code);

// Whether all of `text` is well-formed UTF-8.
bool IsWellFormedUtf8(std::string_view text);

}  // namespace base
