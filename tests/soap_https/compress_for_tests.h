#pragma once
// Compressed bodies for the tests, made with zlib.

#include <zlib.h>

#include <stdexcept>
#include <string>
#include <string_view>

namespace httpstest {

inline constexpr int kGzipBits = 16 + MAX_WBITS;
inline constexpr int kZlibBits = MAX_WBITS;
inline constexpr int kRawDeflateBits = -MAX_WBITS;

inline std::string Compress(std::string_view plain, int windowBits) {
  z_stream stream{};
  if (deflateInit2(&stream, Z_BEST_COMPRESSION, Z_DEFLATED, windowBits, 8, Z_DEFAULT_STRATEGY) != Z_OK) {
    throw std::runtime_error("deflateInit2");
  }
  std::string out(deflateBound(&stream, static_cast<uLong>(plain.size())), '\0');
  stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(plain.data()));
  stream.avail_in = static_cast<uInt>(plain.size());
  stream.next_out = reinterpret_cast<Bytef*>(out.data());
  stream.avail_out = static_cast<uInt>(out.size());
  int result = deflate(&stream, Z_FINISH);
  out.resize(stream.total_out);
  deflateEnd(&stream);
  if (result != Z_STREAM_END) throw std::runtime_error("deflate");
  return out;
}

inline std::string Gzip(std::string_view plain) { return Compress(plain, kGzipBits); }
inline std::string Zlib(std::string_view plain) { return Compress(plain, kZlibBits); }

}  // namespace httpstest
