/*
 * Sorts a captured exception into worth another try or final, by rethrowing it and letting the
 * catch clauses pick its type. Two types count as transient by themselves, two depend on the code
 * they carry, and anything else is final.
 */
#include "cli/transient_failure.h"

#include <curl/curl.h>

#include <algorithm>
#include <array>

#include "gateway/base/errors.h"
#include "gateway/soap_https/https_errors.h"

namespace cli {
namespace {

// What the typed road's transport reports in place of an HTTP status.
constexpr std::array<int, 8> kTransientTransportCodes = {
    CURLE_COULDNT_RESOLVE_HOST, CURLE_COULDNT_CONNECT, CURLE_OPERATION_TIMEDOUT, CURLE_GOT_NOTHING,
    CURLE_SEND_ERROR,           CURLE_RECV_ERROR,      CURLE_PARTIAL_FILE,       CURLE_SSL_CONNECT_ERROR};

}  // namespace

bool IsTransientFailure(const std::exception_ptr& failure) {
  // std::rethrow_exception must not be given a null pointer.
  if (!failure) return false;
  try {
    std::rethrow_exception(failure);
  } catch (const gate::ESOAPHTTPException& error) {
    // An HTTP status such as 503 is not in the table, so it is final.
    return std::find(kTransientTransportCodes.begin(), kTransientTransportCodes.end(), error.StatusCode()) !=
           kTransientTransportCodes.end();
  } catch (const gate::EElHTTPSConnectionShutdownError&) {
    return true;  // connecting or the handshake failed
  } catch (const gate::EElSSLClientConnectionLostError&) {
    return true;
  } catch (const gate::EElSocketError& error) {
    // Of the socket errors caught here, only a time-out is worth another try.
    return error.ErrorCode() == gate::https::kCodeTimeout;
  } catch (...) {
    return false;
  }
}

}  // namespace cli
