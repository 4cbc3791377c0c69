#pragma once
// The chain a server's certificates make, as the client hands it to the certificate handler.

#include <openssl/x509.h>

#include <vector>

namespace gate::https {

// From `leaf` up through the certificates the server sent, taking as issuer only a certificate
// whose subject is the issuer name and whose key identifier matches where both carry one; it stops
// at a self-issued certificate or where no issuer was sent. The result runs root end first, the
// leaf last; it borrows the certificates.
std::vector<X509*> BuildServerChain(X509* leaf, STACK_OF(X509) * sent);

}  // namespace gate::https
