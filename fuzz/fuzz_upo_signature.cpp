// The signature check on hostile bytes: it always comes to a verdict, which is valid or says why
// not, and it calls valid only a document whose one receipt it could name. Without a trusted root
// nothing is trusted.

#include <string>

#include "app/upo_document/upo_receipt.h"
#include "app/upo_signature/upo_signature.h"
#include "foundation/exception.h"
#include "fuzz/fuzz_support.h"
#include "gateway/xml/xml_parse.h"

namespace {

// As the check reads a saved file.
constexpr gate::xml::ParseOptions kFileParseOptions{.keepBlankText = true, .textIsUtf8 = false};

void CheckValidVerdict(std::string_view text, const app::SignatureVerdict& verdict) {
  gate::xml::ParseFailure failure;
  const base::xml::DocPtr document = gate::xml::TryParseDocument(text, kFileParseOptions, failure);
  if (!document) fuzz::BrokenPromise("a valid document is well-formed");
  const app::ReceiptSearch search = app::FindReceipts(*document);
  if (search.receipt == nullptr || search.moreThanOne)
    fuzz::BrokenPromise("a valid document holds one receipt");
  if (verdict.referenceNumber != app::ReferenceNumberOf(*search.receipt)) {
    fuzz::BrokenPromise("a valid verdict names the receipt's own number");
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const app::UpoSignatureCheck check;
  const std::string_view text = fuzz::AsText(data, size);
  app::SignatureVerdict verdict;
  try {
    verdict = check.Check(text);
  } catch (const base::Exception&) {
    return 0;  // the library did not start
  }
  if (verdict.valid == verdict.error.has_value()) fuzz::BrokenPromise("a verdict is valid or says why not");
  if (verdict.trusted) fuzz::BrokenPromise("without a trusted root nothing is trusted");
  if (verdict.valid) CheckValidVerdict(text, verdict);
  return 0;
}
