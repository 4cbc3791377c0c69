#include "cli/fetch_session.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <system_error>

#include "app/core/error_display.h"
#include "app/core/rio_command.h"
#include "app/core/soap_command.h"
#include "cli/safe_file_name.h"
#include "cli/signature_report.h"
#include "cli/transient_failure.h"
#include "gateway/base/errors.h"

namespace cli {
namespace {

constexpr std::string_view kUpoFileExtension = ".xml";

app::FormSettings SettingsFor(const FetchOptions& options) {
  app::FormSettings settings;
  if (options.url) {
    settings.productionUrl = *options.url;
    settings.testUrl = *options.url;
  }
  settings.trustFile = options.caFile;
  return settings;
}

}  // namespace

FetchSession::FetchSession(const FetchOptions& options, std::ostream* verboseLog)
    : options_(options), controls_(verboseLog), form_(controls_, SettingsFor(options)), pdfOutput_(options) {
  controls_.SetBramkaIndex(options.gatewayIndex);
  controls_.SetLanguage(options.languageIndex, options.languageText);
  if (options.verify) signatureCheck_.emplace(options.signerCaFile);
}

FetchResult FetchSession::Fetch(const std::string& refId) {
  FetchResult result;
  result.refId = refId;
  result.road = options_.road;
  // The last UPO was saved, checked and printed when its result was made; letting it go before
  // the next answer is read keeps a batch at the memory of one UPO.
  form_.XMLDocument1().SetXML({});
  controls_.SetIdxText(refId);
  try {
    if (options_.road == Road::Soap) {
      app::RequestUpoSoap(form_);
    } else {
      app::RequestUpoRio(form_);
    }
  } catch (...) {
    result.error = app::ErrorDisplayText(std::current_exception());
    result.transientFailure = IsTransientFailure(std::current_exception());
  }
  if (options_.road == Road::Rio) result.transientFailure = IsTransientFailure(form_.LastCallFailure());
  result.upoReceived = controls_.UpoReceived();
  result.status = controls_.StatusText();
  result.statusOpis = controls_.StatusOpisText();
  result.memo = controls_.TakeMemoText();

  std::optional<std::string> target;
  if (options_.out) {
    target = *options_.out;
  } else if (options_.outDir) {
    target = SafeFilePath(*options_.outDir, refId, kUpoFileExtension);
  }
  if (result.upoReceived && target) {
    try {
      PrepareTarget(*target, options_.outDir);
      form_.XMLDocument1().SaveToFile(*target);
      result.saved = target;
      savedThisRun_.emplace(*target, refId);
    } catch (const std::exception& error) {
      result.saveError = error.what();
    }
  }
  if (signatureCheck_) {
    result.signatureChecked = true;
    if (result.upoReceived)
      result.signature = CheckSignature(*signatureCheck_, form_.XMLDocument1().FileBytes());
  }
  const std::optional<std::string> pdfTarget = pdfOutput_.TargetFor(refId);
  result.pdfAsked = pdfTarget.has_value();
  if (result.upoReceived && pdfTarget) {
    try {
      PrepareTarget(*pdfTarget, options_.pdfDir);
      std::optional<std::string> signatureLine;
      if (result.signature) signatureLine = SignatureSentence(*result.signature);
      // The hash on the printout is that of the file "Save UPO" writes.
      result.pdfValuesCut = pdfOutput_.Write(form_.XMLDocument1().FileBytes(), signatureLine, *pdfTarget);
      result.pdf = pdfTarget;
      savedThisRun_.emplace(*pdfTarget, refId);
    } catch (const std::exception& error) {
      result.pdfError = error.what();
    }
  }
  return result;
}

void FetchSession::PrepareTarget(const std::string& target, const std::optional<std::string>& folder) {
  if (auto earlier = savedThisRun_.find(target); earlier != savedThisRun_.end()) {
    throw gate::Exception(target + " already holds the UPO of " + earlier->second +
                          ", saved earlier in this run");
  }
  if (folder) {
    std::error_code ec;
    std::filesystem::create_directories(*folder, ec);
    if (ec) throw gate::Exception(ec.message());
  }
}

bool Succeeded(const FetchResult& result) {
  return result.upoReceived && !result.saveError && !result.pdfError &&
         !(result.signature && !result.signature->valid);
}

void FetchSession::WriteUpo(std::ostream& out) { out << form_.XMLDocument1().FileBytes(); }

}  // namespace cli
