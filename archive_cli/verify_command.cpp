/*
 * Checks the archive at three levels: the database itself, each UPO's bytes against the stored
 * SHA-256, and each UPO's signature. Problems go to `err` as they are found and add to one failure
 * count, which decides the closing line and the exit code. Signature verdicts are gathered during
 * the walk and stored afterwards.
 */
#include <optional>
#include <ostream>

#include "app/upo_digest/sha256_hex.h"
#include "archive/core/catalogue.h"
#include "archive/core/upkeep.h"
#include "archive_cli/archive_commands.h"
#include "archive_cli/archive_tool_name.h"
#include "cli/counted.h"
#include "cli/signature_checker.h"
#include "cli/signature_report.h"
#include "gateway/base/shown_text.h"

namespace archivecli {

int VerifyArchive(archive::Archive& archive, const ArchiveCommand& command, std::ostream& out,
                  std::ostream& err) {
  // Optional so that construction can happen inside the try block while the checker outlives it.
  // If it cannot be built, the command stops before checking anything.
  std::optional<cli::VerifyModule> check;
  try {
    check.emplace(command.signerCaFile);
  } catch (const std::exception& error) {
    err << kToolName << ": " << gate::EscapedControls(error.what()) << '\n';
    return kExitNotAllDone;
  }
  archive::Upkeep upkeep(archive);
  std::size_t failures = 0;
  for (const std::string& problem : upkeep.IntegrityProblems()) {
    err << kToolName << ": " << gate::EscapedControls(archive.Name())
        << ": the database check finds: " << gate::EscapedControls(problem) << '\n';
    ++failures;
  }
  std::size_t checked = 0;
  std::vector<std::pair<std::string, archive::SignatureRecord>> verdicts;
  archive::Catalogue(archive).EachUpo(command.refIds, [&](const archive::StoredUpo& upo) {
    ++checked;
    if (app::Sha256Hex(upo.bytes) != upo.sha256) {
      err << kToolName << ": " << gate::EscapedControls(upo.refId) << " ("
          << gate::EscapedControls(upo.gateway) << "): the stored UPO " << upo.sha256
          << " no longer matches its SHA-256: it is corrupted\n";
      ++failures;
      // Altered bytes get no signature check and no new verdict, so the signature record is left
      // as it was and the UPO counts as one failure, not two.
      return;
    }
    const app::SignatureVerdict verdict = cli::CheckSignature(*check, upo.bytes);
    if (!verdict.valid) {
      err << kToolName << ": " << gate::EscapedControls(upo.refId) << " ("
          << gate::EscapedControls(upo.gateway) << "): " << cli::SignatureLine(verdict) << '\n';
      ++failures;
    }
    // Invalid signatures are recorded too. The last field notes whether the command named a signer
    // CA file for this check.
    verdicts.emplace_back(upo.sha256, archive::SignatureRecord{verdict.valid, verdict.signer, verdict.error,
                                                               !command.signerCaFile.empty()});
  });
  // Runs only after EachUpo has returned, so no record is updated while the walk is still reading.
  for (const auto& [sha256, verdict] : verdicts) upkeep.SetSignature(sha256, verdict);
  // A requested number without a UPO never reaches the callback above, so it is looked up here,
  // under any gateway and language. Otherwise a mistyped number would end as "all sound".
  for (const std::string& refId : command.refIds) {
    if (archive::Catalogue(archive).FindUpos(refId, {}, {}).empty()) {
      err << kToolName << ": " << gate::EscapedControls(refId) << ": no UPO archived\n";
      ++failures;
    }
  }
  out << "checked " << cli::Counted(checked, "UPO") << ": "
      << (failures == 0 ? "all sound" : cli::Counted(failures, "failure")) << '\n';
  return failures == 0 ? kExitDone : kExitNotAllDone;
}

}  // namespace archivecli
