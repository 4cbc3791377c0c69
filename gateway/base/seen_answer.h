#pragma once
// What a road saw of the head of the final HTTP answer to a request: enough to tell the weather
// in front of the gateway (a proxy that is overloaded or shows a maintenance page) from the
// gateway's own answers.

#include <optional>
#include <string>

namespace gate {

struct SeenAnswer {
  int status = 0;  // 0: no answer head came
  std::optional<std::string> contentType;
  std::optional<std::string> retryAfter;  // the Retry-After header's value, as received
};

}  // namespace gate
