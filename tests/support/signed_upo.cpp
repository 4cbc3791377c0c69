/*
 * Makes signed UPOs in two steps. The template functions edit or assemble text whose DigestValue
 * and SignatureValue are empty; SignTemplate then parses that text, has xmlsec fill in the empty
 * values and writes the document out again. The templates take their receipt from SampleUpo and
 * find their places in it by literal text, so they depend on its exact wording and indentation.
 * UpoSigningPki supplies the keys and certificates, made on first use and then shared.
 */
#include "tests/support/signed_upo.h"

#include <libxml/parser.h>
#include <xmlsec/xmldsig.h>
#include <xmlsec/xmltree.h>

#include <regex>
#include <stdexcept>
#include <vector>

#include "app/upo_signature/xmlsec_library.h"
#include "app/upo_signature/xmlsec_ptr.h"
#include "foundation/openssl_ptr.h"
#include "foundation/xml/xml_ptr.h"
#include "foundation/xml/xml_walk.h"
#include "tests/support/sample_upo.h"

namespace testgw {
namespace {

// This id and the next must match the sample's text exactly: a replacement that finds nothing
// changes nothing and reports nothing.
constexpr std::string_view kSampleObjectId = "Dokument-0a1b2c3d";
constexpr std::string_view kSampleSignatureId = "ID-5f2c9e1a-7b3d-4c8e-9a61-0d4e2b7f3c19";
// Must equal the sample's first line with its line break, because UpoSignatureTemplate removes it
// by length alone.
constexpr std::string_view kDeclaration = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
// The test PKI makes P-256 keys.
constexpr std::string_view kSampleMethod = "http://www.w3.org/2001/04/xmldsig-more#rsa-sha256";
constexpr std::string_view kEcdsaMethod = "http://www.w3.org/2001/04/xmldsig-more#ecdsa-sha256";
constexpr std::string_view kDsigNamespace = "http://www.w3.org/2000/09/xmldsig#";
constexpr std::string_view kC14N = "http://www.w3.org/TR/2001/REC-xml-c14n-20010315";
constexpr std::string_view kExcC14N = "http://www.w3.org/2001/10/xml-exc-c14n#";
constexpr std::string_view kEnvelopedSignature = "http://www.w3.org/2000/09/xmldsig#enveloped-signature";
constexpr std::string_view kSha256 = "http://www.w3.org/2001/04/xmlenc#sha256";

// The search resumes after the inserted text, so a replacement that contains the searched text is
// not replaced again: "a" to "aa" turns "a" into "aa" and ends. `from` must not be empty, as an
// empty text is found at each position.
void ReplaceAll(std::string& text, std::string_view from, std::string_view to) {
  for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size())) {
    text.replace(at, from.size(), to);
  }
}

std::string Base64Der(const X509& certificate) {
  unsigned char* der = nullptr;
  const int size = i2d_X509(&certificate, &der);
  // With a null pointer passed in, i2d_X509 allocates the buffer itself; owning it before the
  // check frees it on each way out.
  base::ossl::OpenSslMemoryPtr<unsigned char> owned(der);
  if (size <= 0) throw std::runtime_error("i2d_X509");
  // Base64 turns each started group of three bytes into four characters, and EVP_EncodeBlock adds
  // a NUL. A size of 10 gives 4 * (12 / 3) + 1 = 17.
  std::string text(static_cast<std::size_t>(4 * ((size + 2) / 3)) + 1, '\0');
  const int written = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(text.data()), der, size);
  // Drops the NUL: the returned length does not count it.
  text.resize(static_cast<std::size_t>(written));
  return text;
}

}  // namespace

std::string UpoSignatureTemplate(const X509& shownCertificate, std::string_view objectId,
                                 std::string_view signatureId, bool withDeclaration) {
  std::string text = SampleUpo();
  // [^<]* also matches line breaks, so the values that the sample spreads over several lines are
  // emptied as well.
  text = std::regex_replace(text, std::regex("<ds:DigestValue>[^<]*</ds:DigestValue>"),
                            "<ds:DigestValue></ds:DigestValue>");
  text = std::regex_replace(text, std::regex("<ds:SignatureValue>[^<]*</ds:SignatureValue>"),
                            "<ds:SignatureValue></ds:SignatureValue>");
  // regex_replace gives "$" a meaning in the replacement text; the Base64 alphabet has none, so
  // the certificate goes in unchanged.
  text = std::regex_replace(text, std::regex("<ds:X509Certificate>[^<]*</ds:X509Certificate>"),
                            "<ds:X509Certificate>" + Base64Der(shownCertificate) + "</ds:X509Certificate>");
  ReplaceAll(text, kSampleMethod, kEcdsaMethod);
  // The id stands in the Reference URI and in the Id of the ds:Object; replacing both keeps the
  // reference pointing at the object.
  ReplaceAll(text, kSampleObjectId, objectId);
  ReplaceAll(text, kSampleSignatureId, signatureId);
  if (!withDeclaration) text.erase(0, kDeclaration.size());
  return text;
}

