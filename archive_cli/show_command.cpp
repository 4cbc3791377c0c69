/*
 * Gets one archived UPO out, either as its stored bytes on `out` or as a PDF file. Both commands
 * first resolve the reference number, with the optional gateway and language, to exactly one UPO,
 * and stop with kExitNotAllDone when that fails.
 */
#include <ostream>

#include "archive/core/catalogue.h"
#include "archive_cli/archive_commands.h"
#include "archive_cli/archive_tool_name.h"
#include "cli/pdf_output.h"
#include "cli/pdf_renderer.h"
#include "gateway/base/shown_text.h"

namespace archivecli {
namespace {

// The one UPO the command names; none (said on `err`) when none or several match.
std::optional<archive::StoredUpo> ChosenUpo(archive::Archive& archive, const ArchiveCommand& command,
                                            std::ostream& err) {
  // Needs at least one reference number in the command; front() on an empty vector is undefined.
  // Further ones are ignored.
  const std::string& refId = command.refIds.front();
  std::vector<archive::StoredUpo> found =
      archive::Catalogue(archive).FindUpos(refId, command.gateway, command.language);
  if (found.empty()) {
    err << kToolName << ": " << gate::EscapedControls(refId) << ": no UPO archived"
        << (command.gateway || command.language ? " that matches" : "") << '\n';
    return std::nullopt;
  }
  // Several matches are never settled by picking one. Each candidate's gateway and language are
  // listed, with "-" for a missing language, so that the user can narrow the choice.
  if (found.size() > 1) {
    err << kToolName << ": " << gate::EscapedControls(refId) << ": " << found.size() << " UPOs match (";
    for (std::size_t i = 0; i < found.size(); ++i) {
      err << (i > 0 ? ", " : "") << gate::EscapedControls(found[i].gateway) << ' '
          << gate::EscapedControls(found[i].language.value_or("-"));
    }
    err << "); choose one with --gateway and --language\n";
    return std::nullopt;
  }
  return std::move(found.front());
}

}  // namespace

int ShowUpo(archive::Archive& archive, const ArchiveCommand& command, std::ostream& out, std::ostream& err) {
  const std::optional<archive::StoredUpo> upo = ChosenUpo(archive, command, err);
  if (!upo) return kExitNotAllDone;
  // The bytes go out exactly as stored, with no escaping and no added newline, so redirected
  // output equals the archived UPO.
  out << upo->bytes;
  return kExitDone;
}

int WriteUpoPdf(archive::Archive& archive, const ArchiveCommand& command, std::ostream& err) {
  const std::optional<archive::StoredUpo> upo = ChosenUpo(archive, command, err);
  if (!upo) return kExitNotAllDone;
  // Covers both obtaining the PDF module and writing the file, so a failure in either is reported
  // with the reference number it concerns.
  try {
    cli::ReportPdfCut(kToolName, gate::EscapedControls(command.refIds.front()),
                      cli::PdfModule().Write(upo->bytes, std::nullopt, command.out), err);
  } catch (const std::exception& error) {
    err << kToolName << ": " << gate::EscapedControls(command.refIds.front())
        << ": cannot write the PDF: " << gate::EscapedControls(error.what()) << '\n';
    return kExitNotAllDone;
  }
  return kExitDone;
}

}  // namespace archivecli
