/*
 * Decides whether one certificate of a server's chain may be accepted, using OpenSSL's path
 * verification and, for the last one, its name check. The sender overload collects storage, host,
 * chain and index from the client and passes them to the other overload, which runs both steps.
 * The chain runs root end first, so the possible issuers of an entry stand at lower indices.
 */
#include "gateway/soap_https/server_certificate_check.h"

#include <openssl/err.h>
#include <openssl/x509v3.h>

#include "foundation/openssl_ptr.h"
#include "gateway/soap_https/el_https_client.h"
#include "gateway/soap_https/el_win_cert_storage.h"
#include "gateway/soap_https/https_url.h"

namespace gate {

namespace {

// Wildcards only as a whole left-most label; the subject's common name does not count as a name.
constexpr unsigned kHostCheckFlags =
    X509_CHECK_FLAG_NO_PARTIAL_WILDCARDS | X509_CHECK_FLAG_NEVER_CHECK_SUBJECT;

// The URL object serves only for its IP literal test. OpenSSL returns 1 for a match, 0 for none
// and a negative value on errors, so only 1 counts.
bool NamesHost(X509* certificate, const std::string& host) {
  https::HttpsUrl url;
  url.host = host;
  if (url.HostIsIpLiteral()) return X509_check_ip_asc(certificate, host.c_str(), 0) == 1;
  return X509_check_host(certificate, host.c_str(), host.size(), kHostCheckFlags, nullptr) == 1;
}

bool LeadsToTrustedRoot(const TElWinCertStorage& storage, const std::vector<X509*>& chain,
                        std::size_t index) {
  base::ossl::X509StackPtr untrusted(sk_X509_new_null());
  base::ossl::X509StoreCtxPtr context(X509_STORE_CTX_new());
  if (!untrusted || !context) return false;
  // The server's certificates may help to build the path but lend no trust, which comes from the
  // storage alone. For index 2, entries 0 and 1 are offered.
  for (std::size_t i = 0; i < index; ++i) {
    if (sk_X509_push(untrusted.get(), chain[i]) <= 0) return false;
  }
  if (X509_STORE_CTX_init(context.get(), storage.TrustStore(), chain[index], untrusted.get()) != 1)
    return false;
  // Only the last entry is held to the TLS server purpose, which an issuer's certificate need not
  // meet.
  if (index + 1 == chain.size() && X509_STORE_CTX_set_purpose(context.get(), X509_PURPOSE_SSL_SERVER) != 1) {
    return false;
  }
  return X509_verify_cert(context.get()) == 1;
}

}  // namespace

bool IsServerCertificateAcceptable(const TElWinCertStorage& storage, const std::string& host,
                                   const std::vector<X509*>& chain, std::size_t index) {
  if (index >= chain.size() || chain[index] == nullptr || host.empty()) return false;
  bool accepted = LeadsToTrustedRoot(storage, chain, index) &&
                  (index + 1 < chain.size() || NamesHost(chain[index], host));
  // Failed checks leave entries in the thread's OpenSSL error queue, which a later SSL_get_error
  // could take for its own.
  ERR_clear_error();
  return accepted;
}

bool IsServerCertificateAcceptable(const TElHTTPSClient& sender, X509* certificate) {
  const TElWinCertStorage* storage = sender.CertStorage();
  const std::vector<X509*>& chain = sender.CertificateChain();
  std::size_t index = sender.CertificateChainIndex();
  // Compares pointers, so the answer is given only for the very object at the client's current
  // chain position.
  if (storage == nullptr || index >= chain.size() || chain[index] != certificate) return false;
  return IsServerCertificateAcceptable(*storage, sender.CurrentHost(), chain, index);
}

}  // namespace gate
