/*
 * Walks a text one decoded character at a time and throws at the first that may not go into a
 * request. An empty text passes.
 */
#include "gateway/base/request_text.h"

#include <string>

#include "foundation/utf8.h"
#include "gateway/base/errors.h"
#include "gateway/base/request_text_messages.h"
#include "gateway/base/text_format.h"

namespace gate {
namespace {

constexpr char32_t kFirstPlainCharacter = 0x20;
constexpr char32_t kDelete = 0x7F;
constexpr char32_t kFirstNonCharacter = 0xFFFE;  // U+FFFE and U+FFFF are no XML characters
constexpr char32_t kLastNonCharacter = 0xFFFF;

bool IsForbidden(char32_t code) {
  const bool control = code < kFirstPlainCharacter && code != '\t' && code != '\n' && code != '\r';
  return control || code == kDelete || code == kFirstNonCharacter || code == kLastNonCharacter;
}

[[noreturn]] void Refuse(std::string_view format, std::string_view fieldName, std::size_t position) {
  throw EInvalidRequestText(FormatMessage(format, {std::string(fieldName), std::to_string(position)}),
                            position);
}

}  // namespace

void CheckRequestText(std::string_view text, std::string_view fieldName) {
  std::size_t position = 1;
  // `at` counts bytes and is moved on by the decoder, while `position` counts characters. They
  // part after a multi-byte character: with two 2-byte letters before a forbidden one, the fault
  // lies at byte offset 4 but is reported as position 3.
  for (std::size_t at = 0; at < text.size(); ++position) {
    char32_t code = 0;
    // Decoding is checked first, as `code` means something only when it succeeded.
    if (!base::DecodeUtf8(text, at, code)) Refuse(request_text_messages::kNotUtf8, fieldName, position);
    if (IsForbidden(code)) Refuse(request_text_messages::kForbiddenCharacter, fieldName, position);
  }
}

}  // namespace gate
