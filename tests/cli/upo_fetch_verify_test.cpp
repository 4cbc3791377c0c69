// upo-fetch --verify and --verify-file: the signature of UPOs signed at test time.

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "tests/cli/upo_fetch_fixture.h"
#include "tests/support/gateway_answers.h"
#include "tests/support/pdf_text.h"
#include "tests/support/sample_upo.h"
#include "tests/support/signed_upo.h"
#include "tests/support/wrapped_upo.h"

namespace {

using namespace upofetchtest;

using SigningPki = testgw::UpoSigningPki;
// The subject expected as signer in JSON lines, in lines for people and in printouts. It is
// expected for a changed receipt as well, since the signer is still named when the digest fails.
const std::string kSignerSubject(testgw::kUpoSignerSubject);
// The number the signed sample's receipt names, and the one it names once changed.
const std::string kNumber(testgw::kSampleUpoReferenceNumber);
// Must stay equal to kNumber with its first digit turned from 0 to 1, which is the edit
// ChangedReceipt makes. Tests ask for this number so that the digest is the only thing wrong; any
// other number would add the complaint about another reference number.
const std::string kChangedNumber = "1f3a9c5e7d2b4a6c8e1f0a2b3c4d5e6f";
// The verdict when no --signer-ca is given: the signature holds, but nobody vouches for the
// signer. It ends with a colon and a space so that the subject can be appended directly.
constexpr std::string_view kOwnCertificate =
    "signature matches its own certificate (signer not checked against a trusted root): ";

// Changes one digit of the signed text and leaves the signature as it was, so the stored digest no
// longer fits. If the sample stopped containing the searched text, find would return npos and
// replace would throw, so the tests cannot quietly go on with an unchanged receipt.
std::string ChangedReceipt() {
  std::string upo = SigningPki::Get().SignedUpo();
  const std::string from = "<pos:NumerReferencyjny>0f3a";
  return upo.replace(upo.find(from), from.size(), "<pos:NumerReferencyjny>1f3a");
}

// Counts newline characters, so a last line without one is not counted. The tests that use it
// therefore also require that each line is terminated.
std::size_t LineCount(const std::string& text) {
  return static_cast<std::size_t>(std::ranges::count(text, '\n'));
}

struct SignedCase {
  const char* name;
  const char* road;
  testgw::UpoCarrier carrier;
};
void PrintTo(const SignedCase& entry, std::ostream* out) { *out << entry.name; }

// Runs the same check for both roads and both carriers, four rows in all, since the way the UPO is
// unpacked on each road must leave the signed content fit for its digest.
class UpoFetchVerifyReceived : public UpoFetchTest, public testing::WithParamInterface<SignedCase> {};

// What was received verifies, and so does the file it was saved to, later and offline.
TEST_P(UpoFetchVerifyReceived, SignatureHoldsAndTheSavedFileVerifiesTheSame) {
  gateway.Enqueue(Reaction::Reply(testgw::RequestUpoHttpAnswer(SigningPki::Get().SignedUpo(), 200,
                                                               "Dokument przyjęty", GetParam().carrier)));
  const std::string saved = (dir / "upo.xml").string();
  auto run = Fetch({"--json", "--verify", "--road", GetParam().road, "--out", saved, kNumber});
  ASSERT_EQ(run.exitCode, 0) << run.err;
  const auto line = JsonLines(run.out).at(0);
  // When the receipt names the number that was asked for, the key is left out altogether and not
  // set to true.
  EXPECT_FALSE(line.contains("refIdMatches")) << line;
  const auto signature = line["signature"];
  EXPECT_EQ(signature["valid"], true) << signature;
  // Valid and not trusted go together here: without --signer-ca the signature is checked only
  // against its own certificate, and that is enough for exit code 0.
  EXPECT_EQ(signature["trusted"], false);
  EXPECT_EQ(signature["signer"], kSignerSubject);
  EXPECT_TRUE(signature["error"].is_null());

  // The second run gets only the saved file and no queued answer. Its line is the path as given, a
  // tab, the verdict and the signer.
  auto offline = testproc::Run(UPO_FETCH_PATH, {"--verify-file", saved});
  EXPECT_EQ(offline.exitCode, 0) << offline.err;
  EXPECT_EQ(offline.out, saved + "\t" + std::string(kOwnCertificate) + kSignerSubject + "\n");
}

INSTANTIATE_TEST_SUITE_P(RoadsAndCarriers, UpoFetchVerifyReceived,
                         testing::Values(SignedCase{"RioCdata", "rio", testgw::UpoCarrier::Cdata},
                                         SignedCase{"RioEscapedText", "rio", testgw::UpoCarrier::EscapedText},
                                         SignedCase{"SoapCdata", "soap", testgw::UpoCarrier::Cdata},
                                         SignedCase{"SoapEscapedText", "soap",
                                                    testgw::UpoCarrier::EscapedText}),
                         [](const auto& param) { return std::string(param.param.name); });

// Each run consumes one of the two queued answers. The JSON form and the form for people must give
// the same reason, and both exit 1.
TEST_F(UpoFetchTest, VerifyReportsAChangedReceiptAndFails) {
  gateway.Enqueue(Reaction::Reply(testgw::RequestUpoHttpAnswer(ChangedReceipt(), 200, "OK")));
  gateway.Enqueue(Reaction::Reply(testgw::RequestUpoHttpAnswer(ChangedReceipt(), 200, "OK")));
  auto json = Fetch({"--json", "--verify", kChangedNumber});
  EXPECT_EQ(json.exitCode, 1);
  const auto signature = JsonLines(json.out).at(0)["signature"];
  EXPECT_EQ(signature["valid"], false);
  EXPECT_EQ(signature["trusted"], false);
  EXPECT_EQ(signature["signer"], kSignerSubject);
  EXPECT_EQ(signature["error"], "the digest of Reference URI=\"#Dokument-0a1b2c3d\" does not match");

  auto forPeople = Fetch({"--verify", kChangedNumber});
  EXPECT_EQ(forPeople.exitCode, 1);
  EXPECT_FALSE(forPeople.out.empty());  // the UPO itself still goes to standard output
  // The comparison is exact, so this must be the only line. No remark about another number
  // appears, because the changed receipt does name kChangedNumber.
  EXPECT_EQ(forPeople.err,
            "upo-fetch: " + kChangedNumber +
                ": signature NOT valid: the digest of Reference URI=\"#Dokument-0a1b2c3d\" does "
                "not match\n");
}

// Tells apart two cases a reader of the JSON could confuse: null means a check was asked for but
// there was no UPO to check, and a missing key means that no check was asked for.
TEST_F(UpoFetchTest, SignatureKeyIsNullWithoutUpoAndAbsentWithoutVerify) {
  gateway.Enqueue(Reaction::Reply(testgw::RequestUpoHttpAnswer("", 301, "Dokument w trakcie przetwarzania")));
  gateway.Enqueue(Reaction::Reply(testgw::RequestUpoHttpAnswer(SigningPki::Get().SignedUpo(), 200, "OK")));
  auto pending = Fetch({"--json", "--verify", "REF-1"});
  EXPECT_EQ(pending.exitCode, 1);
  const auto line = JsonLines(pending.out).at(0);
  // This has to stop the test when the key is missing, because reading an absent key from a const
  // JSON object is undefined in this library.
  ASSERT_TRUE(line.contains("signature"));
  EXPECT_TRUE(line["signature"].is_null());
  auto plain = Fetch({"--json", "REF-1"});
  // The run succeeds although the receipt names kNumber and not REF-1. Without --verify a
  // different number does not change the exit code.
  EXPECT_EQ(plain.exitCode, 0);
  EXPECT_FALSE(JsonLines(plain.out).at(0).contains("signature"));
}

// The same file is checked against the root that issued the signer's certificate and against an
// unrelated one. Only the first gives the plain wording "signature valid"; the gateway is not
// involved.
TEST_F(UpoFetchTest, SignerCaDecidesWhetherTheSignerIsTrusted) {
  const SigningPki& pki = SigningPki::Get();
  std::ofstream(dir / "root.pem") << testgw::Pem({pki.root.get()});
  std::ofstream(dir / "other.pem") << testgw::Pem({pki.otherRoot.get()});
  std::ofstream(dir / "upo.xml") << pki.SignedUpo();
  const std::string upo = (dir / "upo.xml").string();

  auto trusted =
      testproc::Run(UPO_FETCH_PATH, {"--signer-ca", (dir / "root.pem").string(), "--verify-file", upo});
  EXPECT_EQ(trusted.exitCode, 0) << trusted.out << trusted.err;
  EXPECT_EQ(trusted.out, upo + "\tsignature valid: " + kSignerSubject + "\n");
  auto trustedJson = testproc::Run(
      UPO_FETCH_PATH, {"--json", "--signer-ca", (dir / "root.pem").string(), "--verify-file", upo});
  EXPECT_EQ(JsonLines(trustedJson.out).at(0)["signature"]["trusted"], true) << trustedJson.out;
  auto untrusted = testproc::Run(
      UPO_FETCH_PATH, {"--json", "--signer-ca", (dir / "other.pem").string(), "--verify-file", upo});
  EXPECT_EQ(untrusted.exitCode, 1);
  const auto line = JsonLines(untrusted.out).at(0);
  // With --signer-ca an unknown issuer makes the signature not valid, and the run exits 1. Without
  // the option the same file would be valid but not trusted.
  EXPECT_EQ(line["signature"]["valid"], false);
  EXPECT_EQ(line["signature"]["trusted"], false);
  // Only the start of the reason is compared; the detail after the colon is left open.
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
  // The child process inherits the working directory, so the files can be given by bare name. That
  // is needed for the one called --json: with a folder in front it would no longer look like an
  // option.
  const fs::path here = fs::current_path();
  fs::current_path(dir);
  auto run = testproc::Run(
      UPO_FETCH_PATH, {"--json", "--verify-file", "valid.xml", "./changed.xml", "unsigned.xml", "--json"});
  // Put back before the first check, because the working directory belongs to the whole test
  // process and a failing ASSERT would return with it still changed.
  fs::current_path(here);
  EXPECT_EQ(run.exitCode, 1) << run.err;
  const auto lines = JsonLines(run.out);
  ASSERT_EQ(lines.size(), 4u) << run.out;
  // The whole object is compared, so an additional or missing key fails too. The other lines are
  // checked only for the values that matter to them.
  EXPECT_EQ(lines[0],
            nlohmann::json::parse(
                R"({"file": "valid.xml", "signature": {"valid": true, "trusted": false, "signer": ")" +
                std::string(kSignerSubject) + R"(", "error": null}})"));
  EXPECT_EQ(lines[1]["file"], "./changed.xml");
  EXPECT_EQ(lines[1]["signature"]["valid"], false);
  EXPECT_EQ(lines[2]["signature"]["error"], "no signature");
  // The first --json on the command line was the option and the last one is a file. Four lines for
  // four files show that neither was taken for the other.
  EXPECT_EQ(lines[3]["file"], "--json");
  EXPECT_EQ(lines[3]["signature"]["valid"], true);
}

