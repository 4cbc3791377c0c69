#pragma once
// Whether asking the gateway again may bring another answer, and not before when. Each road has
// its rule (typed_transport/typed_retry_advice.h, soap_https/https_retry_advice.h); what they
// share, the answers a front proxy gives in the gateway's place, is decided here.

#include <chrono>
#include <exception>
#include <optional>
#include <string>
#include <string_view>

#include "gateway/base/seen_answer.h"

namespace gate {

using WallClock = std::chrono::system_clock;

// A Retry-After further off than this is taken as this: no wait lasts that long.
inline constexpr std::chrono::seconds kLongestRetryAfter = std::chrono::days(366);

struct RetryAdvice {
  // Another ask may fare better: the gateway was not reached, the connection was lost, the
  // gateway fell silent, or a proxy in front of it answered for it.
  bool worthAskingAgain = false;
  // The caller stopped the ask (Ctrl-C) before its answer: it tells nothing about the gateway.
  bool stopped = false;
  // The HTTP status of the final answer the road saw; 0 when none came.
  int httpStatus = 0;
  // Not to be asked again before this long after the advice was given.
  std::optional<std::chrono::seconds> retryAfter;
  // For people, what came in plain words ("the gateway answered HTTP 503 (an HTML page, not
  // SOAP)"); empty where the failure's own text says enough.
  std::string description;
};

// From the head of the final answer: 429, 502, 503 and 504, what a proxy answers during
// maintenance and overload, are worth asking again whatever the body, not before their
// Retry-After. Every other status is the gateway's own answer.
RetryAdvice AdviceForAnswer(const SeenAnswer& answer, WallClock::time_point now);

// A Retry-After value, delay seconds or an HTTP date, as the wait from `now`: a date already past
// is no wait, a wait past kLongestRetryAfter is cut to it; none for a value that is neither.
std::optional<std::chrono::seconds> RetryAfterDelay(std::string_view value, WallClock::time_point now);

// The failure is the caller's own stop (gate::EAbort), on either road.
bool IsStopByCaller(const std::exception_ptr& failure);
// What an ask the caller stopped tells: nothing.
RetryAdvice StoppedAdvice();

}  // namespace gate
