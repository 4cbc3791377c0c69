#pragma once
// xmlsec with its OpenSSL back end, started on first use and stopped when the program ends, so
// that runs which never check a signature do not pay for it.

#include <openssl/evp.h>

#include <string>

#include "app/upo_signature/xmlsec_ptr.h"

namespace app::xmlsec {

// Starts the library once; raises base::Exception when it cannot start.
void EnsureStarted();

// What xmlsec complained about first on this thread since ForgetComplaints(), the cause of what
// failed after it ("invalid URI type (uri=...)"); empty when nothing.
std::string FirstComplaint();
void ForgetComplaints();

// A signing or verification key holding the public (or private) key of `certificateKey`, which
// stays the caller's.
KeyPtr KeyFrom(EVP_PKEY* certificateKey);

}  // namespace app::xmlsec
