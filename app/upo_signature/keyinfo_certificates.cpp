/*
 * Decodes the certificates in a signature's KeyInfo, picks the signer among them and writes a
 * certificate's subject as text. One unreadable certificate fails the whole read. The signer is
 * chosen by position and by who issued whom; whether its key fits the signature is not tested
 * here.
 */
#include "app/upo_signature/keyinfo_certificates.h"

#include <openssl/x509v3.h>
#include <xmlsec/base64.h>

#include <vector>

#include "app/upo_signature/dsig_names.h"
#include "app/upo_signature/signature_fault.h"
#include "app/upo_signature/signature_texts.h"
#include "foundation/xml/xml_ptr.h"

namespace app {
namespace {

base::ossl::X509Ptr DecodeCertificate(const xmlNode& element) {
  base::xml::XmlCharPtr text(xmlNodeGetContent(&element));
  if (!text) throw SignatureFault(std::string(signature_texts::kUnreadableCertificate));
  // Base64 never grows when decoded; whitespace inside is skipped.
  std::vector<xmlSecByte> der(static_cast<std::size_t>(xmlStrlen(text.get())) + 1);
  xmlSecSize written = 0;
  if (xmlSecBase64Decode_ex(text.get(), der.data(), static_cast<xmlSecSize>(der.size()), &written) < 0 ||
      written == 0) {
    throw SignatureFault(std::string(signature_texts::kUnreadableCertificate));
  }
  const long size = static_cast<long>(written);
  const unsigned char* cursor = der.data();
  base::ossl::X509Ptr certificate(d2i_X509(nullptr, &cursor, size));
  // d2i_X509 moves the cursor past what it parsed, so bytes left over after the certificate make
  // it unreadable too.
  if (!certificate || cursor != der.data() + size) {
    throw SignatureFault(std::string(signature_texts::kUnreadableCertificate));
  }
  return certificate;
}

// Compares names and key identifiers, without verifying a signature. The candidate itself is
// passed over, or a self-signed certificate would count as having issued another.
bool IssuedAnother(const X509* candidate, const std::vector<base::ossl::X509Ptr>& all) {
  for (const auto& other : all) {
    if (other.get() != candidate &&
        X509_check_issued(const_cast<X509*>(candidate), other.get()) == X509_V_OK) {
      return true;
    }
  }
  return false;
}

}  // namespace

KeyInfoCertificates ReadKeyInfoCertificates(const xmlNode& signature) {
  std::vector<base::ossl::X509Ptr> all;
  for (const xmlNode* keyInfo : DsigChildren(signature, "KeyInfo")) {
    for (const xmlNode* data : DsigChildren(*keyInfo, "X509Data")) {
      for (const xmlNode* element : DsigChildren(*data, "X509Certificate")) {
        all.push_back(DecodeCertificate(*element));
      }
    }
  }
  if (all.empty()) throw SignatureFault(std::string(signature_texts::kNoCertificate));
  // For [CA, leaf] the CA issued the leaf, so index 1 is the signer; for [leaf, CA] index 0 stays.
  // The last one is taken unasked when all before it issued another.
  std::size_t signer = 0;
  while (signer + 1 < all.size() && IssuedAnother(all[signer].get(), all)) ++signer;
  KeyInfoCertificates certificates;
  certificates.signer = std::move(all[signer]);
  for (auto& certificate : all) {
    // The signer's slot is null after the move, so it is left out here.
    if (certificate) certificates.others.push_back(std::move(certificate));
  }
  return certificates;
}

std::string SubjectName(const X509& certificate) {
  base::ossl::BioPtr out(BIO_new(BIO_s_mem()));
  // With this flag left on, "ł" would be written as \C5\82.
  constexpr unsigned long kUtf8Rfc2253 = XN_FLAG_RFC2253 & ~ASN1_STRFLGS_ESC_MSB;
  if (!out || X509_NAME_print_ex(out.get(), X509_get_subject_name(&certificate), 0, kUtf8Rfc2253) < 0) {
    return {};
  }
  char* text = nullptr;
  // The text belongs to the BIO, so it is copied before the BIO is freed.
  const long size = BIO_get_mem_data(out.get(), &text);
  return size > 0 ? std::string(text, static_cast<std::size_t>(size)) : std::string();
}

}  // namespace app
