#pragma once
// The decision on each certificate of a server's chain that the window's
// `ElHTTPSClient1CertificateValidate` makes.

#include <openssl/x509.h>

#include <cstddef>
#include <string>
#include <vector>

namespace gate {

class TElHTTPSClient;
class TElWinCertStorage;

// Whether `chain[index]` is acceptable; `chain` runs from the end nearest the root to the server's
// own certificate. It is when it leads, through the certificates before it or those of `storage`,
// to a self-signed root held in `storage`, every certificate on that way is within its validity
// period and each issuer is a certificate authority; the server's own (the last) must also name
// `host` in its subject alternative names (DNS name, or IP address for an IP literal) and be fit
// for a TLS server.
bool IsServerCertificateAcceptable(const TElWinCertStorage& storage, const std::string& host,
                                   const std::vector<X509*>& chain, std::size_t index);

// The same for the certificate that `sender` is asking about during its handshake, with its
// certificate storage, the host of its request and its chain. No storage: nothing is accepted.
bool IsServerCertificateAcceptable(const TElHTTPSClient& sender, X509* certificate);

}  // namespace gate
