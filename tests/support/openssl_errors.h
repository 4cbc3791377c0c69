#pragma once
// OpenSSL's queued error texts, for the failures of the test PKI and the test gateway.

#include <string>

namespace testgw {

// Raises `what` followed by OpenSSL's queued error texts (which it empties).
[[noreturn]] void FailWithOpenSslErrors(const std::string& what);

}  // namespace testgw
