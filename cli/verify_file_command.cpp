#include "cli/verify_file_command.h"

#include <optional>
#include <ostream>

#include "cli/fetch_run.h"
#include "cli/signature_checker.h"
#include "cli/signature_report.h"
#include "cli/tool_name.h"
#include "foundation/exception.h"
#include "foundation/file_bytes.h"
#include "gateway/base/shown_text.h"

namespace cli {
namespace {

constexpr std::string_view kUnreadable = "cannot read the file";

app::SignatureVerdict VerdictOnFile(const VerifyModule& check, const std::string& path) {
  std::string bytes;
  try {
    bytes = base::ReadFileBytes(path);
  } catch (const base::FileReadError& error) {
    // The reason stays, as --pdf-from keeps it; the report names the file already.
    app::SignatureVerdict verdict;
    verdict.error = std::string(kUnreadable) + ": " + error.Reason();
    return verdict;
  }
  return CheckSignature(check, bytes);
}

}  // namespace

int VerifyFiles(const std::vector<std::string>& files, const std::string& signerCaFile, bool json,
                std::ostream& out, std::ostream& err) {
  std::optional<VerifyModule> check;
  try {
    check.emplace(signerCaFile);
  } catch (const std::exception& error) {
    err << kToolName << ": " << error.what() << '\n';
    return kExitNotAllDone;
  }
  bool allValid = true;
  for (const std::string& file : files) {
    const app::SignatureVerdict verdict = VerdictOnFile(*check, file);
    allValid = allValid && verdict.valid;
    if (json) {
      nlohmann::ordered_json line;
      line["file"] = file;
      line["signature"] = SignatureJson(verdict);
      // File names are bytes, not necessarily UTF-8.
      out << line.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) << '\n';
    } else {
      // A file name may hold a line break or a tab too.
      out << gate::EscapedControls(file) << '\t' << SignatureLine(verdict) << '\n';
    }
  }
  return allValid ? kExitDone : kExitNotAllDone;
}

}  // namespace cli
