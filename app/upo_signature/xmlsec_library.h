#pragma once
// xmlsec with its OpenSSL back end, started on first use and stopped when the program ends, so
// that runs which never check a signature do not pay for it.

#include <openssl/evp.h>

#include <mutex>
#include <string>

#include "app/upo_signature/xmlsec_ptr.h"

namespace app::xmlsec {

// Starts the library once; raises base::Exception when it cannot start.
void EnsureStarted();

// xmlsec tells its complaints to one process-wide callback; a check holds this while it runs, so
// the complaints it reads are its own. (Kept out of thread-local storage: in a module loaded at
// run time that storage is dynamic, which LeakSanitizer's scan of a thread cannot walk.)
std::unique_lock<std::mutex> HoldComplaints();
// What xmlsec complained about first since ForgetComplaints(), the cause of what failed after it;
// empty when nothing. Only while HoldComplaints() is held.
std::string FirstComplaint();
void ForgetComplaints();

// A signing or verification key holding the public (or private) key of `certificateKey`, which
// stays the caller's.
KeyPtr KeyFrom(EVP_PKEY* certificateKey);

}  // namespace app::xmlsec
