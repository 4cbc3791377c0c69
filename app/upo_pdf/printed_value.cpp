/*
 * Append squeezes blanks and hands the text on byte by byte; Put counts characters against the
 * limit and drops the excess; Take adds the marker and gives the text away, so it comes last.
 */
#include "app/upo_pdf/printed_value.h"

#include "app/upo_pdf/upo_pdf_texts.h"

namespace app::pdf {
namespace {

constexpr std::string_view kXmlWhitespace = " \t\r\n";

// UTF-8 continuation bytes are 10xxxxxx, so the two bytes of "ś" (C5 9B) count once.
bool StartsCharacter(char byte) {
  constexpr unsigned char kContinuationMask = 0xC0;
  constexpr unsigned char kContinuationMark = 0x80;
  return (static_cast<unsigned char>(byte) & kContinuationMask) != kContinuationMark;
}

}  // namespace

void PrintedValue::Append(std::string_view text) {
  bool pendingBlank = !atLineStart_;
  for (const char c : text) {
    if (kXmlWhitespace.find(c) != std::string_view::npos) {
      pendingBlank = !atLineStart_;
      continue;
    }
    // Written only before a visible character, so trailing blanks vanish.
    if (pendingBlank) Put(' ', true);
    pendingBlank = false;
    atLineStart_ = false;
    Put(c, StartsCharacter(c));
  }
}

void PrintedValue::NewLine() {
  if (atLineStart_) return;
  Put('\n', true);
  atLineStart_ = true;
}

void PrintedValue::Put(char c, bool startsChar) {
  if (startsChar) {
    // Continuation bytes follow this decision, so a cut never splits a character.
    keeping_ = keptChars_ < limitChars_;
    if (keeping_) {
      ++keptChars_;
    } else {
      ++leftOutChars_;
    }
  }
  if (keeping_) text_ += c;
}

std::string PrintedValue::Take() {
  if (Cut()) {
    text_.append(texts::kLeftOutPrefix).append(std::to_string(leftOutChars_)).append(texts::kLeftOutSuffix);
  }
  return std::move(text_);
}

}  // namespace app::pdf
