#include "app/upo_signature/upo_signature.h"

#include <xmlsec/xmldsig.h>
#include <xmlsec/xmltree.h>

#include <new>
#include <optional>
#include <string>
#include <vector>

#include "app/upo_document/upo_receipt.h"
#include "app/upo_signature/keyinfo_certificates.h"
#include "app/upo_signature/signature_fault.h"
#include "app/upo_signature/signature_texts.h"
#include "app/upo_signature/signed_receipt.h"
#include "app/upo_signature/signed_references.h"
#include "app/upo_signature/signer_trust.h"
#include "app/upo_signature/signing_time.h"
#include "app/upo_signature/xmlsec_library.h"
#include "foundation/xml/xml_walk.h"
#include "gateway/base/shown_text.h"
#include "gateway/base/text_format.h"
#include "gateway/xml/xml_parse.h"

namespace app {
namespace {

// Same-document references name their target by this attribute; a UPO has no schema to say so.
constexpr std::string_view kIdAttribute = "Id";

// A saved file is bytes in the encoding its declaration names; whitespace is signed content.
constexpr gate::xml::ParseOptions kSavedUpoParseOptions{.keepBlankText = true, .textIsUtf8 = false};

// References may point into the document itself, never at a file or the network.
constexpr auto kAllowedReferenceUris =
    static_cast<xmlSecTransformUriType>(xmlSecTransformUriTypeEmpty | xmlSecTransformUriTypeSameDocument);

void RegisterId(xmlDoc& document, xmlAttr& attribute) {
  base::xml::XmlCharPtr value(xmlNodeListGetString(&document, attribute.children, 1));
  if (!value) throw std::bad_alloc();
  // Two elements with one Id would let a reference be answered by a copy beside the signed one.
  if (xmlGetID(&document, value.get()) != nullptr) {
    throw SignatureFault(
        gate::FormatMessage(signature_texts::kDuplicateId, {gate::CutText(base::xml::Chars(value.get()))}));
  }
  if (xmlAddID(nullptr, &document, value.get(), &attribute) == nullptr) throw std::bad_alloc();
}

void VisitElement(xmlDoc& document, xmlNode& element, std::vector<xmlNode*>& signatures) {
  for (xmlAttr* attribute = element.properties; attribute != nullptr; attribute = attribute->next) {
    if (attribute->ns == nullptr && base::xml::Chars(attribute->name) == kIdAttribute) {
      RegisterId(document, *attribute);
    }
  }
  if (xmlSecCheckNodeName(&element, xmlSecNodeSignature, xmlSecDSigNs) != 0) signatures.push_back(&element);
}

// Every ds:Signature in document order, after every Id attribute has been registered as an ID.
std::vector<xmlNode*> RegisterIdsAndFindSignatures(xmlDoc& document) {
  std::vector<xmlNode*> signatures;
  xmlNode* root = xmlDocGetRootElement(&document);
  for (xmlNode* element = root; element != nullptr; element = base::xml::NextElement(*element, *root)) {
    VisitElement(document, *element, signatures);
  }
  return signatures;
}

// Why xmlsec found the signature not valid: the first reference that did not hold, or else the
// SignatureValue.
std::string InvalidityOf(xmlSecDSigCtx& context) {
  const xmlSecSize references = xmlSecPtrListGetSize(&context.signedInfoReferences);
  for (xmlSecSize i = 0; i < references; ++i) {
    const auto* reference =
        static_cast<const xmlSecDSigReferenceCtx*>(xmlSecPtrListGetItem(&context.signedInfoReferences, i));
    if (reference != nullptr && reference->status != xmlSecDSigStatusSucceeded) {
      return gate::FormatMessage(
          signature_texts::kDigestMismatch,
          {gate::CutText(reference->uri != nullptr ? base::xml::Chars(reference->uri) : "")});
    }
  }
  return std::string(signature_texts::kSignatureValueMismatch);
}

void VerifyWithKey(xmlNode& signature, const X509& signer) {
  const std::unique_lock held = xmlsec::HoldComplaints();
  xmlsec::DSigCtxPtr context(xmlSecDSigCtxCreate(nullptr));
  if (!context) throw std::bad_alloc();
  context->enabledReferenceUris = kAllowedReferenceUris;
  // What a UPO's receipt is covered by are the SignedInfo's references; a Manifest's would be
  // checked by nothing that reads the verdict.
  context->flags |= XMLSEC_DSIG_FLAGS_IGNORE_MANIFESTS;
  // Set beforehand, the key is the one xmlsec uses: it reads nothing else from the KeyInfo.
  context->signKey = xmlsec::KeyFrom(X509_get0_pubkey(&signer)).release();
  xmlsec::ForgetComplaints();
  if (xmlSecDSigCtxVerify(context.get(), &signature) < 0) {
    throw SignatureFault(
        gate::FormatMessage(signature_texts::kNotCheckable, {gate::CutText(xmlsec::FirstComplaint())}));
  }
  if (context->status != xmlSecDSigStatusSucceeded) throw SignatureFault(InvalidityOf(*context));
}

// One signature: its signer, and what its references cover once it holds.
struct CheckedSignature {
  std::optional<std::string> signer;
  std::optional<SignedReferences> references;  // none unless it holds
  std::optional<std::string> error;
};

CheckedSignature CheckOne(xmlNode& signature, const SignerTrust* trust) {
  CheckedSignature checked;
  try {
    const KeyInfoCertificates certificates = ReadKeyInfoCertificates(signature);
    checked.signer = SubjectName(*certificates.signer);
    // Read before xmlsec runs: a transform that is not allowed must never run.
    SignedReferences references(signature);
    VerifyWithKey(signature, *certificates.signer);
    if (trust != nullptr) trust->Check(certificates, SignedSigningTime(signature, references));
    checked.references = std::move(references);
  } catch (const SignatureFault& fault) {
    checked.error = fault.what();
  }
  return checked;
}

SignatureVerdict NotValid(std::optional<std::string> signer, std::string why) {
  SignatureVerdict verdict;
  verdict.signer = std::move(signer);
  verdict.error = std::move(why);
  return verdict;
}

// "signature 2 of 3: " when there are several, else nothing.
std::string WhichSignature(std::size_t index, std::size_t count) {
  if (count == 1) return {};
  return gate::FormatMessage(signature_texts::kWhichSignature,
                             {std::to_string(index + 1), std::to_string(count)});
}

// The verdict once every signature holds: valid only when one of them signs the one receipt.
SignatureVerdict ReceiptVerdict(const xmlDoc& document, const std::vector<CheckedSignature>& checked,
                                bool trusted) {
  std::vector<const SignedReferences*> references;
  for (const CheckedSignature& one : checked) references.push_back(&*one.references);
  try {
    const SignedReceipt signedReceipt = FindSignedReceipt(document, references);
    SignatureVerdict verdict;
    verdict.valid = true;
    verdict.trusted = trusted;
    verdict.signer = checked[signedReceipt.signature].signer;
    verdict.referenceNumber = ReferenceNumberOf(*signedReceipt.receipt);
    return verdict;
  } catch (const SignatureFault& fault) {
    return NotValid(checked.front().signer, fault.what());
  }
}

}  // namespace

UpoSignatureCheck::UpoSignatureCheck(const std::string& signerCaFile) {
  if (!signerCaFile.empty()) trust_ = std::make_unique<SignerTrust>(signerCaFile);
}

UpoSignatureCheck::~UpoSignatureCheck() = default;

SignatureVerdict UpoSignatureCheck::Check(std::string_view upoBytes) const {
  xmlsec::EnsureStarted();
  gate::xml::ParseFailure failure;
  base::xml::DocPtr document = gate::xml::TryParseDocument(upoBytes, kSavedUpoParseOptions, failure);
  if (!document) return NotValid(std::nullopt, std::string(signature_texts::kNotXml) + failure.reason);
  std::vector<xmlNode*> signatures;
  try {
    signatures = RegisterIdsAndFindSignatures(*document);
  } catch (const SignatureFault& fault) {
    return NotValid(std::nullopt, fault.what());
  }
  if (signatures.empty()) return NotValid(std::nullopt, std::string(signature_texts::kNoSignature));
  std::vector<CheckedSignature> checked;
  checked.reserve(signatures.size());
  for (std::size_t i = 0; i < signatures.size(); ++i) {
    const CheckedSignature& one = checked.emplace_back(CheckOne(*signatures[i], trust_.get()));
    if (one.error) return NotValid(one.signer, WhichSignature(i, signatures.size()) + *one.error);
  }
  return ReceiptVerdict(*document, checked, trust_ != nullptr);
}

}  // namespace app
