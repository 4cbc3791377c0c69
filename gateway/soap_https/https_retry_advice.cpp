/*
 * Turns the outcome of one command into retry advice: a stop by the caller comes first, then the
 * answer seen, and only then the type of the failure.
 */
#include "gateway/soap_https/https_retry_advice.h"

#include "gateway/base/errors.h"
#include "gateway/soap_https/https_errors.h"

namespace gate {

RetryAdvice GenericRoadRetryAdvice(const std::exception_ptr& failure, const SeenAnswer& lastAnswer,
                                   WallClock::time_point now) {
  if (IsStopByCaller(failure)) return StoppedAdvice();
  RetryAdvice fromAnswer = AdviceForAnswer(lastAnswer, now);
  if (fromAnswer.worthAskingAgain || !failure) return fromAnswer;
  try {
    std::rethrow_exception(failure);
  } catch (const EElHTTPSConnectionShutdownError&) {
    fromAnswer.worthAskingAgain = true;  // connecting or the handshake failed
  } catch (const EElSSLClientConnectionLostError&) {
    fromAnswer.worthAskingAgain = true;
  } catch (const EElSocketError& error) {
    // Other socket error codes, like exception types not listed here, leave the answer's advice
    // unchanged.
    fromAnswer.worthAskingAgain = error.ErrorCode() == https::kCodeTimeout;
  } catch (...) {
  }
  return fromAnswer;
}

}  // namespace gate
