#include "cli/fetch_archiving.h"

#include <chrono>
#include <ostream>

#include "app/core/form_lists.h"
#include "archive/core/archive.h"
#include "archive/core/recorder.h"
#include "cli/archive_module.h"
#include "cli/tool_name.h"
#include "gateway/base/shown_text.h"

namespace cli {
namespace {

constexpr std::string_view kOff = "off";

archive::AskRecord AskOf(const FetchResult& result, const FetchOptions& options,
                         std::string_view upoFileBytes) {
  archive::AskRecord ask;
  ask.refId = result.refId;
  ask.road = result.road == Road::Soap ? "soap" : "rio";
  ask.gateway = options.url ? *options.url : std::string(app::kGatewayItems[options.gatewayIndex].name);
  ask.language = options.languageText;
  ask.askedAt = std::chrono::system_clock::now();
  ask.status = result.status;
  ask.statusOpis = result.statusOpis;
  if (result.upoReceived) ask.upoFileBytes = upoFileBytes;
  ask.failure = result.error;
  ask.worthAskingAgain = result.retry.worthAskingAgain;
  ask.retryAfter = result.retry.retryAfter;
  if (result.signature) {
    ask.signature = archive::SignatureRecord{result.signature->valid, result.signature->signer,
                                             result.signature->error, !options.signerCaFile.empty()};
  }
  return ask;
}

}  // namespace

archive::ArchiveName FetchArchiveName(const FetchOptions& options, const archive::Environment& environment) {
  return archive::ChooseArchive(options.archive, kOff, environment);
}

FetchArchiving::FetchArchiving(const archive::ArchiveName& name, const FetchOptions& options,
                               std::ostream& err)
    : options_(options),
      err_(err),
      opened_(std::make_unique<archive::Archive>(
          OpenArchiveConnection(name, archive::OpenMode::CreateIfMissing))),
      recorder_(std::make_unique<archive::Recorder>(*opened_)) {}

FetchArchiving::FetchArchiving(archive::Archive& archive, const FetchOptions& options, std::ostream& err)
    : options_(options), err_(err), recorder_(std::make_unique<archive::Recorder>(archive)) {}

FetchArchiving::~FetchArchiving() = default;

void FetchArchiving::Record(FetchResult& result, std::string_view upoFileBytes) {
  result.archived = false;
  try {
    recorder_->Record(AskOf(result, options_, upoFileBytes));
    result.archived = true;
  } catch (const std::exception& error) {
    result.archiveError = error.what();
    err_ << kToolName << ": " << gate::EscapedControls(result.refId)
         << ": cannot record in the archive: " << gate::EscapedControls(error.what()) << '\n';
  }
}

}  // namespace cli
