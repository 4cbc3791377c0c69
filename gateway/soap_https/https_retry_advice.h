#pragma once
// The generic road's rule for "worth asking again": decided by the HTTP status its HTTPS client
// saw (gateway/base/retry_advice.h), however the SOAP client then took that answer in (a memo
// line, an XML parse error, an unexpected status); otherwise by the client's failure, asking again
// when the gateway was not reached, the connection was lost, or the gateway fell silent.

#include <exception>

#include "gateway/base/retry_advice.h"
#include "gateway/base/seen_answer.h"

namespace gate {

// `failure`: what the command raised, null when it ended without one; `lastAnswer`: the HTTPS
// client's TElHTTPSClient::LastAnswer() after it.
RetryAdvice GenericRoadRetryAdvice(const std::exception_ptr& failure, const SeenAnswer& lastAnswer,
                                   WallClock::time_point now);

}  // namespace gate
