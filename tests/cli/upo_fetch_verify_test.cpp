// upo-fetch --verify and --verify-file: the signature of UPOs signed at test time.

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <fstream>
#include <string>
#include <vector>

#include "tests/cli/upo_fetch_fixture.h"
#include "tests/support/gateway_answers.h"
#include "tests/support/signed_upo.h"

namespace {

using namespace upofetchtest;

using SigningPki = testgw::UpoSigningPki;
const std::string kSignerSubject(testgw::kUpoSignerSubject);

std::string ChangedReceipt() {
  std::string upo = SigningPki::Get().SignedUpo();
  const std::string from = "<pos:NumerReferencyjny>0f3a";
  return upo.replace(upo.find(from), from.size(), "<pos:NumerReferencyjny>1f3a");
}

struct SignedCase {
  const char* name;
  const char* road;
  testgw::UpoCarrier carrier;
};
void PrintTo(const SignedCase& entry, std::ostream* out) { *out << entry.name; }

class UpoFetchVerifyReceived : public UpoFetchTest, public testing::WithParamInterface<SignedCase> {};

// What was received verifies, and so does the file it was saved to, later and offline.
TEST_P(UpoFetchVerifyReceived, SignatureHoldsAndTheSavedFileVerifiesTheSame) {
  gateway.Enqueue(Reaction::Reply(testgw::RequestUpoHttpAnswer(SigningPki::Get().SignedUpo(), 200,
                                                               "Dokument przyjęty", GetParam().carrier)));
  const std::string saved = (dir / "upo.xml").string();
  auto run = Fetch({"--json", "--verify", "--road", GetParam().road, "--out", saved, "REF-1"});
  ASSERT_EQ(run.exitCode, 0) << run.err;
  const auto signature = JsonLines(run.out).at(0)["signature"];
  EXPECT_EQ(signature["valid"], true) << signature;
  EXPECT_EQ(signature["signer"], kSignerSubject);
  EXPECT_TRUE(signature["error"].is_null());

  auto offline = testproc::Run(UPO_FETCH_PATH, {"--verify-file", saved});
  EXPECT_EQ(offline.exitCode, 0) << offline.err;
  EXPECT_EQ(offline.out, saved + "\tsignature valid: " + kSignerSubject + "\n");
}

INSTANTIATE_TEST_SUITE_P(RoadsAndCarriers, UpoFetchVerifyReceived,
                         testing::Values(SignedCase{"RioCdata", "rio", testgw::UpoCarrier::Cdata},
                                         SignedCase{"RioEscapedText", "rio", testgw::UpoCarrier::EscapedText},
                                         SignedCase{"SoapCdata", "soap", testgw::UpoCarrier::Cdata},
                                         SignedCase{"SoapEscapedText", "soap",
                                                    testgw::UpoCarrier::EscapedText}),
                         [](const auto& param) { return std::string(param.param.name); });

TEST_F(UpoFetchTest, VerifyReportsAChangedReceiptAndFails) {
  gateway.Enqueue(Reaction::Reply(testgw::RequestUpoHttpAnswer(ChangedReceipt(), 200, "OK")));
  gateway.Enqueue(Reaction::Reply(testgw::RequestUpoHttpAnswer(ChangedReceipt(), 200, "OK")));
  auto json = Fetch({"--json", "--verify", "REF-1"});
  EXPECT_EQ(json.exitCode, 1);
  const auto signature = JsonLines(json.out).at(0)["signature"];
  EXPECT_EQ(signature["valid"], false);
  EXPECT_EQ(signature["signer"], kSignerSubject);
  EXPECT_EQ(signature["error"], "the digest of Reference URI=\"#Dokument-0a1b2c3d\" does not match");

  auto forPeople = Fetch({"--verify", "REF-1"});
  EXPECT_EQ(forPeople.exitCode, 1);
  EXPECT_FALSE(forPeople.out.empty());  // the UPO itself still goes to standard output
  EXPECT_EQ(
      forPeople.err,
      "upo-fetch: REF-1: signature NOT valid: the digest of Reference URI=\"#Dokument-0a1b2c3d\" does not "
      "match\n");
}

TEST_F(UpoFetchTest, SignatureKeyIsNullWithoutUpoAndAbsentWithoutVerify) {
  gateway.Enqueue(Reaction::Reply(testgw::RequestUpoHttpAnswer("", 301, "Dokument w trakcie przetwarzania")));
  gateway.Enqueue(Reaction::Reply(testgw::RequestUpoHttpAnswer(SigningPki::Get().SignedUpo(), 200, "OK")));
  auto pending = Fetch({"--json", "--verify", "REF-1"});
  EXPECT_EQ(pending.exitCode, 1);
  const auto line = JsonLines(pending.out).at(0);
  ASSERT_TRUE(line.contains("signature"));
  EXPECT_TRUE(line["signature"].is_null());
  auto plain = Fetch({"--json", "REF-1"});
  EXPECT_EQ(plain.exitCode, 0);
  EXPECT_FALSE(JsonLines(plain.out).at(0).contains("signature"));
}

TEST_F(UpoFetchTest, SignerCaDecidesWhetherTheSignerIsTrusted) {
  const SigningPki& pki = SigningPki::Get();
  std::ofstream(dir / "root.pem") << testgw::Pem({pki.root.get()});
  std::ofstream(dir / "other.pem") << testgw::Pem({pki.otherRoot.get()});
  std::ofstream(dir / "upo.xml") << pki.SignedUpo();
  const std::string upo = (dir / "upo.xml").string();

  auto trusted =
      testproc::Run(UPO_FETCH_PATH, {"--signer-ca", (dir / "root.pem").string(), "--verify-file", upo});
  EXPECT_EQ(trusted.exitCode, 0) << trusted.out << trusted.err;
  auto untrusted = testproc::Run(
      UPO_FETCH_PATH, {"--json", "--signer-ca", (dir / "other.pem").string(), "--verify-file", upo});
  EXPECT_EQ(untrusted.exitCode, 1);
  const auto line = JsonLines(untrusted.out).at(0);
  EXPECT_EQ(line["signature"]["valid"], false);
  EXPECT_EQ(
      line["signature"]["error"].get<std::string>().rfind("the signing certificate is not trusted: ", 0), 0u)
      << line;
}

TEST_F(UpoFetchTest, VerifyFileWritesOneJsonLinePerFileAndFailsWhenAnyIsNotValid) {
  std::ofstream(dir / "valid.xml") << SigningPki::Get().SignedUpo();
  std::ofstream(dir / "changed.xml") << ChangedReceipt();
  std::ofstream(dir / "unsigned.xml") << testgw::UnsignedReceipt();
  // A name that looks like an option is a file too, after --verify-file.
  std::ofstream(dir / "--json") << SigningPki::Get().SignedUpo();
  const fs::path here = fs::current_path();
  fs::current_path(dir);
  auto run = testproc::Run(
      UPO_FETCH_PATH, {"--json", "--verify-file", "valid.xml", "./changed.xml", "unsigned.xml", "--json"});
  fs::current_path(here);
  EXPECT_EQ(run.exitCode, 1) << run.err;
  const auto lines = JsonLines(run.out);
  ASSERT_EQ(lines.size(), 4u) << run.out;
  EXPECT_EQ(lines[0],
            nlohmann::json::parse(R"({"file": "valid.xml", "signature": {"valid": true, "signer": ")" +
                                  std::string(kSignerSubject) + R"(", "error": null}})"));
  EXPECT_EQ(lines[1]["file"], "./changed.xml");
  EXPECT_EQ(lines[1]["signature"]["valid"], false);
  EXPECT_EQ(lines[2]["signature"]["error"], "no signature");
  EXPECT_EQ(lines[3]["file"], "--json");
  EXPECT_EQ(lines[3]["signature"]["valid"], true);
}

