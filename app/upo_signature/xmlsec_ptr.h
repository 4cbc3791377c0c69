#pragma once
// Owning handles for the xmlsec objects of the signature check, on the deleter the OpenSSL
// handles use.

#include <xmlsec/keys.h>
#include <xmlsec/xmldsig.h>

#include <memory>

#include "gateway/soap_https/openssl_ptr.h"

namespace app::xmlsec {

// Owns the key placed in its `signKey` too.
using DSigCtxPtr = std::unique_ptr<xmlSecDSigCtx, gate::ossl::Deleter<xmlSecDSigCtxDestroy>>;
using KeyPtr = std::unique_ptr<xmlSecKey, gate::ossl::Deleter<xmlSecKeyDestroy>>;
using KeyDataPtr = std::unique_ptr<xmlSecKeyData, gate::ossl::Deleter<xmlSecKeyDataDestroy>>;

}  // namespace app::xmlsec
