#pragma once
// The characters the receipt's fonts hold one glyph each for and that need no shaping beyond it:
// Latin-1 and Latin Extended-A (which hold Polish), without control characters and the soft
// hyphen. Their advances add up to a text's width, and their glyphs map back to them.

#include <cstddef>
#include <string_view>

namespace app::pdf {

inline constexpr char32_t kFirstLatin = 0x20;
inline constexpr char32_t kLastLatin = 0x17F;

// Decodes the character of `text` at `at` and moves past it; false when it is not one of these.
inline bool NextLatinCharacter(std::string_view text, std::size_t& at, char32_t& character) {
  constexpr char32_t kDelete = 0x7F;
  constexpr char32_t kFirstC1Control = 0x80;
  constexpr char32_t kLastC1Control = 0x9F;
  constexpr char32_t kSoftHyphen = 0xAD;
  const auto lead = static_cast<unsigned char>(text[at]);
  if (lead < 0x80) {
    character = lead;
    ++at;
  } else if ((lead & 0xE0) == 0xC0 && at + 1 < text.size() &&
             (static_cast<unsigned char>(text[at + 1]) & 0xC0) == 0x80) {
    character = ((lead & 0x1Fu) << 6) | (static_cast<unsigned char>(text[at + 1]) & 0x3Fu);
    at += 2;
  } else {
    return false;
  }
  return character >= kFirstLatin && character <= kLastLatin && character != kDelete &&
         character != kSoftHyphen && !(character >= kFirstC1Control && character <= kLastC1Control);
}

}  // namespace app::pdf
