#pragma once
// The receipt a valid verdict speaks of: what is printed and read from a UPO must be what its
// signature covers, never a copy beside it.

#include <libxml/tree.h>

#include <cstddef>
#include <vector>

#include "app/upo_signature/signed_references.h"

namespace app {

struct SignedReceipt {
  const xmlNode* receipt = nullptr;
  std::size_t signature = 0;  // the first whose references cover it, by its place in `signatures`
};

// The document's one receipt (app::FindReceipts), which must be the root element or sit in a
// ds:Object of a ds:Signature that is the root element, and be covered by a reference of one of
// `signatures` (each one's checked references) other than one to XAdES SignedProperties. Raises
// SignatureFault saying which of these does not hold.
SignedReceipt FindSignedReceipt(const xmlDoc& document,
                                const std::vector<const SignedReferences*>& signatures);

}  // namespace app