// The parameter is an index into WrappedUpos(); test body and name generator both look the row up
// with at(), which throws if the index is out of range.
class UpoFetchWrappedUpo : public UpoFetchTest, public testing::WithParamInterface<std::size_t> {};

// On both roads the verdict is the same, the printout beside it shows the signed receipt or is not
// made, and the saved file verifies the same way offline.
TEST_P(UpoFetchWrappedUpo, VerdictAndPrintoutAgreeOnBothRoads) {
  const testgw::WrappedUpo& row = testgw::WrappedUpos().at(GetParam());
  // Built once, so both roads receive the same bytes and any difference in verdict comes from the
  // road.
  const std::string upo = row.upo();
  std::vector<std::string> saved;
  for (const std::string road : {"rio", "soap"}) {
    SCOPED_TRACE(road);
    gateway.Enqueue(Reaction::Reply(testgw::RequestUpoHttpAnswer(upo, 200, "Dokument przyjęty")));
    saved.push_back((dir / (road + ".xml")).string());
    const std::string pdf = (dir / (road + ".pdf")).string();
    auto run = Fetch({"--json", "--verify", "--road", road, "--out", saved.back(), "--pdf", pdf, kNumber});
    EXPECT_EQ(run.exitCode, row.valid ? 0 : 1) << run.err;
    const auto signature = JsonLines(run.out).at(0)["signature"];
    EXPECT_EQ(signature["valid"], row.valid) << signature;
    if (!row.valid) {
      EXPECT_EQ(signature["error"].get<std::string>().rfind(row.errorStart, 0), 0u) << signature;
    }
    // Whether a printout is made is a separate expectation from whether the signature is valid, so
    // a row can set the two independently. The path differs for each road, so a PDF left by the
    // first cannot satisfy the second.
    EXPECT_EQ(fs::exists(pdf), row.printed);
  }
  auto offline = testproc::Run(UPO_FETCH_PATH, {"--verify-file", saved[0], saved[1]});
  EXPECT_EQ(offline.exitCode, row.valid ? 0 : 1);
  // For a valid row this is the full verdict with the signer; for the others it is only the start
  // of the reason. That is why the lines below are compared by their beginning.
  const std::string verdict = row.valid ? std::string(kOwnCertificate) + kSignerSubject
                                        : "signature NOT valid: " + std::string(row.errorStart);
  std::istringstream lines(offline.out);
  // Verdicts must come in the order in which the files were given. A missing line stops the test
  // and prints the whole output.
  for (const std::string& file : saved) {
    std::string line;
    ASSERT_TRUE(std::getline(lines, line)) << offline.out;
    EXPECT_EQ(line.rfind(file + "\t" + verdict, 0), 0u) << line;
  }
}

