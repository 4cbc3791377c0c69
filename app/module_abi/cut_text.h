#pragma once
// Texts handed out of a loadable module through a caller's fixed buffer.

#include <algorithm>
#include <cstddef>
#include <string_view>

namespace app::module_abi {

// Copies `text` into `buffer` (of `capacity` bytes) as a zero-terminated text. A text too long is
// cut to fit, before a character rather than inside it, so that what arrives is still UTF-8.
inline void CopyCutToFit(std::string_view text, char* buffer, std::size_t capacity) {
  if (buffer == nullptr || capacity == 0) return;
  std::size_t length = std::min(text.size(), capacity - 1);
  constexpr unsigned char kContinuationMask = 0xC0;
  constexpr unsigned char kContinuationBits = 0x80;
  while (length > 0 && length < text.size() &&
         (static_cast<unsigned char>(text[length]) & kContinuationMask) == kContinuationBits) {
    --length;
  }
  // copy_n, not memcpy: an empty text may have no data pointer at all.
  std::copy_n(text.data(), length, buffer);
  buffer[length] = '\0';
}

}  // namespace app::module_abi
