#pragma once
// Owning handles for the OpenSSL objects that only the test PKI makes (keys, extensions, serial
// numbers). They use the HTTPS client's deleter, so tests and the client share one set of wrappers.

#include <openssl/bn.h>
#include <openssl/evp.h>
#include <openssl/x509v3.h>

#include <memory>

#include "gateway/soap_https/openssl_ptr.h"

namespace testgw {

using EvpPkeyPtr = std::unique_ptr<EVP_PKEY, gate::ossl::Deleter<EVP_PKEY_free>>;
using X509ExtensionPtr = std::unique_ptr<X509_EXTENSION, gate::ossl::Deleter<X509_EXTENSION_free>>;
using BignumPtr = std::unique_ptr<BIGNUM, gate::ossl::Deleter<BN_free>>;

}  // namespace testgw
