#include "gateway/base/request_text.h"

#include <string>

#include "gateway/base/errors.h"
#include "gateway/base/request_text_messages.h"
#include "gateway/base/text_format.h"

namespace gate {
namespace {

constexpr char32_t kFirstPlainCharacter = 0x20;
constexpr char32_t kDelete = 0x7F;
constexpr char32_t kFirstNonCharacter = 0xFFFE;  // U+FFFE and U+FFFF are no XML characters
constexpr char32_t kLastNonCharacter = 0xFFFF;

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

bool IsForbidden(char32_t code) {
  const bool control = code < kFirstPlainCharacter && code != '\t' && code != '\n' && code != '\r';
  return control || code == kDelete || code == kFirstNonCharacter || code == kLastNonCharacter;
}

// Decodes the character at `at` and moves past it; false when the bytes there are no UTF-8.
bool DecodeNext(std::string_view text, std::size_t& at, char32_t& code) {
  const auto lead = static_cast<unsigned char>(text[at]);
  if (lead < kContinuationMark) {
    code = lead;
    ++at;
    return true;
  }
  for (const LeadByte& form : kLeadBytes) {
    if (lead < form.first || lead > form.last) continue;
    if (text.size() - at <= static_cast<std::size_t>(form.continuations)) return false;
    code = lead & form.payloadMask;
    for (int i = 1; i <= form.continuations; ++i) {
      const auto next = static_cast<unsigned char>(text[at + i]);
      const bool inRange = i == 1 ? next >= form.lowestNext && next <= form.highestNext
                                  : (next & kContinuationMask) == kContinuationMark;
      if (!inRange) return false;
      code = (code << kContinuationShift) | (next & kContinuationBits);
    }
    at += 1 + form.continuations;
    return true;
  }
  return false;
}

[[noreturn]] void Refuse(std::string_view format, std::string_view fieldName, std::size_t position) {
  throw EInvalidRequestText(FormatMessage(format, {std::string(fieldName), std::to_string(position)}),
                            position);
}

}  // namespace

void CheckRequestText(std::string_view text, std::string_view fieldName) {
  std::size_t position = 1;
  for (std::size_t at = 0; at < text.size(); ++position) {
    char32_t code = 0;
    if (!DecodeNext(text, at, code)) Refuse(request_text_messages::kNotUtf8, fieldName, position);
    if (IsForbidden(code)) Refuse(request_text_messages::kForbiddenCharacter, fieldName, position);
  }
}

}  // namespace gate
