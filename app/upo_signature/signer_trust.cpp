/*
 * Keeps the root certificates of one file in an OpenSSL store and verifies signers against it. The
 * store is filled once, at construction; each check then runs in a context of its own, where the
 * KeyInfo's other certificates may only help build the chain.
 */
#include "app/upo_signature/signer_trust.h"

#include <openssl/err.h>

#include <new>

#include "app/upo_signature/signature_fault.h"
#include "app/upo_signature/signature_texts.h"
#include "gateway/base/text_format.h"

namespace app {

SignerTrust::SignerTrust(const std::string& caFile) : roots_(X509_STORE_new()) {
  const std::string refusal = gate::FormatMessage(signature_texts::kUnreadableCaFile, {caFile});
  if (!roots_) throw base::Exception(refusal);
  const bool loaded = X509_STORE_load_file(roots_.get(), caFile.c_str()) == 1;
  ERR_clear_error();
  if (!loaded) throw base::Exception(refusal);
  // A file of nothing but revocation lists also loads, so the certificates themselves are counted.
  const base::ossl::OwningX509StackPtr held(X509_STORE_get1_all_certs(roots_.get()));
  const bool holdsCertificate = held && sk_X509_num(held.get()) > 0;
  if (!holdsCertificate) throw base::Exception(refusal);
}

void SignerTrust::Check(const KeyInfoCertificates& certificates, std::optional<std::time_t> when) const {
  base::ossl::X509StackPtr untrusted(sk_X509_new_null());
  base::ossl::X509StoreCtxPtr context(X509_STORE_CTX_new());
  if (!untrusted || !context) throw std::bad_alloc();
  for (const auto& other : certificates.others) {
    if (sk_X509_push(untrusted.get(), other.get()) <= 0) throw std::bad_alloc();
  }
  if (X509_STORE_CTX_init(context.get(), roots_.get(), certificates.signer.get(), untrusted.get()) != 1) {
    ERR_clear_error();
    throw std::bad_alloc();
  }
  // Without a time set here, OpenSSL judges validity by the current clock.
  if (when) X509_STORE_CTX_set_time(context.get(), 0, *when);
  const bool trusted = X509_verify_cert(context.get()) == 1;
  // Emptying the error queue loses nothing: the reason reported below is kept in the context.
  ERR_clear_error();
  if (!trusted) {
    throw SignatureFault(
        gate::FormatMessage(signature_texts::kUntrustedSigner,
                            {X509_verify_cert_error_string(X509_STORE_CTX_get_error(context.get()))}));
  }
}

}  // namespace app
