#pragma once
// The typed road's rule for "worth asking again": an answer refused for its status is judged by
// that status (gateway/base/retry_advice.h); every other failure by the client's code, asking
// again when the gateway was not reached, the connection was lost, or the gateway fell silent.

#include <exception>

#include "gateway/base/retry_advice.h"

namespace gate {

// `failure`: what the typed proxy's call raised; null after a call that was answered.
RetryAdvice TypedRoadRetryAdvice(const std::exception_ptr& failure, WallClock::time_point now);

}  // namespace gate
