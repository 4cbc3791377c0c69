#pragma once
// UPOs signed at test time with xmlsec itself: the sample receipt in an enveloping signature
// (ecdsa-sha256 over the inclusive canonical form), the signing certificate in its KeyInfo.

#include <openssl/evp.h>
#include <openssl/x509.h>

#include <ctime>
#include <string>
#include <string_view>

#include "tests/support/certificate_factory.h"

namespace testgw {

// A root, the certificate that signs the test UPOs under it, a stranger under the same root, a
// signer whose certificate ran out (valid from 60 to 30 days ago) under the same root, and another
// root; made once per test process. The root is valid from a year ago to a year ahead.
struct UpoSigningPki {
  IssuedCertificate root;
  IssuedCertificate signer;
  IssuedCertificate stranger;
  IssuedCertificate expiredSigner;
  IssuedCertificate otherRoot;

  static const UpoSigningPki& Get();
  // A UPO signed by `signer`, showing its certificate.
  std::string SignedUpo() const;
};

// The signer's subject as the check reports it: letters outside ASCII in UTF-8.
inline constexpr std::string_view kUpoSignerSubject = "CN=Ministerstwo Finansów – podpis UPO,O=UPO test PKI";

// The sample UPO's signature with empty DigestValue and SignatureValue, ready to be signed, and
// `shownCertificate` in its KeyInfo. `objectId` names the signed object, `signatureId` the
// signature; `withDeclaration` false leaves out the XML declaration (for a signature inside another
// document).
std::string UpoSignatureTemplate(const X509& shownCertificate,
                                 std::string_view objectId = "Dokument-0a1b2c3d",
                                 std::string_view signatureId = "ID-5f2c9e1a", bool withDeclaration = true);

// The receipt at the root with an enveloped signature inside it, as a collective UPO comes: one
// Reference URI="" through the enveloped-signature transform and C14N.
std::string EnvelopedUpoTemplate(const X509& shownCertificate);

// The sample's enveloping signature with XAdES qualifying properties in a second ds:Object: their
// SignedProperties (Id "SignedProperties-1") hold `signingTime` as the SigningTime, covered by a
// second Reference when `referenced`.
std::string XadesUpoTemplate(const X509& shownCertificate, std::string_view signingTime, bool referenced);

// `when` as an xsd:dateTime in UTC ("2024-03-15T09:42:07Z").
std::string XsdDateTime(std::time_t when);

// Every ds:Signature of `templateXml`, wherever it sits, signed with `key` in document order; the
// document as libxml2 writes it.
std::string SignTemplate(const std::string& templateXml, EVP_PKEY& key);

// A UPO signed with `key`, showing `shownCertificate`: the sample shape of a real one.
std::string SignedUpo(EVP_PKEY& key, const X509& shownCertificate);

// The receipt alone, without any signature.
std::string UnsignedReceipt();

}  // namespace testgw
