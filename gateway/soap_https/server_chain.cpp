/*
 * Orders the certificates a server sent into one issuer chain for its leaf. It climbs from the
 * leaf, looking among the sent certificates for an issuer not yet used, and finally reverses the
 * result. The links rest on X509_check_issued, which does not verify signatures.
 */
#include "gateway/soap_https/server_chain.h"

#include <openssl/err.h>
#include <openssl/x509v3.h>

#include <algorithm>

namespace gate::https {

namespace {

// Compares by content, not by pointer, so a second copy of a certificate counts as held and two
// that issued each other are not added by turns.
bool Holds(const std::vector<X509*>& chain, X509* certificate) {
  return std::any_of(chain.begin(), chain.end(),
                     [&](X509* held) { return X509_cmp(held, certificate) == 0; });
}

}  // namespace

std::vector<X509*> BuildServerChain(X509* leaf, STACK_OF(X509) * sent) {
  std::vector<X509*> chain;
  if (leaf == nullptr) return chain;
  chain.push_back(leaf);
  int count = sent ? sk_X509_num(sent) : 0;
  // Each round adds a certificate not yet in the chain, so there are at most `count` rounds.
  for (int round = 0; round < count; ++round) {
    X509* current = chain.back();
    if (X509_check_issued(current, current) == X509_V_OK) break;
    X509* issuer = nullptr;
    for (int i = 0; i < count && !issuer; ++i) {
      X509* candidate = sk_X509_value(sent, i);
      // The first match in the order sent wins.
      if (!Holds(chain, candidate) && X509_check_issued(candidate, current) == X509_V_OK) issuer = candidate;
    }
    if (!issuer) break;
    chain.push_back(issuer);
  }
  ERR_clear_error();
  std::reverse(chain.begin(), chain.end());
  return chain;
}

}  // namespace gate::https
