#include "cli/signature_report.h"

#include <ostream>

#include "cli/fetch_session.h"
#include "cli/tool_name.h"

namespace cli {
namespace {

constexpr std::string_view kValid = "signature valid: ";
constexpr std::string_view kNotValid = "signature NOT valid: ";
constexpr std::string_view kNotCheckable = "cannot be checked: ";

nlohmann::ordered_json OptionalText(const std::optional<std::string>& text) {
  return text ? nlohmann::ordered_json(*text) : nlohmann::ordered_json(nullptr);
}

}  // namespace

app::SignatureVerdict CheckSignature(const VerifyModule& check, std::string_view upoBytes) {
  try {
    return check.Check(upoBytes);
  } catch (const std::exception& error) {
    app::SignatureVerdict verdict;
    verdict.error = std::string(kNotCheckable) + error.what();
    return verdict;
  }
}

nlohmann::ordered_json SignatureJson(const std::optional<app::SignatureVerdict>& verdict) {
  if (!verdict) return nullptr;
  nlohmann::ordered_json value;
  value["valid"] = verdict->valid;
  value["signer"] = OptionalText(verdict->signer);
  value["error"] = OptionalText(verdict->error);
  return value;
}

std::string SignatureSentence(const app::SignatureVerdict& verdict) {
  return verdict.valid ? std::string(kValid) + verdict.signer.value_or("")
                       : std::string(kNotValid) + verdict.error.value_or("");
}

void ReportSignature(const FetchResult& result, std::ostream& err) {
  if (result.signature) {
    err << kToolName << ": " << result.refId << ": " << SignatureSentence(*result.signature) << '\n';
  }
}

}  // namespace cli
