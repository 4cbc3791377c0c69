#include "app/upo_document/crlf_lines.h"

#include <cstring>

namespace app {
namespace {

// Room for the usual case: LF line breaks, each growing by a CR, lines a few dozen bytes long.
constexpr std::size_t kTypicalLineLength = 32;
constexpr std::size_t kFinalLineBreak = 2;

// Serialised XML holds a CR only where a tree was built by hand, so the common case looks for LF
// alone, which memchr does far faster than a search for either character.
std::size_t FindLineBreak(std::string_view text, std::size_t from, bool mayHoldCr) {
  if (from >= text.size()) return std::string_view::npos;
  if (mayHoldCr) return text.find_first_of("\r\n", from);
  const void* hit = std::memchr(text.data() + from, '\n', text.size() - from);
  return hit ? static_cast<std::size_t>(static_cast<const char*>(hit) - text.data()) : std::string_view::npos;
}

}  // namespace

void CrLfLineWriter::Append(std::string_view piece) {
  if (piece.empty()) return;
  bool mayHoldCr = std::memchr(piece.data(), '\r', piece.size()) != nullptr;
  std::size_t pos = 0;
  if (afterCr_) {
    afterCr_ = false;
    if (piece.front() == '\n') pos = 1;  // the second half of a CR LF already written
  }
  while (pos < piece.size()) {
    std::size_t brk = FindLineBreak(piece, pos, mayHoldCr);
    if (brk == std::string_view::npos) {
      out_.append(piece.substr(pos));
      lineOpen_ = true;
      return;
    }
    out_.append(piece.substr(pos, brk - pos));
    out_.append("\r\n");
    lineOpen_ = false;
    pos = brk + 1;
    if (piece[brk] == '\r') {
      if (pos == piece.size()) {
        afterCr_ = true;
      } else if (piece[pos] == '\n') {
        ++pos;
      }
    }
  }
}

void CrLfLineWriter::Finish() {
  if (lineOpen_) out_.append("\r\n");
  lineOpen_ = false;
  afterCr_ = false;
}

std::string JoinedCrLfLines(std::string_view text) {
  std::string out;
  out.reserve(text.size() + text.size() / kTypicalLineLength + kFinalLineBreak);
  CrLfLineWriter writer(out);
  writer.Append(text);
  writer.Finish();
  return out;
}

}  // namespace app
