/*
 * Checks which failures IsTransientFailure calls transient, one table row for each. A row holds a
 * function that makes the exception, the test calls it and compares the verdict with the row's
 * flag. The rows cover the typed SOAP exception, the generic socket and HTTPS errors, a plain
 * runtime_error and no exception at all. The same class appears with both verdicts, so the code it
 * carries counts as well as its type.
 */
#include "cli/transient_failure.h"

#include <curl/curl.h>
#include <gtest/gtest.h>

#include <functional>

#include "gateway/base/errors.h"
#include "gateway/soap_https/https_errors.h"

namespace cli {
namespace {

struct FailureCase {
  const char* name;
  // Called in the test body, so the exception is made when the test runs and not when the table is
  // registered.
  std::function<std::exception_ptr()> failure;
  bool transient;
};
void PrintTo(const FailureCase& entry, std::ostream* out) { *out << entry.name; }

// The caller names Error and the arguments are deduced. They are captured by copy, so the function
// can outlive this call; a string literal is held as a pointer, which stays valid. The exception
// has exactly the type Error, as if it had been thrown.
template <typename Error, typename... Args>
std::function<std::exception_ptr()> Raised(Args... args) {
  return [=] { return std::make_exception_ptr(Error(args...)); };
}

class TransientFailureTest : public testing::TestWithParam<FailureCase> {};

TEST_P(TransientFailureTest, TellsTransientFromFinal) {
  EXPECT_EQ(IsTransientFailure(GetParam().failure()), GetParam().transient);
}

using gate::https::kCodeConnectFailed;
using gate::https::kCodeTimeout;

// The int{...} turns curl's enumerator into a plain int before the arguments are deduced. Curl
// codes and HTTP statuses go through the same constructor parameter: CURLE_COULDNT_CONNECT is
// transient there, 503 is not. EElSocketError likewise is transient with kCodeTimeout and final
// with 1. A null exception_ptr counts as no transient failure.
INSTANTIATE_TEST_SUITE_P(
    Failures, TransientFailureTest,
    testing::Values(
        FailureCase{"None", [] { return std::exception_ptr(); }, false},
        FailureCase{"TypedCannotConnect", Raised<gate::ESOAPHTTPException>("x", int{CURLE_COULDNT_CONNECT}),
                    true},
        FailureCase{"TypedSilence", Raised<gate::ESOAPHTTPException>("x", int{CURLE_OPERATION_TIMEDOUT}),
                    true},
        FailureCase{"TypedNothingReceived", Raised<gate::ESOAPHTTPException>("x", int{CURLE_GOT_NOTHING}),
                    true},
        FailureCase{"TypedReceiveFailed", Raised<gate::ESOAPHTTPException>("x", int{CURLE_RECV_ERROR}), true},
        FailureCase{"TypedHttpStatus", Raised<gate::ESOAPHTTPException>("x", 503), false},
        FailureCase{"TypedRefusedCertificate",
                    Raised<gate::ESOAPHTTPException>("x", int{CURLE_PEER_FAILED_VERIFICATION}), false},
        FailureCase{"SoapFault", Raised<gate::ERemotableException>("Brak dokumentu"), false},
        FailureCase{"GenericCannotConnect",
                    Raised<gate::EElHTTPSConnectionShutdownError>("Connection lost", kCodeConnectFailed),
                    true},
        FailureCase{"GenericConnectionLost",
                    Raised<gate::EElSSLClientConnectionLostError>("Connection lost", 104), true},
        FailureCase{"GenericSilence", Raised<gate::EElSocketError>("Connection timeout", kCodeTimeout), true},
        FailureCase{"GenericOtherSocketError", Raised<gate::EElSocketError>("x", 1), false},
        FailureCase{"GenericHttpsError", Raised<gate::EElHTTPSClientError>("x", 404), false},
        FailureCase{"NotAGatewayError", [] { return std::make_exception_ptr(std::runtime_error("x")); },
                    false}),
    [](const auto& param) { return std::string(param.param.name); });

}  // namespace
}  // namespace cli
