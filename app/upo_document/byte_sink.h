#pragma once
// Where the serialiser's bytes go. It is called from inside libxml2, so it reports a failure by
// its result and keeps the reason for its owner instead of throwing.

#include <string_view>

namespace app {

class ByteSink {
 public:
  virtual ~ByteSink() = default;
  // false stops the serialisation.
  virtual bool Write(std::string_view bytes) noexcept = 0;
};

}  // namespace app
