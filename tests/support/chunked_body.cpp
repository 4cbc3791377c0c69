#include "tests/support/chunked_body.h"

#include <algorithm>

namespace testgw {
namespace {

constexpr std::string_view kLineEnd = "\r\n";
constexpr std::string_view kLastChunk = "0\r\n";
constexpr std::string_view kFirstChunkExtension = ";name=value";
constexpr std::string_view kTrailerField = "X-Trailer: t\r\n";
constexpr std::size_t kHexBase = 16;

std::string Hex(std::size_t n) {
  static constexpr std::string_view kDigits = "0123456789abcdef";
  std::string digits;
  do {  // bounded: n shrinks every round
    digits.insert(digits.begin(), kDigits[n % kHexBase]);
    n /= kHexBase;
  } while (n > 0);
  return digits;
}

struct Extras {
  std::string_view firstChunkExtension;
  std::string_view trailer;
};

std::string Encode(const std::vector<std::string_view>& pieces, const Extras& extras) {
  std::string out;
  bool first = true;
  for (const std::string_view piece : pieces) {
    out += Hex(piece.size());
    if (first) out += extras.firstChunkExtension;
    out += kLineEnd;
    out += piece;
    out += kLineEnd;
    first = false;
  }
  out += kLastChunk;
  out += extras.trailer;
  out += kLineEnd;
  return out;
}

}  // namespace

std::string Chunked(const std::vector<std::string>& pieces) {
  return Encode(std::vector<std::string_view>(pieces.begin(), pieces.end()), {});
}

std::string ChunkedWithExtras(std::string_view plain, std::size_t piece) {
  std::vector<std::string_view> pieces;
  for (; !plain.empty(); plain.remove_prefix(pieces.back().size())) {  // each round takes one piece
    pieces.push_back(plain.substr(0, std::max<std::size_t>(piece, 1)));
  }
  return Encode(pieces, {kFirstChunkExtension, kTrailerField});
}

}  // namespace testgw
