#pragma once
// Undoes the chunked transfer coding, fed with the bytes as they arrive.

#include <cstddef>
#include <cstdint>
#include <limits>
#include <string>
#include <string_view>

namespace gate::https {

class ChunkedDecoder {
 public:
  enum class Status { NeedMore, Done, Malformed, TooLarge };
  static constexpr std::size_t kNoLimit = std::numeric_limits<std::size_t>::max();

  // Consumes bytes from the front of `input` and appends the chunk data to `out`. Stops after the
  // last chunk and its trailer section (Done); bytes past that are left in `input`. TooLarge when
  // the data would take `out` past `outLimit`; `out` never grows past it.
  Status Feed(std::string_view& input, std::string& out, std::size_t outLimit = kNoLimit);

  // The whole of `coded` decoded: Done, or Malformed, TooLarge, or NeedMore when it ends before
  // the last chunk.
  static Status DecodeAll(std::string_view coded, std::string& out, std::size_t outLimit = kNoLimit);

  // Bytes of the trailer section taken in so far, its closing empty line included.
  std::size_t TrailerBytes() const { return trailerBytes_; }

 private:
  enum class State { Size, Data, DataEnd, Trailer };
  // Reads one line ending in LF (a CR before it is dropped) into line_; false until it is whole.
  bool TakeLine(std::string_view& input);

  State state_ = State::Size;
  std::uint64_t remaining_ = 0;
  std::string line_;
  std::size_t trailerBytes_ = 0;
};

}  // namespace gate::https
