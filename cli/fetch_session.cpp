#include "cli/fetch_session.h"

#include <iostream>
#include <span>
#include <utility>
#include <variant>

#include "app/core/error_display.h"
#include "app/core/rio_command.h"
#include "app/core/soap_command.h"
#include "app/upo_document/upo_receipt.h"
#include "cli/result_report.h"
#include "cli/signature_report.h"
#include "foundation/exception.h"
#include "gateway/base/shown_text.h"

namespace cli {
namespace {

constexpr std::string_view kUpoFileExtension = ".xml";

app::FormSettings SettingsFor(const FetchOptions& options, gate::StopRequest stopRequest) {
  app::FormSettings settings;
  settings.stopRequest = std::move(stopRequest);
  if (options.url) {
    settings.productionUrl = *options.url;
    settings.testUrl = *options.url;
  }
  settings.trustFile = options.caFile;
  return settings;
}

// The first reference number a receipt of the UPO names that is not `refId`; none when every one
// names it, or none names any.
std::optional<std::string> OtherReferenceNumber(std::string_view fileBytes, const std::string& refId) {
  for (std::string& number : app::ReceiptReferenceNumbers(fileBytes)) {
    if (number != refId) return std::move(number);
  }
  return std::nullopt;
}

}  // namespace

FetchSession::FetchSession(const FetchOptions& options, std::ostream* verboseLog,
                           gate::StopRequest stopRequest, ProxyNoticeFn proxyNotice)
    : options_(options),
      verboseLog_(verboseLog),
      proxyNotice_(std::move(proxyNotice)),
      form_(SettingsFor(options, std::move(stopRequest))),
      upoPlace_(options.out, options.outDir, kUpoFileExtension),
      pdfOutput_(options) {
  if (!proxyNotice_) {
    proxyNotice_ = [](const std::string&, const std::string& notice) { std::cerr << notice << std::endl; };
  }
  if (options.verify) signatureCheck_.emplace(options.signerCaFile);
}

FetchResult FetchSession::Fetch(const std::string& refId) {
  FetchResult result;
  result.refId = refId;
  result.road = options_.road;
  // The last UPO was saved, checked and printed when its result was made; letting it go before
  // the next answer is read keeps a batch at the memory of one UPO.
  form_.XMLDocument1().SetXML({});
  const app::UpoRequest request{refId, options_.gatewayIndex, options_.languageIndex, options_.languageText};
  app::NoProgress noProgress;
  const app::RequestOutcome outcome = options_.road == Road::Soap
                                          ? app::RequestUpoSoap(form_, request)
                                          : app::RequestUpoRio(form_, request, noProgress);
  ShowLog(refId, outcome);
  if (outcome.failure && outcome.failure->kind == app::RequestFailure::Kind::kRaised)
    result.error = outcome.failure->displayText;
  result.retry = outcome.retry;
  result.askAgain = outcome.askAgain;
  result.upoReceived = outcome.upo != nullptr;
  result.status = outcome.status;
  result.statusOpis = outcome.statusOpis;
  result.memo = app::MemoText(outcome);

  if (result.upoReceived && upoPlace_.Asked()) {
    const std::string target = upoPlace_.PathFor(refId);
    try {
      RefuseSavedEarlier(target);
      std::visit([&](const auto& where) { form_.XMLDocument1().SaveToFile(where); },
                 upoPlace_.TargetFor(refId));
      result.saved = target;
      savedThisRun_.emplace(target, refId);
    } catch (const std::exception& error) {
      result.saveError = error.what();
    }
  }
  const std::optional<std::string> pdfTarget = pdfOutput_.TargetFor(refId);
  // The bytes "Save UPO" writes: the ones checked, and the ones whose hash the printout shows. A
  // copy of a UPO's size, so made only for those; the receipt's number is read from the
  // document's own text otherwise.
  const bool fileBytesNeeded = result.upoReceived && (signatureCheck_ || pdfTarget);
  const std::string fileBytes = fileBytesNeeded ? form_.XMLDocument1().FileBytes() : std::string();
  if (result.upoReceived) {
    result.otherRefId = OtherReferenceNumber(
        fileBytesNeeded ? std::string_view(fileBytes) : form_.XMLDocument1().XML(), refId);
  }
  if (signatureCheck_) {
    result.signatureChecked = true;
    if (result.upoReceived)
      result.signature = ForAskedNumber(CheckSignature(*signatureCheck_, fileBytes), refId);
  }
  result.pdfAsked = pdfTarget.has_value();
  if (result.upoReceived && pdfTarget) {
    try {
      RefuseSavedEarlier(*pdfTarget);
      std::optional<std::string> signatureLine;
      if (result.signature) signatureLine = SignatureSentence(*result.signature);
      // The hash on the printout is that of the file "Save UPO" writes.
      result.pdfValuesCut = pdfOutput_.Write(fileBytes, signatureLine, refId);
      result.pdf = pdfTarget;
      savedThisRun_.emplace(*pdfTarget, refId);
    } catch (const std::exception& error) {
      result.pdfError = error.what();
    }
  }
  return result;
}

void FetchSession::ShowLog(const std::string& refId, const app::RequestOutcome& outcome) const {
  const std::span<const std::string> log(outcome.log);
  std::size_t noticeAt = log.size();
  const bool proxyNotMade =
      outcome.failure && outcome.failure->kind == app::RequestFailure::Kind::kProxyNotMade;
  if (proxyNotMade) noticeAt = outcome.failure->logLinesBefore;
  if (verboseLog_) EchoLogLines(log.first(noticeAt), *verboseLog_);
  if (proxyNotMade) proxyNotice_(refId, outcome.failure->text);
  if (verboseLog_) EchoLogLines(log.subspan(noticeAt), *verboseLog_);
}

void FetchSession::RefuseSavedEarlier(const std::string& target) const {
  if (auto earlier = savedThisRun_.find(target); earlier != savedThisRun_.end()) {
    throw base::Exception(target + " already holds the UPO of " + earlier->second +
                          ", saved earlier in this run");
  }
}

bool Succeeded(const FetchResult& result) {
  return result.upoReceived && !result.saveError && !result.pdfError &&
         !(result.signature && !result.signature->valid) && !result.archiveError;
}

void FetchSession::WriteUpo(std::ostream& out) { out << form_.XMLDocument1().FileBytes(); }

std::string FetchSession::UpoFileBytes() { return form_.XMLDocument1().FileBytes(); }

}  // namespace cli
