#pragma once
// The base of every failure the programs raise: a readable message. Each layer derives its own
// kinds from it; a caller that only shows the message catches this one.

#include <stdexcept>
#include <string>
#include <string_view>

namespace base {

class Exception : public std::runtime_error {
 public:
  // Messages are string_view constants; a std::string converts just as well.
  explicit Exception(std::string_view message) : std::runtime_error(std::string(message)) {}
  std::string Message() const { return what(); }
};

}  // namespace base
