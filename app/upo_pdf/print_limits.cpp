/*
 * Refuses a UPO that would cost too much to print, by throwing with the limit that was passed. The
 * markup check scans raw bytes, so it can run before any parsing; the depth check takes one
 * element's depth at a time while the tree is walked; the text check needs the finished content.
 */
#include "app/upo_pdf/print_limits.h"

#include <string>

#include "app/upo_pdf/upo_pdf_texts.h"
#include "foundation/exception.h"

namespace app::pdf {
namespace {

template <typename Number>
[[noreturn]] void RaiseTooLarge(std::string_view what, Number limit) {
  throw base::Exception(std::string(texts::kTooLargeToPrint) + std::to_string(limit) + std::string(what));
}

std::size_t TextBytes(const EntryField& field) {
  std::size_t bytes = field.text.size();
  for (const FieldDetail& detail : field.details) bytes += detail.name.size() + detail.value.size();
  return bytes;
}

}  // namespace

void CheckMarkupSize(std::string_view upoBytes) {
  std::size_t tags = 0;
  std::size_t equals = 0;
  std::size_t equalsInTag = 0;
  for (const char c : upoBytes) {
    if (c == '<') {
      ++tags;
      equalsInTag = 0;
    } else if (c == '=') {
      ++equals;
      // Only '<' resets this count, so an '=' in the text after a tag adds to it too. The 20001st
      // since the last '<' throws at once, without scanning the rest.
      if (++equalsInTag > kMaxAttributesInATag) RaiseTooLarge(texts::kAttributesInATag, kMaxAttributesInATag);
    }
  }
  if (tags + equals > kMaxPrintedMarkup) RaiseTooLarge(texts::kElementsAndAttributes, kMaxPrintedMarkup);
}

void CheckTextSize(const ReceiptContent& content) {
  std::size_t bytes = 0;
  for (const ReceiptBlock& block : content.blocks) {
    if (const auto* row = std::get_if<ReceiptRow>(&block)) {
      bytes += row->label.size() + row->value.size();
    } else {
      for (const std::vector<EntryField>& entry : std::get<ReceiptTable>(block).rows) {
        for (const EntryField& field : entry) bytes += TextBytes(field);
      }
    }
  }
  if (bytes > kMaxPrintedBytes) RaiseTooLarge(texts::kTextBytes, kMaxPrintedBytes);
}

void CheckDepth(int depth) {
  if (depth > kMaxPrintedDepth) RaiseTooLarge(texts::kLevelsOfElements, kMaxPrintedDepth);
}

}  // namespace app::pdf
