#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "foundation/exception.h"
#include "foundation/openssl_ptr.h"
#include "gateway/soap_https/el_https_client.h"
#include "gateway/soap_https/el_win_cert_storage.h"
#include "gateway/soap_https/server_certificate_check.h"
#include "gateway/soap_https/server_chain.h"
#include "tests/support/certificate_factory.h"
#include "tests/support/file_bytes.h"
#include "tests/support/temp_folder.h"

namespace {

using testgw::Issue;
using testgw::IssuedCertificate;
using testgw::Pem;
using testgw::Validity;
using testgw::WantedAuthority;
using testgw::WantedServer;

const std::string kHost = "gw.example";

// A storage read from a PEM file that goes away with the test.
gate::TElWinCertStorage StorageOf(const std::string& pem) {
  testgw::TempFolder folder("https-test");
  const std::string path = folder / "trusted.pem";
  testgw::WriteFileBytes(path, pem);
  return gate::TElWinCertStorage(path);
}

struct Pki {
  IssuedCertificate root = Issue(WantedAuthority("Root"));
  IssuedCertificate otherRoot = Issue(WantedAuthority("Other Root"));
  IssuedCertificate intermediate = Issue(WantedAuthority("Intermediate"), &root);
  IssuedCertificate leaf = Issue(WantedServer(kHost, "DNS:" + kHost), &intermediate);
};

const Pki& SharedPki() {
  static const Pki pki;
  return pki;
}

std::vector<bool> Decide(const std::vector<std::string>& trusted, const std::vector<X509*>& chain,
                         const std::string& host = kHost) {
  std::vector<bool> out;
  std::string pem;
  for (const auto& text : trusted) pem += text;
  gate::TElWinCertStorage storage = StorageOf(pem);
  for (std::size_t i = 0; i < chain.size(); ++i) {
    out.push_back(gate::IsServerCertificateAcceptable(storage, host, chain, i));
  }
  return out;
}

TEST(CertificateCheck, AcceptsAChainToATrustedRootWhetherOrNotTheRootWasSent) {
  const Pki& p = SharedPki();
  std::string root = Pem({p.root.get()});
  EXPECT_EQ(Decide({root}, {p.intermediate.get(), p.leaf.get()}), (std::vector<bool>{true, true}));
  EXPECT_EQ(Decide({root}, {p.root.get(), p.intermediate.get(), p.leaf.get()}),
            (std::vector<bool>{true, true, true}));
}

TEST(CertificateCheck, RefusesWhatDoesNotLeadToATrustedRoot) {
  const Pki& p = SharedPki();
  std::vector<X509*> chain = {p.intermediate.get(), p.leaf.get()};
  EXPECT_EQ(Decide({Pem({p.otherRoot.get()})}, chain), (std::vector<bool>{false, false}));
  // An intermediate alone anchors nothing.
  EXPECT_EQ(Decide({Pem({p.intermediate.get()})}, chain), (std::vector<bool>{false, false}));
  EXPECT_EQ(Decide({}, chain), (std::vector<bool>{false, false}));
  // A root the server sent counts only when the storage holds it.
  EXPECT_EQ(Decide({Pem({p.otherRoot.get()})}, {p.root.get(), p.intermediate.get(), p.leaf.get()}),
            (std::vector<bool>{false, false, false}));
}

TEST(CertificateCheck, TheServersOwnMustNameTheHostInItsAlternativeNames) {
  const Pki& p = SharedPki();
  std::string root = Pem({p.root.get()});
  std::vector<X509*> chain = {p.intermediate.get(), p.leaf.get()};
  EXPECT_EQ(Decide({root}, chain, "other.example"), (std::vector<bool>{true, false}));
  EXPECT_EQ(Decide({root}, chain, "GW.EXAMPLE"), (std::vector<bool>{true, true}));

  IssuedCertificate byIp = Issue(WantedServer("127.0.0.1", "IP:127.0.0.1"), &p.intermediate);
  EXPECT_EQ(Decide({root}, {p.intermediate.get(), byIp.get()}, "127.0.0.1"), (std::vector<bool>{true, true}));
  EXPECT_EQ(Decide({root}, {p.intermediate.get(), byIp.get()}, "127.0.0.2"),
            (std::vector<bool>{true, false}));

  IssuedCertificate commonNameOnly = Issue(WantedServer(kHost, ""), &p.intermediate);
  EXPECT_EQ(Decide({root}, {p.intermediate.get(), commonNameOnly.get()}), (std::vector<bool>{true, false}));

  IssuedCertificate wildcard = Issue(WantedServer("w", "DNS:*.gw.example"), &p.intermediate);
  EXPECT_EQ(Decide({root}, {p.intermediate.get(), wildcard.get()}, "a.gw.example"),
            (std::vector<bool>{true, true}));
  EXPECT_EQ(Decide({root}, {p.intermediate.get(), wildcard.get()}, "b.a.gw.example"),
            (std::vector<bool>{true, false}));
  EXPECT_EQ(Decide({root}, {p.intermediate.get(), wildcard.get()}), (std::vector<bool>{true, false}));
}

TEST(CertificateCheck, EveryCertificateOnTheWayMustBeWithinItsValidity) {
  const Pki& p = SharedPki();
  std::string root = Pem({p.root.get()});
  IssuedCertificate expiredLeaf =
      Issue(WantedServer(kHost, "DNS:" + kHost, Validity{-30, -1}), &p.intermediate);
  EXPECT_EQ(Decide({root}, {p.intermediate.get(), expiredLeaf.get()}), (std::vector<bool>{true, false}));
  IssuedCertificate notYet = Issue(WantedServer(kHost, "DNS:" + kHost, Validity{1, 30}), &p.intermediate);
  EXPECT_EQ(Decide({root}, {p.intermediate.get(), notYet.get()}), (std::vector<bool>{true, false}));

  IssuedCertificate expiredIntermediate =
      Issue(WantedAuthority("Old Intermediate", Validity{-30, -1}), &p.root);
  IssuedCertificate leaf = Issue(WantedServer(kHost, "DNS:" + kHost), &expiredIntermediate);
  EXPECT_EQ(Decide({root}, {expiredIntermediate.get(), leaf.get()}), (std::vector<bool>{false, false}));
}

TEST(CertificateCheck, AnIssuerMustBeACertificateAuthority) {
  const Pki& p = SharedPki();
  IssuedCertificate notCa = Issue(WantedServer("leafy", "DNS:leafy.example"), &p.intermediate);
  IssuedCertificate forged = Issue(WantedServer(kHost, "DNS:" + kHost), &notCa);
  EXPECT_EQ(Decide({Pem({p.root.get()})}, {p.intermediate.get(), notCa.get(), forged.get()}).back(), false);
}

TEST(CertificateCheck, TheClientsAskingFormNeedsAStorage) {
  gate::TElHTTPSClient client;
  EXPECT_FALSE(gate::IsServerCertificateAcceptable(client, SharedPki().leaf.get()));
}

// The certificates as a server would send them: its own first, then the rest in any order.
struct SentStack {
  explicit SentStack(const std::vector<X509*>& certificates) : stack(sk_X509_new_null()) {
    for (X509* cert : certificates) sk_X509_push(stack.get(), cert);
  }
  base::ossl::X509StackPtr stack;
};

TEST(ServerChain, BuiltFromWhatWasSentRootEndFirst) {
  const Pki& p = SharedPki();
  SentStack sent({p.leaf.get(), p.otherRoot.get(), p.root.get(), p.intermediate.get(), p.leaf.get()});
  EXPECT_EQ(gate::https::BuildServerChain(p.leaf.get(), sent.stack.get()),
            (std::vector<X509*>{p.root.get(), p.intermediate.get(), p.leaf.get()}));

  SentStack leafOnly({p.leaf.get()});
  EXPECT_EQ(gate::https::BuildServerChain(p.leaf.get(), leafOnly.stack.get()),
            (std::vector<X509*>{p.leaf.get()}));
}

TEST(ServerChain, AnIssuerWithTheRightNameButAnotherKeyIsNotTaken) {
  const Pki& p = SharedPki();
  // Same subject name as the real intermediate, but its own key: the leaf's authority key
  // identifier does not match it.
  IssuedCertificate impostor = Issue(WantedAuthority("Intermediate"), &p.root);
  SentStack sent({p.leaf.get(), impostor.get()});
  EXPECT_EQ(gate::https::BuildServerChain(p.leaf.get(), sent.stack.get()),
            (std::vector<X509*>{p.leaf.get()}));
}

TEST(CertStorage, SkipsWhatCannotBeReadAndKeepsTheRest) {
  const Pki& p = SharedPki();
  std::string damaged =
      "-----BEGIN CERTIFICATE-----\nMIIBnotbase64!!\n-----END CERTIFICATE-----\n"
      "-----BEGIN CERTIFICATE-----\nAAAA\n-----END CERTIFICATE-----\n";
  std::string key = "-----BEGIN PRIVATE KEY-----\nAAAA\n-----END PRIVATE KEY-----\n";
  gate::TElWinCertStorage storage =
      StorageOf(Pem({p.root.get()}) + damaged + key + "some text\n" + Pem({p.otherRoot.get()}));
  EXPECT_TRUE(storage.ReadOnly());
  ASSERT_EQ(storage.Count(), 2u);
  EXPECT_EQ(X509_cmp(storage.Certificates(1), p.otherRoot.get()), 0);
}

TEST(CertStorage, AMissingFileIsAnError) {
  EXPECT_THROW(gate::TElWinCertStorage("/nonexistent/roots.pem"), base::Exception);
}

TEST(CertStorage, TheSystemStoreLoadsWithoutFailing) {
  gate::TElWinCertStorage storage;
  if (std::filesystem::exists("/etc/ssl/certs/ca-certificates.crt")) {
    EXPECT_GT(storage.Count(), 0u);
  }
}

}  // namespace
