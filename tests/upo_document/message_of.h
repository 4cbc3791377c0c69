#pragma once

#include <string>

#include "foundation/exception.h"

namespace app {

// The message of the error that `action` raises, or a marker when it raises none.
template <typename Action>
std::string MessageOf(Action action) {
  try {
    action();
  } catch (const base::Exception& e) {
    return e.Message();
  }
  return "(nothing raised)";
}

}  // namespace app
