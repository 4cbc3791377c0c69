#pragma once

#include <string>

#include "foundation/exception.h"

namespace app {

// Why one signature does not hold; raised inside the check and turned into its verdict.
class SignatureFault : public base::Exception {
 public:
  explicit SignatureFault(const std::string& why) : base::Exception(why) {}
};

}  // namespace app
