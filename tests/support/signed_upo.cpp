#include "tests/support/signed_upo.h"

#include <libxml/parser.h>
#include <xmlsec/xmldsig.h>
#include <xmlsec/xmltree.h>

#include <regex>
#include <stdexcept>
#include <vector>

#include "app/upo_signature/xmlsec_library.h"
#include "app/upo_signature/xmlsec_ptr.h"
#include "gateway/soap_https/openssl_ptr.h"
#include "gateway/xml/xml_ptr.h"
#include "tests/support/sample_upo.h"

namespace testgw {
namespace {

constexpr std::string_view kSampleObjectId = "Dokument-0a1b2c3d";
constexpr std::string_view kSampleSignatureId = "ID-5f2c9e1a-7b3d-4c8e-9a61-0d4e2b7f3c19";
constexpr std::string_view kDeclaration = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
// The test PKI makes P-256 keys.
constexpr std::string_view kSampleMethod = "http://www.w3.org/2001/04/xmldsig-more#rsa-sha256";
constexpr std::string_view kEcdsaMethod = "http://www.w3.org/2001/04/xmldsig-more#ecdsa-sha256";

void ReplaceAll(std::string& text, std::string_view from, std::string_view to) {
  for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size())) {
    text.replace(at, from.size(), to);
  }
}

std::string Base64Der(const X509& certificate) {
  unsigned char* der = nullptr;
  const int size = i2d_X509(&certificate, &der);
  gate::ossl::OpenSslMemoryPtr<unsigned char> owned(der);
  if (size <= 0) throw std::runtime_error("i2d_X509");
  std::string text(static_cast<std::size_t>(4 * ((size + 2) / 3)) + 1, '\0');
  const int written = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(text.data()), der, size);
  text.resize(static_cast<std::size_t>(written));
  return text;
}

}  // namespace

std::string UpoSignatureTemplate(const X509& shownCertificate, std::string_view objectId,
                                 std::string_view signatureId, bool withDeclaration) {
  std::string text = SampleUpo();
  text = std::regex_replace(text, std::regex("<ds:DigestValue>[^<]*</ds:DigestValue>"),
                            "<ds:DigestValue></ds:DigestValue>");
  text = std::regex_replace(text, std::regex("<ds:SignatureValue>[^<]*</ds:SignatureValue>"),
                            "<ds:SignatureValue></ds:SignatureValue>");
  text = std::regex_replace(text, std::regex("<ds:X509Certificate>[^<]*</ds:X509Certificate>"),
                            "<ds:X509Certificate>" + Base64Der(shownCertificate) + "</ds:X509Certificate>");
  ReplaceAll(text, kSampleMethod, kEcdsaMethod);
  ReplaceAll(text, kSampleObjectId, objectId);
  ReplaceAll(text, kSampleSignatureId, signatureId);
  if (!withDeclaration) text.erase(0, kDeclaration.size());
  return text;
}

std::string SignTemplate(const std::string& templateXml, EVP_PKEY& key) {
  app::xmlsec::EnsureStarted();
  gate::xml::DocPtr document(xmlReadMemory(templateXml.data(), static_cast<int>(templateXml.size()), nullptr,
                                           nullptr, XML_PARSE_NONET));
  if (!document) throw std::runtime_error("signature template is not XML");
  const xmlChar* ids[] = {gate::xml::XmlChars("Id"), nullptr};
  xmlSecAddIDs(document.get(), xmlDocGetRootElement(document.get()), ids);

  std::vector<xmlNode*> signatures;
  xmlNode* root = xmlDocGetRootElement(document.get());
  if (xmlSecCheckNodeName(root, xmlSecNodeSignature, xmlSecDSigNs) != 0) signatures.push_back(root);
  for (xmlNode* child = root->children; child != nullptr; child = child->next) {
    if (xmlSecCheckNodeName(child, xmlSecNodeSignature, xmlSecDSigNs) != 0) signatures.push_back(child);
  }
  for (xmlNode* signature : signatures) {
    app::xmlsec::DSigCtxPtr context(xmlSecDSigCtxCreate(nullptr));
    if (!context) throw std::runtime_error("xmlSecDSigCtxCreate");
    context->signKey = app::xmlsec::KeyFrom(&key).release();
    app::xmlsec::ForgetComplaints();
    if (xmlSecDSigCtxSign(context.get(), signature) < 0) {
      throw std::runtime_error("signing failed: " + app::xmlsec::FirstComplaint());
    }
  }
  xmlChar* dumped = nullptr;
  int size = 0;
  xmlDocDumpMemoryEnc(document.get(), &dumped, &size, "UTF-8");
  gate::xml::XmlCharPtr owned(dumped);
  if (!owned) throw std::runtime_error("xmlDocDumpMemory");
  return std::string(gate::xml::Chars(owned.get()), static_cast<std::size_t>(size));
}

std::string SignedUpo(EVP_PKEY& key, const X509& shownCertificate) {
  return SignTemplate(UpoSignatureTemplate(shownCertificate), key);
}

const UpoSigningPki& UpoSigningPki::Get() {
  static const UpoSigningPki pki = [] {
    UpoSigningPki made;
    made.root = Issue(WantedAuthority("Test UPO root"));
    made.signer = Issue(WantedServer("Ministerstwo Finansów – podpis UPO", ""), &made.root);
    made.stranger = Issue(WantedServer("Someone else", ""), &made.root);
    made.otherRoot = Issue(WantedAuthority("Other root"));
    return made;
  }();
  return pki;
}

std::string UpoSigningPki::SignedUpo() const { return testgw::SignedUpo(*signer.key, *signer.get()); }

std::string UnsignedReceipt() {
  const std::string sample = SampleUpo();
  const std::size_t start = sample.find("<pos:Potwierdzenie");
  const std::size_t end = sample.find("</pos:Potwierdzenie>");
  return std::string(kDeclaration) +
         sample.substr(start, end + std::string_view("</pos:Potwierdzenie>").size() - start) + "\n";
}

}  // namespace testgw
