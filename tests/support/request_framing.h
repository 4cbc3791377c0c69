#pragma once
// Where one HTTP request ends in the bytes received so far.

#include <cstddef>
#include <string_view>

namespace testgw {

struct RequestFraming {
  enum class State { Incomplete, Complete, Malformed };
  State state = State::Incomplete;
  std::size_t length = 0;        // with Complete: bytes of the first request
  bool headersDone = false;      // the header block has arrived
  bool expectsContinue = false;  // "Expect: 100-continue" was asked
};

// Headers end at CRLFCRLF; the body is Content-Length bytes, chunked when so declared, else empty.
RequestFraming FrameRequest(std::string_view received);

}  // namespace testgw
