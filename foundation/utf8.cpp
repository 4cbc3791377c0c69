#include "foundation/utf8.h"

#include <cstdint>
#include <cstring>

namespace base {
namespace {

constexpr unsigned char kContinuationMask = 0xC0;
constexpr unsigned char kContinuationMark = 0x80;
constexpr char32_t kContinuationBits = 0x3F;
constexpr int kContinuationShift = 6;

// Lead bytes by the number of continuation bytes they announce, with the range that keeps the
// first continuation byte from making an overlong form, a surrogate or a code point past U+10FFFF.
struct LeadByte {
  unsigned char first, last;  // the lead byte's range
  int continuations;
  unsigned char lowestNext, highestNext;  // the range of the byte after it
  char32_t payloadMask;
};

constexpr LeadByte kLeadBytes[] = {
    {0xC2, 0xDF, 1, 0x80, 0xBF, 0x1F},  //
    {0xE0, 0xE0, 2, 0xA0, 0xBF, 0x0F},  // no overlong three-byte form
    {0xE1, 0xEC, 2, 0x80, 0xBF, 0x0F},  //
    {0xED, 0xED, 2, 0x80, 0x9F, 0x0F},  // no surrogate
    {0xEE, 0xEF, 2, 0x80, 0xBF, 0x0F},  //
    {0xF0, 0xF0, 3, 0x90, 0xBF, 0x07},  // no overlong four-byte form
    {0xF1, 0xF3, 3, 0x80, 0xBF, 0x07},  //
    {0xF4, 0xF4, 3, 0x80, 0x8F, 0x07},  // nothing past U+10FFFF
};

}  // namespace

bool DecodeUtf8(std::string_view text, std::size_t& at, char32_t& code) {
  const auto lead = static_cast<unsigned char>(text[at]);
  if (lead < kContinuationMark) {
    code = lead;
    ++at;
    return true;
  }
  for (const LeadByte& form : kLeadBytes) {
    if (lead < form.first || lead > form.last) continue;
    if (text.size() - at <= static_cast<std::size_t>(form.continuations)) return false;
    char32_t decoded = lead & form.payloadMask;
    for (int i = 1; i <= form.continuations; ++i) {
      const auto next = static_cast<unsigned char>(text[at + i]);
      const bool inRange = i == 1 ? next >= form.lowestNext && next <= form.highestNext
                                  : (next & kContinuationMask) == kContinuationMark;
      if (!inRange) return false;
      decoded = (decoded << kContinuationShift) | (next & kContinuationBits);
    }
    code = decoded;
    at += 1 + form.continuations;
    return true;
  }
  return false;
}

bool IsWellFormedUtf8(std::string_view text) {
  // ASCII, most of any text here, needs no decoding, and is passed over a word at a time.
  constexpr std::uint64_t kHighBits = 0x8080808080808080;
  std::size_t at = 0;
  while (at < text.size()) {
    if (static_cast<unsigned char>(text[at]) < kContinuationMark) {
      std::uint64_t word = 0;
      while (at + sizeof word <= text.size()) {
        std::memcpy(&word, text.data() + at, sizeof word);
        if ((word & kHighBits) != 0) break;
        at += sizeof word;
      }
      if (at < text.size() && static_cast<unsigned char>(text[at]) < kContinuationMark) ++at;
      continue;
    }
    char32_t code = 0;
    if (!DecodeUtf8(text, at, code)) return false;
  }
  return true;
}

}  // namespace base
