#pragma once
// Signed UPOs in the shapes a signature wrapping attack gives them: an unsigned copy of the receipt
// beside the signed one, the signed one moved under an element nobody signed, transforms that
// choose what is signed. Each with what the signature check and the PDF renderer must make of it.

#include <string>
#include <string_view>
#include <vector>

namespace testgw {

// The NumerReferencyjny of every forged receipt.
inline constexpr std::string_view kForgedReferenceNumber = "FALSZYWY-NUMER";

struct WrappedUpo {
  const char* name;
  std::string (*upo)();  // makes it, signed by UpoSigningPki's signer and showing its certificate
  bool valid;
  std::string_view errorStart;  // the verdict's reason begins with it; empty when valid
  // The renderer prints the signed receipt (it holds the sample's number); otherwise it refuses
  // the document, there being more than one receipt.
  bool printed;
};

// The table; the documents are made only when asked for.
const std::vector<WrappedUpo>& WrappedUpos();

}  // namespace testgw
