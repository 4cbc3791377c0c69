#include "cli/pdf_output.h"

#include <ostream>

#include "cli/safe_file_name.h"
#include "cli/saved_file_bytes.h"
#include "cli/tool_name.h"

namespace cli {
namespace {

constexpr int kWritten = 0;
constexpr int kNotWritten = 1;
constexpr std::string_view kPdfExtension = ".pdf";

}  // namespace

std::optional<std::string> PdfOutput::TargetFor(const std::string& refId) const {
  if (options_.pdf) return *options_.pdf;
  if (options_.pdfDir) return SafeFilePath(*options_.pdfDir, refId, kPdfExtension);
  return std::nullopt;
}

void PdfOutput::Write(std::string_view upoFileBytes, const std::optional<std::string>& signatureLine,
                      const std::string& target) {
  if (!module_) module_.emplace();
  module_->Write(upoFileBytes, signatureLine, target);
}

int RenderSavedUpo(const FetchOptions& options, std::ostream& err) {
  try {
    const std::string bytes = ReadSavedFileBytes(*options.pdfFrom);
    PdfModule().Write(bytes, std::nullopt, *options.pdf);
  } catch (const std::exception& failure) {
    err << kToolName << ": " << failure.what() << '\n';
    return kNotWritten;
  }
  return kWritten;
}

}  // namespace cli
