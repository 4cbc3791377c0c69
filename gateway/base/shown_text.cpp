/*
 * Makes outside text fit for one line in two passes that both step through it with DecodeUtf8.
 * CutText counts characters to find where to cut, and EscapedControls rewrites the characters that
 * could break or steer the line. ShownText runs the cut first, so the limit counts original
 * characters and no escape is split.
 */
#include "gateway/base/shown_text.h"

#include "foundation/utf8.h"

namespace gate {
namespace {

constexpr std::string_view kEllipsis = "…";
constexpr std::string_view kHexDigits = "0123456789abcdef";
constexpr unsigned kNibbleBits = 4;
constexpr unsigned kNibbleMask = 0xF;
constexpr int kCodePointDigits = 4;

constexpr char32_t kFirstPrintable = 0x20;
constexpr char32_t kDelete = 0x7F;
constexpr char32_t kFirstC1 = 0x80;
constexpr char32_t kLastC1 = 0x9F;
constexpr char32_t kLineSeparator = 0x2028;
constexpr char32_t kParagraphSeparator = 0x2029;

// Moves past one character: a UTF-8 sequence, or one byte that is none.
void SkipCharacter(std::string_view text, std::size_t& at) {
  char32_t code = 0;
  if (!base::DecodeUtf8(text, at, code)) ++at;
}

// The byte is unsigned, so the shift gives an index from 0 to 15: 0x1b becomes "1" and "b".
void AppendByteEscape(std::string& out, unsigned char byte) {
  out += "\\x";
  out += kHexDigits[byte >> kNibbleBits];
  out += kHexDigits[byte & kNibbleMask];
}

// Takes the highest of four digits first: 0x2028 is shifted by 12, 8, 4 and 0 bits, giving 2, 0,
// 2, 8. A code above 0xFFFF would lose its top digits; the caller passes none above 0x2029.
void AppendCodePointEscape(std::string& out, char32_t code) {
  out += "\\u";
  for (int digit = kCodePointDigits - 1; digit >= 0; --digit) {
    out += kHexDigits[(code >> (static_cast<unsigned>(digit) * kNibbleBits)) & kNibbleMask];
  }
}

}  // namespace

std::string CutText(std::string_view text, std::size_t maxCharacters) {
  std::size_t at = 0;
  for (std::size_t characters = 0; characters < maxCharacters && at < text.size(); ++characters) {
    SkipCharacter(text, at);
  }
  // Reaching the end means nothing was left out, so no mark is added. With a limit of 3, "abc"
  // stays whole and "abcd" becomes "abc…"; with 0, any text that is not empty becomes "…" alone.
  if (at >= text.size()) return std::string(text);
  return std::string(text.substr(0, at)).append(kEllipsis);
}

std::string EscapedControls(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  std::size_t at = 0;
  while (at < text.size()) {
    const std::size_t start = at;
    char32_t code = 0;
    if (!base::DecodeUtf8(text, at, code)) {
      // Relies on a failed decode leaving `at` on the bad byte; stepping over it here keeps the
      // loop moving.
      AppendByteEscape(out, static_cast<unsigned char>(text[at++]));
      continue;
    }
    if (code == '\t') {
      out += "\\t";
    } else if (code == '\n') {
      out += "\\n";
    } else if (code == '\r') {
      out += "\\r";
    } else if (code < kFirstPrintable || code == kDelete) {
      AppendByteEscape(out, static_cast<unsigned char>(code));
    } else if ((code >= kFirstC1 && code <= kLastC1) || code == kLineSeparator ||
               code == kParagraphSeparator) {
      AppendCodePointEscape(out, code);
    } else {
      out.append(text.substr(start, at - start));
    }
  }
  return out;
}

std::string ShownText(std::string_view text, std::size_t maxCharacters) {
  return EscapedControls(CutText(text, maxCharacters));
}

}  // namespace gate
