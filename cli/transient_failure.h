#pragma once

#include <exception>

namespace cli {

// A failure that asking again may cure: the connection could not be made, was lost, or the
// gateway fell silent past the time-out, on either road. Every other failure is final.
bool IsTransientFailure(const std::exception_ptr& failure);

}  // namespace cli
