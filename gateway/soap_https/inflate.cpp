/*
 * Decompresses gzip and deflate bodies with zlib and appends the plain bytes to the caller's
 * string. Both entry points return early on empty input, use the first two bytes to settle the
 * format, and hand a view of the data to one InflateStream, which moves that view forward as zlib
 * consumes it. The limit covers all of `out`, so bytes already there and earlier gzip members
 * count against it. What was appended before a failure stays in `out`.
 */
#include "gateway/soap_https/inflate.h"

#include <zlib.h>

#include <algorithm>
#include <array>
#include <limits>

#include "gateway/soap_https/answer_limits.h"

namespace gate::https {

namespace {

// zlib reads the container format from this number: 16 added asks for a gzip wrapper, the plain
// value for a zlib wrapper, a negative one for raw deflate data.
constexpr int kGzipWindowBits = 16 + MAX_WBITS;
constexpr int kZlibWindowBits = MAX_WBITS;
constexpr int kRawWindowBits = -MAX_WBITS;
constexpr std::size_t kInflateChunk = 64 * 1024;
constexpr unsigned char kGzipMagic1 = 0x1f;
constexpr unsigned char kGzipMagic2 = 0x8b;

class InflateStream {
 public:
  explicit InflateStream(int windowBits) { ok_ = inflateInit2(&stream_, windowBits) == Z_OK; }
  ~InflateStream() {
    if (ok_) inflateEnd(&stream_);
  }
  // A copy would make two objects call inflateEnd on the same zlib state.
  InflateStream(const InflateStream&) = delete;
  InflateStream& operator=(const InflateStream&) = delete;

  // Inflates one stream from the front of `input`; on success `input` keeps what follows it.
  InflateStatus Run(std::string_view& input, std::string& out, std::size_t outLimit) {
    // The reset lets one object decode several members in turn. A failed inflateInit2 also
    // surfaces here, as Corrupt.
    if (!ok_ || inflateReset(&stream_) != Z_OK) return InflateStatus::Corrupt;
    std::array<unsigned char, kInflateChunk> buffer;
    while (true) {
      // zlib counts in unsigned int; a larger body goes in by pieces.
      uInt piece = static_cast<uInt>(std::min<std::size_t>(input.size(), std::numeric_limits<uInt>::max()));
      stream_.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(input.data()));
      stream_.avail_in = piece;
      stream_.next_out = buffer.data();
      stream_.avail_out = static_cast<uInt>(buffer.size());
      int result = inflate(&stream_, Z_NO_FLUSH);
      input.remove_prefix(piece - stream_.avail_in);
      std::size_t produced = buffer.size() - stream_.avail_out;
      // The min keeps the subtraction from wrapping when `out` is already past the limit. With a
      // limit of 100 and 60 bytes held, 40 more pass and 41 give TooLarge before they are
      // appended.
      if (produced > outLimit - std::min(out.size(), outLimit)) return InflateStatus::TooLarge;
      ReserveWithin(out, produced, outLimit);
      out.append(reinterpret_cast<const char*>(buffer.data()), produced);
      if (result == Z_STREAM_END) return InflateStatus::Ok;
      // Input ended inside the stream.
      if (result == Z_BUF_ERROR && stream_.avail_out != 0) return InflateStatus::Corrupt;
      // Z_OK goes round again with an emptied buffer. A stream cut short therefore fails a round
      // late, when zlib can neither read nor write and returns Z_BUF_ERROR.
      if (result != Z_OK && result != Z_BUF_ERROR) return InflateStatus::Corrupt;
    }
  }

 private:
  z_stream stream_{};
  bool ok_ = false;
};

bool HasGzipMagic(std::string_view data) {
  return data.size() >= 2 && static_cast<unsigned char>(data[0]) == kGzipMagic1 &&
         static_cast<unsigned char>(data[1]) == kGzipMagic2;
}

// A zlib header: deflate method and a check value that makes the first two bytes a multiple of 31.
bool HasZlibHeader(std::string_view data) {
  if (data.size() < 2) return false;
  unsigned first = static_cast<unsigned char>(data[0]);
  unsigned second = static_cast<unsigned char>(data[1]);
  // The bytes 78 9c pass: the low nibble is 8, the high one 7, and 0x78 * 256 + 0x9c = 30876 = 31
  // * 996.
  return (first & 0x0f) == Z_DEFLATED && (first >> 4) <= 7 && (first * 256 + second) % 31 == 0;
}

}  // namespace

InflateStatus Gunzip(std::string_view compressed, std::string& out, std::size_t outLimit) {
  if (compressed.empty()) return InflateStatus::Ok;
  if (!HasGzipMagic(compressed)) return InflateStatus::BadGzipHeader;
  InflateStream stream(kGzipWindowBits);
  // A gzip body may hold several members one after another.
  while (HasGzipMagic(compressed)) {
    // Run leaves `compressed` at the first byte after the member, which the loop condition then
    // tests; trailing bytes without the gzip magic end the loop and are ignored.
    if (InflateStatus status = stream.Run(compressed, out, outLimit); status != InflateStatus::Ok)
      return status;
  }
  return InflateStatus::Ok;
}

InflateStatus Inflate(std::string_view compressed, std::string& out, std::size_t outLimit) {
  if (compressed.empty()) return InflateStatus::Ok;
  InflateStream stream(HasZlibHeader(compressed) ? kZlibWindowBits : kRawWindowBits);
  return stream.Run(compressed, out, outLimit);
}

}  // namespace gate::https
