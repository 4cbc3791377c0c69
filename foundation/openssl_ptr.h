#pragma once
// Owning handles for the OpenSSL objects of the HTTPS client, its certificate storage and the
// signature check.

#include <openssl/bio.h>
#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/ssl.h>
#include <openssl/x509.h>
#include <openssl/x509_vfy.h>

#include "foundation/owned.h"

namespace base::ossl {

using SslCtxPtr = base::Owned<SSL_CTX, SSL_CTX_free>;
using SslPtr = base::Owned<SSL, SSL_free>;
using X509Ptr = base::Owned<X509, X509_free>;
using X509StorePtr = base::Owned<X509_STORE, X509_STORE_free>;
using X509StoreCtxPtr = base::Owned<X509_STORE_CTX, X509_STORE_CTX_free>;
using BioPtr = base::Owned<BIO, BIO_free_all>;
using BioMethodPtr = base::Owned<BIO_METHOD, BIO_meth_free>;
using EvpPkeyPtr = base::Owned<EVP_PKEY, EVP_PKEY_free>;

// OPENSSL_free and the stack functions are macros: these give them an address.
inline void FreeOpenSslMemory(void* memory) noexcept { OPENSSL_free(memory); }
inline void FreeX509Stack(STACK_OF(X509) * stack) noexcept { sk_X509_free(stack); }
inline void FreeX509StackAndCertificates(STACK_OF(X509) * stack) noexcept {
  sk_X509_pop_free(stack, X509_free);
}

// Memory that OpenSSL handed out (PEM names, headers and data).
template <typename T>
using OpenSslMemoryPtr = base::Owned<T, FreeOpenSslMemory>;

// A certificate stack that does not own its certificates.
using X509StackPtr = base::Owned<STACK_OF(X509), FreeX509Stack>;
// A certificate stack that owns its certificates.
using OwningX509StackPtr = base::Owned<STACK_OF(X509), FreeX509StackAndCertificates>;

}  // namespace base::ossl
