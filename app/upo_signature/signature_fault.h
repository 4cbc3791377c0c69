#pragma once

#include <string>

#include "gateway/base/errors.h"

namespace app {

// Why one signature does not hold; raised inside the check and turned into its verdict.
class SignatureFault : public gate::Exception {
 public:
  explicit SignatureFault(const std::string& why) : gate::Exception(why) {}
};

}  // namespace app
