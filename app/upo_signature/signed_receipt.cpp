#include "app/upo_signature/signed_receipt.h"

#include <string>
#include <string_view>

#include "app/upo_document/upo_receipt.h"
#include "app/upo_signature/dsig_names.h"
#include "app/upo_signature/signature_fault.h"
#include "app/upo_signature/signature_texts.h"

namespace app {
namespace {

constexpr std::string_view kObject = "Object";
constexpr std::string_view kSignature = "Signature";

bool IsRoot(const xmlNode* node) {
  return node != nullptr && node->parent != nullptr && node->parent->type == XML_DOCUMENT_NODE;
}

// The two shapes a UPO comes in: the receipt itself as the root, its enveloped signature inside;
// or an enveloping signature as the root, the receipt in one of its objects. Anywhere else an
// unsigned element around the receipt could change what it says.
bool InItsPlace(const xmlNode& receipt) {
  if (IsRoot(&receipt)) return true;
  const xmlNode* object = receipt.parent;
  return IsDsig(object, kObject) && IsDsig(object->parent, kSignature) && IsRoot(object->parent);
}

}  // namespace

SignedReceipt FindSignedReceipt(const xmlDoc& document,
                                const std::vector<const SignedReferences*>& signatures) {
  const ReceiptSearch search = FindReceipts(document);
  if (search.receipt == nullptr) throw SignatureFault(std::string(signature_texts::kNoReceipt));
  if (search.moreThanOne) throw SignatureFault(std::string(signature_texts::kMoreThanOneReceipt));
  if (!InItsPlace(*search.receipt)) throw SignatureFault(std::string(signature_texts::kReceiptMisplaced));
  for (std::size_t i = 0; i < signatures.size(); ++i) {
    if (signatures[i]->CoverContent(*search.receipt)) return SignedReceipt{search.receipt, i};
  }
  throw SignatureFault(std::string(signature_texts::kReceiptNotCovered));
}

}  // namespace app