struct UsageCase {
  const char* name;
  std::vector<std::string> args;  // %DIR% is the test's folder
};
void PrintTo(const UsageCase& entry, std::ostream* out) { *out << entry.name; }

class UpoFetchWaitAndVerifyUsage : public UpoFetchTest, public testing::WithParamInterface<UsageCase> {};

TEST_P(UpoFetchWaitAndVerifyUsage, SendsAndChecksNothing) {
  std::ofstream(dir / "valid.xml") << SigningPki::Get().SignedUpo();
  std::vector<std::string> args;
  for (std::string arg : GetParam().args) {
    if (auto at = arg.find("%DIR%"); at != std::string::npos) arg.replace(at, 5, dir.string());
    args.push_back(arg);
  }
  auto run = Fetch(args);
  EXPECT_EQ(run.exitCode, 2);
  EXPECT_NE(run.err.find("Usage: upo-fetch"), std::string::npos) << run.err;
  EXPECT_TRUE(run.out.empty()) << run.out;
  EXPECT_EQ(gateway.Connections(), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Arguments, UpoFetchWaitAndVerifyUsage,
    testing::Values(UsageCase{"WaitNotADuration", {"--wait", "soon", "A"}},
                    UsageCase{"WaitWithUnknownUnit", {"--wait", "5d", "A"}},
                    UsageCase{"WaitNegative", {"--wait", "-5s", "A"}},
                    UsageCase{"WaitZero", {"--wait", "0", "A"}},
                    UsageCase{"WaitAbove72Hours", {"--wait", "72.5h", "A"}},
                    UsageCase{"IntervalZero", {"--wait", "1m", "--interval", "0s", "A"}},
                    UsageCase{"IntervalAboveFiveMinutes", {"--wait", "1h", "--interval", "6m", "A"}},
                    UsageCase{"VerifyFileMissing", {"--verify-file", "%DIR%/valid.xml", "%DIR%/missing.xml"}},
                    UsageCase{"VerifyFileFolder", {"--verify-file", "%DIR%"}},
                    UsageCase{"VerifyFileWithoutFile", {"--verify-file"}},
                    UsageCase{"VerifyFileWithReferenceNumber", {"A", "--verify-file", "%DIR%/valid.xml"}},
                    UsageCase{"VerifyFileWithFromFile",
                              {"--from-file", "%DIR%/valid.xml", "--verify-file", "%DIR%/valid.xml"}},
                    UsageCase{"SignerCaWithoutVerify", {"--signer-ca", "%DIR%/valid.xml", "A"}},
                    UsageCase{"SignerCaWithoutCertificate",
                              {"--verify", "--signer-ca", "%DIR%/valid.xml", "A"}}),
    [](const auto& param) { return std::string(param.param.name); });

}  // namespace
