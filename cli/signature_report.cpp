/*
 * Gets the verdict on a UPO's signature and words it as JSON or as a sentence. CheckSignature
 * turns an exception into a verdict, and ForAskedNumber can turn a valid verdict into an invalid
 * one; both put the reason in error. For people, OpeningOf picks the first words and DetailOf the
 * signer or the reason, and SignatureSentence and SignatureLine join the two.
 */
#include "cli/signature_report.h"

#include <ostream>

#include "app/upo_signature/signature_texts.h"
#include "cli/fetch_session.h"
#include "cli/tool_name.h"
#include "gateway/base/shown_text.h"

namespace cli {
namespace {

constexpr std::string_view kValid = "signature valid: ";
// Without a trusted root, the signer is whoever made the certificate the document carries.
constexpr std::string_view kMatchesOwnCertificate =
    "signature matches its own certificate (signer not checked against a trusted root): ";
constexpr std::string_view kNotValid = "signature NOT valid: ";
constexpr std::string_view kNotCheckable = "cannot be checked: ";

nlohmann::ordered_json OptionalText(const std::optional<std::string>& text) {
  return text ? nlohmann::ordered_json(*text) : nlohmann::ordered_json(nullptr);
}

// valid is tested first, so trusted has no effect on a verdict that is not valid.
std::string_view OpeningOf(const app::SignatureVerdict& verdict) {
  if (!verdict.valid) return kNotValid;
  return verdict.trusted ? kValid : kMatchesOwnCertificate;
}

// The signer of a valid verdict, the reason of another.
std::string_view DetailOf(const app::SignatureVerdict& verdict) {
  // Bound to a member of verdict, not to a copy: the view returned below must not outlive the
  // verdict.
  const std::optional<std::string>& detail = verdict.valid ? verdict.signer : verdict.error;
  return detail ? std::string_view(*detail) : std::string_view();
}

}  // namespace

app::SignatureVerdict CheckSignature(const VerifyModule& check, std::string_view upoBytes) {
  try {
    return check.Check(upoBytes);
  } catch (const std::exception& error) {
    // Only error is set, as a new verdict starts out not valid. The sentence then reads "signature
    // NOT valid: cannot be checked: " and the reason.
    app::SignatureVerdict verdict;
    verdict.error = std::string(kNotCheckable) + error.what();
    return verdict;
  }
}

app::SignatureVerdict ForAskedNumber(app::SignatureVerdict verdict, std::string_view refId) {
  // A verdict already invalid keeps its own reason. An absent number equals no refId, not even an
  // empty one, so it goes on to the lines below.
  if (!verdict.valid || verdict.referenceNumber == refId) return verdict;
  verdict.error = std::string(verdict.referenceNumber ? app::signature_texts::kReceiptForAnotherNumber
                                                      : app::signature_texts::kReceiptWithoutNumber);
  // signer stays as it was and still appears in the JSON, while the sentence now gives the error.
  verdict.valid = false;
  verdict.trusted = false;
  return verdict;
}

nlohmann::ordered_json SignatureJson(const std::optional<app::SignatureVerdict>& verdict) {
  // Becomes the JSON value null, not an empty object.
  if (!verdict) return nullptr;
  nlohmann::ordered_json value;
  // ordered_json keeps the order of insertion, so these lines set the order of the keys.
  value["valid"] = verdict->valid;
  value["trusted"] = verdict->trusted;
  value["signer"] = OptionalText(verdict->signer);
  value["error"] = OptionalText(verdict->error);
  return value;
}

std::string SignatureSentence(const app::SignatureVerdict& verdict) {
  return std::string(OpeningOf(verdict)).append(DetailOf(verdict));
}

std::string SignatureLine(const app::SignatureVerdict& verdict) {
  return std::string(OpeningOf(verdict)).append(gate::ShownText(DetailOf(verdict)));
}

void ReportSignature(const FetchResult& result, std::ostream& err) {
  if (result.signature) {
    err << kToolName << ": " << gate::EscapedControls(result.refId) << ": "
        << SignatureLine(*result.signature) << '\n';
  }
}

}  // namespace cli
