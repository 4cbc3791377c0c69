#pragma once
// How upo-fetch reports a UPO's signature: the JSON value of `signature`, and a sentence for people.

#include <nlohmann/json.hpp>

#include <iosfwd>
#include <optional>
#include <string>
#include <string_view>

#include "app/upo_signature/signature_verdict.h"
#include "cli/verify_module.h"

namespace cli {

struct FetchResult;

// The check's verdict on `upoBytes`; a check that could not run at all (the library did not start)
// is a verdict too, not valid, saying why.
app::SignatureVerdict CheckSignature(const VerifyModule& check, std::string_view upoBytes);

// {"valid": ..., "signer": ..., "error": ...}; null when there is no verdict (no UPO came).
nlohmann::ordered_json SignatureJson(const std::optional<app::SignatureVerdict>& verdict);

// "signature valid: SIGNER" or "signature NOT valid: WHY".
std::string SignatureSentence(const app::SignatureVerdict& verdict);

// "upo-fetch: REFID: " and the sentence on `err`, when the result has a verdict.
void ReportSignature(const FetchResult& result, std::ostream& err);

}  // namespace cli
