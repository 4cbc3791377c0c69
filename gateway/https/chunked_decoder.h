#pragma once
// Undoes the chunked transfer coding, fed with the bytes as they arrive.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace gate::https {

class ChunkedDecoder {
 public:
  enum class Status { NeedMore, Done, Malformed };

  // Consumes bytes from the front of `input` and appends the chunk data to `out`. Stops after the
  // last chunk and its trailer section (Done); bytes past that are left in `input`.
  Status Feed(std::string_view& input, std::string& out);

  // The whole of `coded` decoded; false when it is malformed or ends before the last chunk.
  static bool DecodeAll(std::string_view coded, std::string& out);

 private:
  enum class State { Size, Data, DataEnd, Trailer };
  // Reads one line ending in LF (a CR before it is dropped) into line_; false until it is whole.
  bool TakeLine(std::string_view& input);

  State state_ = State::Size;
  std::uint64_t remaining_ = 0;
  std::string line_;
};

}  // namespace gate::https
