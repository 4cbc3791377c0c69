#pragma once
// How upo-fetch reports a UPO's signature: the JSON value of `signature`, and a sentence for people.

#include <nlohmann/json.hpp>

#include <iosfwd>
#include <optional>
#include <string>
#include <string_view>

#include "app/upo_signature/signature_verdict.h"
#include "cli/signature_checker.h"

namespace cli {

struct FetchResult;

// The check's verdict on `upoBytes`; a check that could not run at all (the library did not start)
// is a verdict too, not valid, saying why.
app::SignatureVerdict CheckSignature(const VerifyModule& check, std::string_view upoBytes);

// `verdict` on the UPO received for `refId`: a valid one stays valid only when its signed receipt
// names `refId` as its NumerReferencyjny.
app::SignatureVerdict ForAskedNumber(app::SignatureVerdict verdict, std::string_view refId);

// {"valid": ..., "trusted": ..., "signer": ..., "error": ...}; null when there is no verdict (no
// UPO came).
nlohmann::ordered_json SignatureJson(const std::optional<app::SignatureVerdict>& verdict);

// "signature valid: SIGNER" when the signer leads to a trusted root, "signature matches its own
// certificate (signer not checked against a trusted root): SIGNER" when valid without one, or
// "signature NOT valid: WHY"; as the PDF prints it.
std::string SignatureSentence(const app::SignatureVerdict& verdict);
// The same for a line of text: the signer or the reason cut and its control characters escaped,
// so that it stays one line and passes no terminal escape sequence.
std::string SignatureLine(const app::SignatureVerdict& verdict);

// "upo-fetch: REFID: " and the line on `err`, when the result has a verdict.
void ReportSignature(const FetchResult& result, std::ostream& err);

}  // namespace cli