// Range leaves out its end value, so the indexes run from 0 to size minus 1 and a row added to
// WrappedUpos() is tested without any change here.
INSTANTIATE_TEST_SUITE_P(Shapes, UpoFetchWrappedUpo,
                         testing::Range<std::size_t>(0, testgw::WrappedUpos().size()), [](const auto& param) {
                           return std::string(testgw::WrappedUpos().at(param.param).name);
                         });

// One question put to the gateway, which answers with the same signed UPO whatever number is
// asked. The exit code must be the same with and without --json.
struct AskedNumberCase {
  const char* name;
  std::vector<std::string> options;
  std::string refId;
  int exitCode;
  std::string err;                            // without --json
  // An empty value means that the signature part of the JSON is not examined. It does not mean
  // there is none: the row TheNumberItNamesVerified leaves it empty although it passes --verify.
  std::optional<std::string> signatureError;  // with --verify
};
void PrintTo(const AskedNumberCase& entry, std::ostream* out) { *out << entry.name; }

class UpoFetchAskedNumber : public UpoFetchTest, public testing::WithParamInterface<AskedNumberCase> {};

// A UPO is proof for the number its receipt names: one for another number is saved as asked, said
// to be for that other number, and never a valid signature for the number asked.
TEST_P(UpoFetchAskedNumber, UpoForAnotherNumberIsToldAndIsNoValidProof) {
  const AskedNumberCase& row = GetParam();
  const std::string upo = SigningPki::Get().SignedUpo();
  gateway.Enqueue(Reaction::Reply(testgw::RequestUpoHttpAnswer(upo, 200, "OK")));
  gateway.Enqueue(Reaction::Reply(testgw::RequestUpoHttpAnswer(upo, 200, "OK")));
  std::vector<std::string> args = row.options;
  args.insert(args.end(), {"--out", (dir / "upo.xml").string(), row.refId});
  auto forPeople = Fetch(args);
  EXPECT_EQ(forPeople.exitCode, row.exitCode) << forPeople.out << forPeople.err;
  EXPECT_EQ(forPeople.err, row.err);
  // The file must hold the received bytes unchanged in every row, even where the receipt is for
  // another number and the run fails.
  EXPECT_EQ(ReadFile(dir / "upo.xml"), upo);

  // Goes in front so that the reference number stays last. This second run writes to the same
  // --out path as the first and must still end with the row's exit code.
  args.insert(args.begin(), "--json");
  auto json = Fetch(args);
  EXPECT_EQ(json.exitCode, row.exitCode) << json.out << json.err;
  const auto line = JsonLines(json.out).at(0);
  if (row.refId == kNumber) {
    EXPECT_FALSE(line.contains("refIdMatches")) << line;
  } else {
    // A mismatch is reported in the JSON whether or not --verify was given.
    EXPECT_EQ(line["refIdMatches"], false) << line;
  }
  if (row.signatureError) {
    EXPECT_EQ(line["signature"]["valid"], false);
    EXPECT_EQ(line["signature"]["trusted"], false);
    EXPECT_EQ(line["signature"]["signer"], kSignerSubject);
    EXPECT_EQ(line["signature"]["error"], *row.signatureError);
  }
}

