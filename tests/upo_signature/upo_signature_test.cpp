// The UPO signature check against UPOs signed at test time with xmlsec.

#include <gtest/gtest.h>

#include <ctime>
#include <fstream>
#include <functional>
#include <optional>
#include <string>

#include "app/upo_document/upo_document.h"
#include "app/upo_signature/upo_signature.h"
#include "gateway/base/errors.h"
#include "tests/support/sample_upo.h"
#include "tests/support/signed_upo.h"
#include "tests/support/temp_folder.h"

namespace app {
namespace {

using Pki = testgw::UpoSigningPki;
// The rows with the expired signer expect this subject too, so both certificates have to carry it.
const std::string kSignerSubject(testgw::kUpoSignerSubject);

// Changes the first occurrence. When `from` is missing, the result is a message that is not XML,
// so the row fails instead of quietly checking an unchanged UPO.
std::string Replaced(std::string text, const std::string& from, const std::string& to) {
  const std::size_t at = text.find(from);
  if (at == std::string::npos) return "(fixture: \"" + from + "\" not found)";
  return text.replace(at, from.size(), to);
}

// Expects line ends of a bare "\n"; an existing "\r\n" would become "\r\r\n". An XML parser reads
// CR LF as LF, which is why a UPO changed this way after signing can still match its digests.
std::string WithCrLf(const std::string& text) {
  std::string crLf;
  for (const char c : text) crLf += c == '\n' ? std::string("\r\n") : std::string(1, c);
  return crLf;
}

// Like `Replaced`, but from the end: in `TwoSignatures` the attachment follows the UPO's own
// receipt, so the last occurrence lies in the attachment.
std::string ReplacedLast(std::string text, const std::string& from, const std::string& to) {
  const std::size_t at = text.rfind(from);
  if (at == std::string::npos) return "(fixture: \"" + from + "\" not found)";
  return text.replace(at, from.size(), to);
}

// Two enveloping signatures: the UPO's, and inside an object it does not sign, another over an
// attachment that is no receipt.
std::string TwoSignatures() {
  // The two templates need different Ids, as an Id given twice makes the check fail before it
  // names a signer.
  const Pki& pki = Pki::Get();
  std::string attachment = testgw::UpoSignatureTemplate(*pki.signer.get(), "Dokument-2", "Podpis-2", false);
  // Renames the start and end tags alike, which keeps the attachment well-formed and leaves one
  // receipt from which the reference number can be read. The new name does not contain the old
  // one, so searching on from the same position ends.
  for (std::size_t at = attachment.find("pos:Potwierdzenie"); at != std::string::npos;
       at = attachment.find("pos:Potwierdzenie", at)) {
    attachment.replace(at, std::string_view("pos:Potwierdzenie").size(), "pos:Zalacznik");
  }
  std::string upo = testgw::UpoSignatureTemplate(*pki.signer.get(), "Dokument-1", "Podpis-1");
  // The last closing tag is the outer signature's, so the attachment lands after the signed
  // object. The renaming and this insertion come before signing, since a later change to the
  // attachment's content would break its digest.
  upo.insert(upo.rfind("</ds:Signature>"), "<ds:Object>" + attachment + "</ds:Object>\n");
  return testgw::SignTemplate(upo, *pki.signer.key);
}

// The sample signed by `signer`, with `object` added after its objects, where no reference names it.
std::string WithUnsignedObject(const testgw::IssuedCertificate& signer, const std::string& object) {
  std::string upo = testgw::UpoSignatureTemplate(*signer.get());
  // The object is present when the UPO is signed, yet stays unsigned: what counts is whether a
  // reference names it, not when it was added.
  upo.insert(upo.rfind("</ds:Signature>"), object);
  return testgw::SignTemplate(upo, *signer.key);
}

// A time within the expired signer's validity, and so within the root's.
std::string WhileTheExpiredSignerWasValid() {
  // Counted back from the present, 45 * 86400 = 3888000 seconds, so the expired signer's validity
  // must include that moment on whatever day the tests run.
  constexpr std::time_t kDaysAgo = 45;
  constexpr std::time_t kSecondsPerDay = 24 * 60 * 60;
  return testgw::XsdDateTime(std::time(nullptr) - kDaysAgo * kSecondsPerDay);
}

// `referenced` decides whether a reference of the signature covers the SignedProperties that hold
// the time. `signingTime` is passed on as text, so a row can also give one that is no dateTime.
std::string Xades(const testgw::IssuedCertificate& signer, const std::string& signingTime, bool referenced) {
  return testgw::SignTemplate(testgw::XadesUpoTemplate(*signer.get(), signingTime, referenced), *signer.key);
}

// Cuts from the opening tag through the closing one: with the tags at 10 and 50, 50 + 14 - 10 = 54
// characters go. The block must be there, as `erase` throws when the start was not found.
std::string WithoutX509Data(const std::string& upo) {
  const std::size_t start = upo.find("<ds:X509Data>");
  const std::string end = "</ds:X509Data>";
  return std::string(upo).erase(start, upo.find(end) + end.size() - start);
}

// Gives the bytes the program would write to a file after loading `received`, so that a row can
// show that loading and saving keep the signature valid.
std::string SavedAfterLoading(const std::string& received) {
  UpoDocument document;
  LoadUpo(document, received);
  return document.FileBytes();
}

struct VerdictCase {
  const char* name;
  // A function, so that the UPO is built and signed when its test runs and not when the table is
  // set up.
  std::function<std::string()> upo;
  // Empty means that no CA file is given: the signature is still checked, but the signer is not
  // reported as trusted.
  std::string signerCaFile;  // "root" or "other": the test PKI's, written at test time
  bool valid;
  // Also set on many failing rows, as the signer is named once the certificate has been read. It
  // is empty where the check stops earlier or finds no certificate.
  std::optional<std::string> signer;
  std::string errorStart;  // the error begins with it; empty when valid
};
void PrintTo(const VerdictCase& entry, std::ostream* out) { *out << entry.name; }

class UpoSignatureVerdict : public testing::TestWithParam<VerdictCase> {};

// Writes the CA file the row asks for, builds the row's UPO, checks it and compares the whole
// verdict with the row.
TEST_P(UpoSignatureVerdict, IsAsExpected) {
  const VerdictCase& row = GetParam();
  const Pki& pki = Pki::Get();
  testgw::TempFolder folder;
  std::string caFile;
  if (!row.signerCaFile.empty()) {
    caFile = folder / "signer-ca.pem";
    const X509* root = row.signerCaFile == "root" ? pki.root.get() : pki.otherRoot.get();
    // The temporary stream is closed at the end of this statement, so the file is complete before
    // the check reads it.
    std::ofstream(caFile) << testgw::Pem({root});
  }
  const SignatureVerdict verdict = UpoSignatureCheck(caFile).Check(row.upo());
  EXPECT_EQ(verdict.valid, row.valid) << verdict.error.value_or("(no error)");
  // A valid signature alone is not enough for trust: without a CA file `trusted` must be false.
  EXPECT_EQ(verdict.trusted, row.valid && !caFile.empty());
  EXPECT_EQ(verdict.signer, row.signer);
  if (row.valid) {
    // The message dereferences the error, which is fine because it is evaluated only when the
    // expectation fails, that is, when an error is present.
    EXPECT_FALSE(verdict.error.has_value()) << *verdict.error;
    // Every valid row signs the sample's receipt.
    EXPECT_EQ(verdict.referenceNumber, std::string(testgw::kSampleUpoReferenceNumber));
  } else {
    // Stops the test here, since the next line dereferences the error.
    ASSERT_TRUE(verdict.error.has_value());
    // Searching backwards from position 0 can match only at the start, so this tests for a prefix.
    // An empty `errorStart` would match any error; a failing row must therefore give one.
    EXPECT_EQ(verdict.error->rfind(row.errorStart, 0), 0u) << *verdict.error;
  }
}

// Expected when the signed object was changed but SignedInfo was not. The Id is the one the
// sample's object has by default.
const std::string kDigestOfObject = "the digest of Reference URI=\"#Dokument-0a1b2c3d\" does not match";
// Expected when the digests may still match but SignedInfo was altered or signed with another key.
const std::string kValueMismatch = "the SignatureValue does not match the signing certificate's key";
const std::string kExpired = "the signing certificate is not trusted: certificate has expired";

INSTANTIATE_TEST_SUITE_P(
    Upos, UpoSignatureVerdict,
    testing::Values(
        VerdictCase{"Valid", [] { return Pki::Get().SignedUpo(); }, "", true, kSignerSubject, ""},
        VerdictCase{"ValidAfterLoadAndSave", [] { return SavedAfterLoading(Pki::Get().SignedUpo()); }, "",
                    true, kSignerSubject, ""},
        VerdictCase{"ValidWithCrLfAfterLoadAndSave",
                    [] { return SavedAfterLoading(WithCrLf(Pki::Get().SignedUpo())); }, "", true,
                    kSignerSubject, ""},
        VerdictCase{"ReceiptChanged",
                    [] {
                      // One digit of the receipt is changed after signing. SignedInfo stays as it
                      // was, so the digest has to give the change away.
                      return Replaced(Pki::Get().SignedUpo(), "<pos:NumerReferencyjny>0f3a",
                                      "<pos:NumerReferencyjny>1f3a");
                    },
                    "", false, kSignerSubject, kDigestOfObject},
        VerdictCase{
            "SignedInfoChanged",
            [] { return Replaced(Pki::Get().SignedUpo(), "<ds:SignedInfo>", "<ds:SignedInfo Id=\"x\">"); },
            "", false, kSignerSubject, kValueMismatch},
        VerdictCase{"AnotherKey",
                    [] {
                      // The stranger's key signs while the signer's certificate is embedded, so
                      // the verdict names the signer but the value does not match that
                      // certificate's key.
                      const Pki& pki = Pki::Get();
                      return testgw::SignedUpo(*pki.stranger.key, *pki.signer.get());
                    },
                    "", false, kSignerSubject, kValueMismatch},
        VerdictCase{"NoSignature", [] { return testgw::UnsignedReceipt(); }, "", false, std::nullopt,
                    "no signature"},
        VerdictCase{"NotXml", [] { return std::string("<ds:Signature"); }, "", false, std::nullopt,
                    "not well-formed XML: "},
        VerdictCase{"IdGivenTwice",
                    [] {
                      // Added after signing, the second element makes it ambiguous which one the
                      // reference means.
                      return Replaced(Pki::Get().SignedUpo(), "</ds:Signature>",
                                      "<ds:Object Id=\"Dokument-0a1b2c3d\"/></ds:Signature>");
                    },
                    "", false, std::nullopt,
                    "the Id \"Dokument-0a1b2c3d\" is given to more than one element"},
        VerdictCase{"ReferenceOutsideTheDocument",
                    [] {
                      // This edit alters SignedInfo as well, but the expected error is about the
                      // URI: its type is refused before the signature value is compared.
                      return Replaced(Pki::Get().SignedUpo(), "URI=\"#Dokument-0a1b2c3d\"",
                                      "URI=\"http://127.0.0.1:9/upo.xml\"");
                    },
                    "", false, kSignerSubject,
                    "cannot be checked: invalid URI type (uri=http://127.0.0.1:9/upo.xml)"},
        VerdictCase{"NoCertificate", [] { return WithoutX509Data(Pki::Get().SignedUpo()); }, "", false,
                    std::nullopt, "no X509Certificate in KeyInfo"},
        VerdictCase{"TwoSignatures", [] { return TwoSignatures(); }, "", true, kSignerSubject, ""},
        VerdictCase{"TwoSignaturesTheSecondChanged",
                    [] {
                      // The first signature still holds, as it does not cover the attachment; one
                      // bad signature is enough to make the whole verdict invalid.
                      return ReplacedLast(TwoSignatures(), "<pos:NumerReferencyjny>0f3a",
                                          "<pos:NumerReferencyjny>1f3a");
                    },
                    "", false, kSignerSubject,
                    "signature 2 of 2: the digest of Reference URI=\"#Dokument-2\" does not match"},
        VerdictCase{"TrustedSigner", [] { return Pki::Get().SignedUpo(); }, "root", true, kSignerSubject, ""},
        VerdictCase{"SignerOfAnotherRoot", [] { return Pki::Get().SignedUpo(); }, "other", false,
                    kSignerSubject, "the signing certificate is not trusted: "},
        // The signing time counts only from the XAdES SignedProperties a reference of the signature
        // covers; any other is signed by nothing, and the check takes the present time instead.
        VerdictCase{"UnsignedTimeBeforeTheCertificateWasValidIsIgnored",
                    [] {
                      // If this time counted, the row would fail with "certificate is not yet
                      // valid".
                      return WithUnsignedObject(
                          Pki::Get().signer,
                          "<ds:Object><xades:SigningTime xmlns:xades=\"http://uri.etsi.org/"
                          "01903/v1.3.2#\">2001-01-01T00:00:00Z</xades:SigningTime>"
                          "</ds:Object>");
                    },
                    "root", true, kSignerSubject, ""},
        VerdictCase{"ExpiredSignerWithAnUnsignedTime",
                    [] {
                      // If this time counted, the expired certificate would pass, so the row shows
                      // that an unsigned time cannot rescue it.
                      return WithUnsignedObject(Pki::Get().expiredSigner,
                                                "<ds:Object><SigningTime>" + WhileTheExpiredSignerWasValid() +
                                                    "</SigningTime></ds:Object>");
                    },
                    "root", false, kSignerSubject, kExpired},
        VerdictCase{"ExpiredSignerWithSignedPropertiesNoReferenceCovers",
                    [] { return Xades(Pki::Get().expiredSigner, WhileTheExpiredSignerWasValid(), false); },
                    "root", false, kSignerSubject, kExpired},
        VerdictCase{"ExpiredSignerWithASignedTimeWhileItWasValid",
                    [] { return Xades(Pki::Get().expiredSigner, WhileTheExpiredSignerWasValid(), true); },
                    "root", true, kSignerSubject, ""},
        VerdictCase{"SignedTimeBeforeTheCertificateWasValid",
                    [] { return Xades(Pki::Get().signer, "2001-01-01T00:00:00Z", true); }, "root", false,
                    kSignerSubject, "the signing certificate is not trusted: certificate is not yet valid"},
        VerdictCase{"SignedTimeNotReadable", [] { return Xades(Pki::Get().signer, "yesterday", true); },
                    "root", false, kSignerSubject, "the SigningTime \"yesterday\" is not readable"}),
    [](const auto& param) { return std::string(param.param.name); });

}  // namespace
}  // namespace app