// Cuts the receipt before its closing tag, puts the signature there and closes it again. The empty
// URI refers to the whole document, so the enveloped-signature transform has to take the signature
// out before the digest; otherwise the digest would cover the element that holds it.
std::string EnvelopedUpoTemplate(const X509& shownCertificate) {
  const std::string receipt = UnsignedReceipt();
  const std::string close = "</pos:Potwierdzenie>";
  return receipt.substr(0, receipt.rfind(close)) + "  <ds:Signature xmlns:ds=\"" +
         std::string(kDsigNamespace) +
         "\">\n"
         "    <ds:SignedInfo>\n"
         "      <ds:CanonicalizationMethod Algorithm=\"" +
         std::string(kC14N) +
         "\"/>\n"
         "      <ds:SignatureMethod Algorithm=\"" +
         std::string(kEcdsaMethod) +
         "\"/>\n"
         "      <ds:Reference URI=\"\">\n"
         "        <ds:Transforms>\n"
         "          <ds:Transform Algorithm=\"" +
         std::string(kEnvelopedSignature) +
         "\"/>\n"
         "          <ds:Transform Algorithm=\"" +
         std::string(kC14N) +
         "\"/>\n"
         "        </ds:Transforms>\n"
         "        <ds:DigestMethod Algorithm=\"" +
         std::string(kSha256) +
         "\"/>\n"
         "        <ds:DigestValue></ds:DigestValue>\n"
         "      </ds:Reference>\n"
         "    </ds:SignedInfo>\n"
         "    <ds:SignatureValue></ds:SignatureValue>\n"
         "    <ds:KeyInfo><ds:X509Data><ds:X509Certificate>" +
         Base64Der(shownCertificate) +
         "</ds:X509Certificate></ds:X509Data></ds:KeyInfo>\n"
         "  </ds:Signature>\n" +
         close + "\n";
}

std::string XadesUpoTemplate(const X509& shownCertificate, std::string_view signingTime, bool referenced) {
  std::string text = UpoSignatureTemplate(shownCertificate);
  if (referenced) {
    const std::string reference =
        "    <ds:Reference URI=\"#SignedProperties-1\" Type=\"http://uri.etsi.org/01903#SignedProperties\">\n"
        "      <ds:Transforms><ds:Transform Algorithm=\"" +
        std::string(kExcC14N) +
        "\"/></ds:Transforms>\n"
        "      <ds:DigestMethod Algorithm=\"" +
        std::string(kSha256) +
        "\"/>\n"
        "      <ds:DigestValue></ds:DigestValue>\n"
        "    </ds:Reference>\n";
    // Lands behind the receipt's Reference, at the end of SignedInfo. The two leading spaces
    // belong to the searched text, so the insertion starts at the beginning of a line.
    text.insert(text.find("  </ds:SignedInfo>"), reference);
  }
  const std::string properties =
      "  <ds:Object><xades:QualifyingProperties xmlns:xades=\"http://uri.etsi.org/01903/v1.3.2#\" "
      "Target=\"#ID-5f2c9e1a\"><xades:SignedProperties Id=\"SignedProperties-1\">"
      "<xades:SignedSignatureProperties><xades:SigningTime>" +
      std::string(signingTime) +
      "</xades:SigningTime></xades:SignedSignatureProperties></xades:SignedProperties>"
      "</xades:QualifyingProperties></ds:Object>\n";
  // The last closing tag is that of the outer signature, so the new ds:Object follows the one with
  // the receipt. Without the second Reference no digest covers the signing time.
  text.insert(text.rfind("</ds:Signature>"), properties);
  return text;
}