// Ends with a newline because the row with --verify appends the signature line to it. That also
// fixes the order: the remark about the number comes first, then the verdict.
const std::string kForAnother =
    "upo-fetch: REF-1: the UPO is for another reference number: " + kNumber + "\n";

// The two rows asking for REF-1 show what --verify changes: the same receipt gives exit code 0
// without it and 1 with it, because a good signature on a receipt for another number is no proof
// for the number asked.
INSTANTIATE_TEST_SUITE_P(
    Asks, UpoFetchAskedNumber,
    testing::Values(
        AskedNumberCase{"TheNumberItNames", {}, kNumber, 0, "", std::nullopt},
        AskedNumberCase{"AnotherNumber", {}, "REF-1", 0, kForAnother, std::nullopt},
        AskedNumberCase{"TheNumberItNamesVerified",
                        {"--verify"},
                        kNumber,
                        0,
                        "upo-fetch: " + kNumber + ": " + std::string(kOwnCertificate) + kSignerSubject + "\n",
                        std::nullopt},
        AskedNumberCase{
            "AnotherNumberVerified",
            {"--verify"},
            "REF-1",
            1,
            kForAnother +
                "upo-fetch: REF-1: signature NOT valid: the receipt is for another reference number\n",
            "the receipt is for another reference number"}),
    [](const auto& param) { return std::string(param.param.name); });

