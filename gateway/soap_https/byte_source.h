#pragma once

#include <cstddef>

namespace gate::https {

// Where an answer is read from.
class ByteSource {
 public:
  virtual ~ByteSource() = default;
  // Reads at least one byte into `buffer` and returns the count; 0 when the peer has closed.
  // Raises on a broken connection or when the peer stays silent too long.
  virtual std::size_t ReadSome(char* buffer, std::size_t size) = 0;
};

}  // namespace gate::https