std::string XsdDateTime(std::time_t when) {
  std::tm parts{};
  gmtime_r(&when, &parts);
  // Room for 20 characters and the NUL, which fits years of four digits.
  char text[sizeof "2024-03-15T09:42:07Z"];
  std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%SZ", &parts);
  return text;
}

// Throws when the text is not XML or a signature cannot be made. A template without a ds:Signature
// comes back unsigned, without an error.
std::string SignTemplate(const std::string& templateXml, EVP_PKEY& key) {
  app::xmlsec::EnsureStarted();
  base::xml::DocPtr document(xmlReadMemory(templateXml.data(), static_cast<int>(templateXml.size()), nullptr,
                                           nullptr, XML_PARSE_NONET));
  if (!document) throw std::runtime_error("signature template is not XML");
  const xmlChar* ids[] = {base::xml::XmlChars("Id"), nullptr};
  // Without a DTD libxml2 does not know that Id attributes are identifiers. They are registered
  // before signing so that references such as "#SignedProperties-1" can be resolved.
  xmlSecAddIDs(document.get(), xmlDocGetRootElement(document.get()), ids);

  // Collected before the first is signed, because signing writes into the tree that the walk
  // follows.
  std::vector<xmlNode*> signatures;
  xmlNode* root = xmlDocGetRootElement(document.get());
  for (xmlNode* element = root; element != nullptr; element = base::xml::NextElement(*element, *root)) {
    if (xmlSecCheckNodeName(element, xmlSecNodeSignature, xmlSecDSigNs) != 0) signatures.push_back(element);
  }
  for (xmlNode* signature : signatures) {
    app::xmlsec::DSigCtxPtr context(xmlSecDSigCtxCreate(nullptr));
    if (!context) throw std::runtime_error("xmlSecDSigCtxCreate");
    // The context owns its signKey and destroys it with itself, hence the release and a new key
    // for each signature.
    context->signKey = app::xmlsec::KeyFrom(&key).release();
    // Clears earlier messages so that the exception below reports this signature's failure.
    app::xmlsec::ForgetComplaints();
    if (xmlSecDSigCtxSign(context.get(), signature) < 0) {
      throw std::runtime_error("signing failed: " + app::xmlsec::FirstComplaint());
    }
  }
  xmlChar* dumped = nullptr;
  int size = 0;
  xmlDocDumpMemoryEnc(document.get(), &dumped, &size, "UTF-8");
  base::xml::XmlCharPtr owned(dumped);
  if (!owned) throw std::runtime_error("xmlDocDumpMemory");
  return std::string(base::xml::Chars(owned.get()), static_cast<std::size_t>(size));
}

// The key and the certificate are not compared, so a test can show a certificate that does not
// belong to the key.
std::string SignedUpo(EVP_PKEY& key, const X509& shownCertificate) {
  return SignTemplate(UpoSignatureTemplate(shownCertificate), key);
}

const UpoSigningPki& UpoSigningPki::Get() {
  // A local static is initialised once even when several threads arrive together. The root is
  // issued first because the certificates below it need it as issuer.
  static const UpoSigningPki pki = [] {
    UpoSigningPki made;
    made.root = Issue(WantedAuthority("Test UPO root", Validity{-365, 365}));
    made.signer = Issue(WantedServer("Ministerstwo Finansów – podpis UPO", ""), &made.root);
    made.stranger = Issue(WantedServer("Someone else", ""), &made.root);
    made.expiredSigner =
        Issue(WantedServer("Ministerstwo Finansów – podpis UPO", "", Validity{-60, -30}), &made.root);
    made.otherRoot = Issue(WantedAuthority("Other root"));
    return made;
  }();
  return pki;
}

// The qualifier is needed: inside the class the plain name finds this member, not the free
// function.
std::string UpoSigningPki::SignedUpo() const { return testgw::SignedUpo(*signer.key, *signer.get()); }

std::string UnsignedReceipt() {
  const std::string sample = SampleUpo();
  // The searched text stops before the attributes. The start tag declares the pos prefix itself,
  // so the cut-out element is complete as a root of its own.
  const std::size_t start = sample.find("<pos:Potwierdzenie");
  const std::size_t end = sample.find("</pos:Potwierdzenie>");
  // `end` is where the closing tag begins, so the tag's length is added to include it.
  return std::string(kDeclaration) +
         sample.substr(start, end + std::string_view("</pos:Potwierdzenie>").size() - start) + "\n";
}

}  // namespace testgw