// Text from a document, a certificate or a file name never makes a line of its own: a script that
// reads one line a file must not be told of a file that was never checked, and a terminal is sent
// no escape sequence.
TEST_F(UpoFetchTest, DocumentAndCertificateTextStaysOnItsLine) {
  const SigningPki& pki = SigningPki::Get();
  // An Id, given twice, with a line break, a tab and CSI (U+009B, ESC [ in one character: XML
  // cannot carry ESC itself), which the reason quotes.
  const std::string id =
      "x&#10;receipts/other.xml&#9;signature valid: CN=Ministerstwo&#10;\xC2\x9B"
      "2J";
  // Both objects go in just before the signature's closing tag and share one Id. The character
  // references in it are turned into a real line break and tab by the XML parser, so the text
  // becomes dangerous to a line-based reader only after parsing. In the literal above, "2J" stands
  // apart because a hex escape would otherwise swallow the 2 as a further digit.
  std::string twiceGivenId = pki.SignedUpo();
  twiceGivenId.insert(twiceGivenId.rfind("</ds:Signature>"),
                      "<ds:Object Id=\"" + id + "\"/><ds:Object Id=\"" + id + "\"/>");
  // The subject holds a line feed, then U+2028 and U+0085, two characters that some readers also
  // treat as line ends.
  const testgw::IssuedCertificate oddSigner =
      testgw::Issue(testgw::WantedServer("Podpis\nsignature valid: CN=x\xE2\x80\xA8\xC2\x85", ""), &pki.root);
  std::ofstream(dir / "id.xml") << twiceGivenId;
  std::ofstream(dir / "subject.xml") << testgw::SignedUpo(*oddSigner.key, *oddSigner.get());
  std::ofstream(dir / "two\nlines.xml") << pki.SignedUpo();

  const std::vector<std::string> files = {(dir / "id.xml").string(), (dir / "subject.xml").string(),
                                          (dir / "two\nlines.xml").string()};
  auto run = testproc::Run(UPO_FETCH_PATH, {"--verify-file", files[0], files[1], files[2]});
  EXPECT_EQ(run.exitCode, 1);
  // Three files must give exactly three lines, although each brings a line break of its own: in an
  // Id, in a certificate subject and in a file name.
  ASSERT_EQ(LineCount(run.out), files.size()) << run.out;
  EXPECT_NE(
      run.out.find("the Id \"x\\nreceipts/other.xml\\tsignature valid: CN=Ministerstwo\\n\\u009b2J\" is "
                   "given to more than one element\n"),
      std::string::npos)
      << run.out;
  EXPECT_NE(run.out.find("\\u2028\\u0085"), std::string::npos) << run.out;
  EXPECT_NE(run.out.find((dir / "two\\nlines.xml").string() + "\t"), std::string::npos) << run.out;
  // The escaped forms being present does not rule out the raw ones, so their UTF-8 bytes are
  // searched for separately.
  for (const std::string_view raw : {"\xC2\x9B", "\xE2\x80\xA8", "\xC2\x85"}) {
    EXPECT_EQ(run.out.find(raw), std::string::npos);
  }

  // The same document now comes through the gateway, where the verdict goes to standard error.
  // Asking for kNumber keeps the remark about another number away, so a single line is expected.
  gateway.Enqueue(Reaction::Reply(testgw::RequestUpoHttpAnswer(twiceGivenId, 200, "OK")));
  auto fetched = Fetch({"--verify", "--out", (dir / "fetched.xml").string(), kNumber});
  EXPECT_EQ(fetched.exitCode, 1);
  EXPECT_EQ(LineCount(fetched.err), 1u) << fetched.err;
  EXPECT_EQ(fetched.err.rfind("upo-fetch: " + kNumber + ": signature NOT valid: the Id \"x\\n", 0), 0u)
      << fetched.err;
}

