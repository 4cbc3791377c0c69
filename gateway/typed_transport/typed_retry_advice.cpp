/*
 * Sorts a failed call's exception into retry advice: a stop by the caller comes first, then an
 * answer's status, then the client's error code.
 */
#include "gateway/typed_transport/typed_retry_advice.h"

#include <curl/curl.h>

#include <algorithm>
#include <array>

#include "gateway/base/errors.h"

namespace gate {
namespace {

// What the transport reports in place of an HTTP status when another ask may fare better.
constexpr std::array<int, 8> kTransientClientCodes = {
    CURLE_COULDNT_RESOLVE_HOST, CURLE_COULDNT_CONNECT, CURLE_OPERATION_TIMEDOUT, CURLE_GOT_NOTHING,
    CURLE_SEND_ERROR,           CURLE_RECV_ERROR,      CURLE_PARTIAL_FILE,       CURLE_SSL_CONNECT_ERROR};

bool IsTransientClientCode(int code) {
  return std::find(kTransientClientCodes.begin(), kTransientClientCodes.end(), code) !=
         kTransientClientCodes.end();
}

}  // namespace

RetryAdvice TypedRoadRetryAdvice(const std::exception_ptr& failure, WallClock::time_point now) {
  if (!failure) return {};
  if (IsStopByCaller(failure)) return StoppedAdvice();
  try {
    // An exception_ptr can only be inspected by rethrowing it; the catch-all below keeps other
    // types from escaping.
    std::rethrow_exception(failure);
  } catch (const ESOAPHTTPException& error) {
    if (error.Answer()) return AdviceForAnswer(*error.Answer(), now);
    RetryAdvice advice;
    // Without an answer, StatusCode may also hold the transport's own 1001 or 1002; neither is
    // listed, so a refused redirect is not retried.
    advice.worthAskingAgain = IsTransientClientCode(error.StatusCode());
    return advice;
  } catch (...) {
  }
  return {};
}

}  // namespace gate
