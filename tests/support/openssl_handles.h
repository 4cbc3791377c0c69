#pragma once
// Owning handles for the OpenSSL objects that only the test PKI makes (extensions, serial
// numbers); the keys use the client's own.

#include <openssl/bn.h>
#include <openssl/x509v3.h>

#include "foundation/openssl_ptr.h"
#include "foundation/owned.h"

namespace testgw {

using base::ossl::EvpPkeyPtr;
using X509ExtensionPtr = base::Owned<X509_EXTENSION, X509_EXTENSION_free>;
using BignumPtr = base::Owned<BIGNUM, BN_free>;

}  // namespace testgw