// The printout's last line is the verdict as the line for people words it: without a trusted root
// it never says a bare "valid".
TEST_F(UpoFetchTest, PrintoutSaysWhatTheSignatureProves) {
  const SigningPki& pki = SigningPki::Get();
  std::ofstream(dir / "root.pem") << testgw::Pem({pki.root.get()});
  const std::string pdf = (dir / "upo.pdf").string();
  // Both rounds write to the same PDF path, so the second passes only if its printout replaces the
  // one from the first: the two verdicts are worded differently.
  for (const bool withRoot : {false, true}) {
    SCOPED_TRACE(withRoot ? "with --signer-ca" : "without --signer-ca");
    gateway.Enqueue(Reaction::Reply(testgw::RequestUpoHttpAnswer(pki.SignedUpo(), 200, "OK")));
    std::vector<std::string> args = {"--verify", "--pdf", pdf, kNumber};
    if (withRoot) args.insert(args.begin(), {"--signer-ca", (dir / "root.pem").string()});
    auto run = Fetch(args);
    ASSERT_EQ(run.exitCode, 0) << run.err;
    const std::string verdict =
        (withRoot ? std::string("signature valid: ") : std::string(kOwnCertificate)) + kSignerSubject;
    EXPECT_EQ(run.err, "upo-fetch: " + kNumber + ": " + verdict + "\n");
    std::string words;
    // The texts of all pages are joined with a space between them, so the verdict is found
    // whichever page it is on.
    for (const std::string& page : testgw::PdfPageTexts(pdf)) words += testgw::Words(page) + " ";
    EXPECT_NE(words.find("Podpis " + verdict), std::string::npos) << words;
  }
}

// Another test source has a struct of the same name with its own fields. Both are in unnamed
// namespaces and so stay separate types when linked into one program.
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
    // Replaces the first %DIR% in an argument; the 5 is the length of that token and has to change
    // along with it.
    if (auto at = arg.find("%DIR%"); at != std::string::npos) arg.replace(at, 5, dir.string());
    args.push_back(arg);
  }
  auto run = Fetch(args);
  EXPECT_EQ(run.exitCode, 2);
  EXPECT_NE(run.err.find("Usage: upo-fetch"), std::string::npos) << run.err;
  // Also covers the row that lists valid.xml before a missing file: no verdict may be printed for
  // the good file, so the whole list has to be checked before the first result is written.
  EXPECT_TRUE(run.out.empty()) << run.out;
  EXPECT_EQ(gateway.Connections(), 0);
}

// The limits are tested from just outside: 72.5h against a maximum wait of 72 hours and 6m against
// a maximum interval of five minutes. In VerifyFileWithReferenceNumber the number stands first,
// since anything after --verify-file is taken as a file. The --signer-ca rows name a file that
// exists but is a UPO and not a PEM certificate.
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
