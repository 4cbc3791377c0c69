#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "gateway/base/errors.h"
#include "gateway/https/el_https_client.h"
#include "gateway/https/el_win_cert_storage.h"
#include "gateway/https/server_certificate_check.h"
#include "gateway/https/server_chain.h"
#include "tests/https/cert_factory_for_tests.h"

namespace {

using httpstest::CaSpec;
using httpstest::Issued;
using httpstest::MakeCertificate;
using httpstest::ServerSpec;

const std::string kHost = "gw.example";

// A temporary PEM file that goes away with the test.
class TempPem {
 public:
  explicit TempPem(const std::string& text) {
    path_ = (std::filesystem::temp_directory_path() /
             ("https_test_" + std::to_string(::getpid()) + "_" + std::to_string(counter_++) + ".pem"))
                .string();
    std::ofstream(path_, std::ios::binary) << text;
  }
  ~TempPem() { std::filesystem::remove(path_); }
  const std::string& path() const { return path_; }

 private:
  static inline int counter_ = 0;
  std::string path_;
};

struct Pki {
  Issued root = MakeCertificate(CaSpec("Root"));
  Issued otherRoot = MakeCertificate(CaSpec("Other Root"));
  Issued intermediate = MakeCertificate(CaSpec("Intermediate"), &root);
  Issued leaf = MakeCertificate(ServerSpec(kHost, "DNS:" + kHost), &intermediate);
};

const Pki& SharedPki() {
  static const Pki pki;
  return pki;
}

std::vector<bool> Decide(const std::vector<std::string>& trusted, const std::vector<X509*>& chain,
                         const std::string& host = kHost) {
  std::vector<bool> out;
  TempPem file([&] {
    std::string text;
    for (const auto& pem : trusted) text += pem;
    return text;
  }());
  gate::TElWinCertStorage storage(file.path());
  for (std::size_t i = 0; i < chain.size(); ++i) {
    out.push_back(gate::IsServerCertificateAcceptable(storage, host, chain, i));
  }
  return out;
}

TEST(CertificateCheck, AcceptsAChainToATrustedRootWhetherOrNotTheRootWasSent) {
  const Pki& p = SharedPki();
  std::string root = httpstest::Pem({&p.root});
  EXPECT_EQ(Decide({root}, {p.intermediate.get(), p.leaf.get()}), (std::vector<bool>{true, true}));
  EXPECT_EQ(Decide({root}, {p.root.get(), p.intermediate.get(), p.leaf.get()}),
            (std::vector<bool>{true, true, true}));
}

TEST(CertificateCheck, RefusesWhatDoesNotLeadToATrustedRoot) {
  const Pki& p = SharedPki();
  std::vector<X509*> chain = {p.intermediate.get(), p.leaf.get()};
  EXPECT_EQ(Decide({httpstest::Pem({&p.otherRoot})}, chain), (std::vector<bool>{false, false}));
  // An intermediate alone anchors nothing.
  EXPECT_EQ(Decide({httpstest::Pem({&p.intermediate})}, chain), (std::vector<bool>{false, false}));
  EXPECT_EQ(Decide({}, chain), (std::vector<bool>{false, false}));
  // A root the server sent counts only when the storage holds it.
  EXPECT_EQ(Decide({httpstest::Pem({&p.otherRoot})}, {p.root.get(), p.intermediate.get(), p.leaf.get()}),
            (std::vector<bool>{false, false, false}));
}

TEST(CertificateCheck, TheServersOwnMustNameTheHostInItsAlternativeNames) {
  const Pki& p = SharedPki();
  std::string root = httpstest::Pem({&p.root});
  std::vector<X509*> chain = {p.intermediate.get(), p.leaf.get()};
  EXPECT_EQ(Decide({root}, chain, "other.example"), (std::vector<bool>{true, false}));
  EXPECT_EQ(Decide({root}, chain, "GW.EXAMPLE"), (std::vector<bool>{true, true}));

  Issued byIp = MakeCertificate(ServerSpec("127.0.0.1", "IP:127.0.0.1"), &p.intermediate);
  EXPECT_EQ(Decide({root}, {p.intermediate.get(), byIp.get()}, "127.0.0.1"), (std::vector<bool>{true, true}));
  EXPECT_EQ(Decide({root}, {p.intermediate.get(), byIp.get()}, "127.0.0.2"),
            (std::vector<bool>{true, false}));

  Issued commonNameOnly = MakeCertificate(ServerSpec(kHost, ""), &p.intermediate);
  EXPECT_EQ(Decide({root}, {p.intermediate.get(), commonNameOnly.get()}), (std::vector<bool>{true, false}));

  Issued wildcard = MakeCertificate(ServerSpec("w", "DNS:*.gw.example"), &p.intermediate);
  EXPECT_EQ(Decide({root}, {p.intermediate.get(), wildcard.get()}, "a.gw.example"),
            (std::vector<bool>{true, true}));
  EXPECT_EQ(Decide({root}, {p.intermediate.get(), wildcard.get()}, "b.a.gw.example"),
            (std::vector<bool>{true, false}));
  EXPECT_EQ(Decide({root}, {p.intermediate.get(), wildcard.get()}), (std::vector<bool>{true, false}));
}

TEST(CertificateCheck, EveryCertificateOnTheWayMustBeWithinItsValidity) {
  const Pki& p = SharedPki();
  std::string root = httpstest::Pem({&p.root});
  Issued expiredLeaf = MakeCertificate(ServerSpec(kHost, "DNS:" + kHost, -30, -1), &p.intermediate);
  EXPECT_EQ(Decide({root}, {p.intermediate.get(), expiredLeaf.get()}), (std::vector<bool>{true, false}));
  Issued notYet = MakeCertificate(ServerSpec(kHost, "DNS:" + kHost, 1, 30), &p.intermediate);
  EXPECT_EQ(Decide({root}, {p.intermediate.get(), notYet.get()}), (std::vector<bool>{true, false}));

  Issued expiredIntermediate = MakeCertificate(CaSpec("Old Intermediate", -30, -1), &p.root);
  Issued leaf = MakeCertificate(ServerSpec(kHost, "DNS:" + kHost), &expiredIntermediate);
  EXPECT_EQ(Decide({root}, {expiredIntermediate.get(), leaf.get()}), (std::vector<bool>{false, false}));
}

TEST(CertificateCheck, AnIssuerMustBeACertificateAuthority) {
  const Pki& p = SharedPki();
  Issued notCa = MakeCertificate(ServerSpec("leafy", "DNS:leafy.example"), &p.intermediate);
  Issued forged = MakeCertificate(ServerSpec(kHost, "DNS:" + kHost), &notCa);
  EXPECT_EQ(Decide({httpstest::Pem({&p.root})}, {p.intermediate.get(), notCa.get(), forged.get()}).back(),
            false);
}

TEST(CertificateCheck, TheClientsAskingFormNeedsAStorage) {
  gate::TElHTTPSClient client;
  EXPECT_FALSE(gate::IsServerCertificateAcceptable(client, SharedPki().leaf.get()));
}

// The certificates as a server would send them: its own first, then the rest in any order.
struct SentStack {
  explicit SentStack(const std::vector<X509*>& certificates) : stack(sk_X509_new_null()) {
    for (X509* cert : certificates) sk_X509_push(stack, cert);
  }
  ~SentStack() { sk_X509_free(stack); }
  STACK_OF(X509) * stack;
};

TEST(ServerChain, BuiltFromWhatWasSentRootEndFirst) {
  const Pki& p = SharedPki();
  SentStack sent({p.leaf.get(), p.otherRoot.get(), p.root.get(), p.intermediate.get(), p.leaf.get()});
  EXPECT_EQ(gate::https::BuildServerChain(p.leaf.get(), sent.stack),
            (std::vector<X509*>{p.root.get(), p.intermediate.get(), p.leaf.get()}));

  SentStack leafOnly({p.leaf.get()});
  EXPECT_EQ(gate::https::BuildServerChain(p.leaf.get(), leafOnly.stack), (std::vector<X509*>{p.leaf.get()}));
}

TEST(ServerChain, AnIssuerWithTheRightNameButAnotherKeyIsNotTaken) {
  const Pki& p = SharedPki();
  // Same subject name as the real intermediate, but its own key: the leaf's authority key
  // identifier does not match it.
  Issued impostor = MakeCertificate(CaSpec("Intermediate"), &p.root);
  SentStack sent({p.leaf.get(), impostor.get()});
  EXPECT_EQ(gate::https::BuildServerChain(p.leaf.get(), sent.stack), (std::vector<X509*>{p.leaf.get()}));
}

TEST(CertStorage, SkipsWhatCannotBeReadAndKeepsTheRest) {
  const Pki& p = SharedPki();
  std::string damaged =
      "-----BEGIN CERTIFICATE-----\nMIIBnotbase64!!\n-----END CERTIFICATE-----\n"
      "-----BEGIN CERTIFICATE-----\nAAAA\n-----END CERTIFICATE-----\n";
  std::string key = "-----BEGIN PRIVATE KEY-----\nAAAA\n-----END PRIVATE KEY-----\n";
  TempPem file(httpstest::Pem({&p.root}) + damaged + key + "some text\n" + httpstest::Pem({&p.otherRoot}));
  gate::TElWinCertStorage storage(file.path());
  EXPECT_TRUE(storage.ReadOnly());
  ASSERT_EQ(storage.Count(), 2u);
  EXPECT_EQ(X509_cmp(storage.Certificates(1), p.otherRoot.get()), 0);
}

TEST(CertStorage, AMissingFileIsAnError) {
  EXPECT_THROW(gate::TElWinCertStorage("/nonexistent/roots.pem"), gate::Exception);
}

TEST(CertStorage, TheSystemStoreLoadsWithoutFailing) {
  gate::TElWinCertStorage storage;
  if (std::filesystem::exists("/etc/ssl/certs/ca-certificates.crt")) {
    EXPECT_GT(storage.Count(), 0u);
  }
}

}  // namespace
