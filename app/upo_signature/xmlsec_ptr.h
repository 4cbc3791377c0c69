#pragma once
// Owning handles for the xmlsec objects of the signature check.

#include <xmlsec/keys.h>
#include <xmlsec/xmldsig.h>

#include "foundation/owned.h"

namespace app::xmlsec {

// Owns the key placed in its `signKey` too.
using DSigCtxPtr = base::Owned<xmlSecDSigCtx, xmlSecDSigCtxDestroy>;
using KeyPtr = base::Owned<xmlSecKey, xmlSecKeyDestroy>;
using KeyDataPtr = base::Owned<xmlSecKeyData, xmlSecKeyDataDestroy>;

}  // namespace app::xmlsec
