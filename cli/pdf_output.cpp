/*
 * Decides where a receipt's PDF goes and has the renderer write it there. PdfOutput keeps the
 * place made from the options and creates its PdfModule at the first Write, so a run that writes
 * no PDF does not load the renderer. RenderSavedUpo goes around that class: it reads one saved
 * file, renders it with a PdfModule of its own and turns an exception into an exit code.
 */
#include "cli/pdf_output.h"

#include <ostream>
#include <variant>

#include "cli/counted.h"
#include "cli/tool_name.h"
#include "foundation/file_bytes.h"

namespace cli {
namespace {

constexpr int kWritten = 0;
constexpr int kNotWritten = 1;
constexpr std::string_view kPdfExtension = ".pdf";

}  // namespace

PdfOutput::PdfOutput(const FetchOptions& options) : place_(options.pdf, options.pdfDir, kPdfExtension) {}

std::optional<std::string> PdfOutput::TargetFor(const std::string& refId) const {
  if (!place_.Asked()) return std::nullopt;
  return place_.PathFor(refId);
}

std::size_t PdfOutput::Write(std::string_view upoFileBytes, const std::optional<std::string>& signatureLine,
                             const std::string& refId) {
  // If loading throws, module_ stays empty, so the next Write tries again.
  if (!module_) module_.emplace();
  // The place gives a variant; its type picks the PdfModule::Write overload, for a path or for a
  // folder entry.
  return std::visit([&](const auto& target) { return module_->Write(upoFileBytes, signatureLine, target); },
                    place_.TargetFor(refId));
}

int RenderSavedUpo(const FetchOptions& options, std::ostream& err) {
  try {
    // Both pdfFrom and pdf must hold a value by now.
    const std::string bytes = base::ReadFileBytes(*options.pdfFrom);
    ReportPdfCut(kToolName, *options.pdfFrom, PdfModule().Write(bytes, std::nullopt, *options.pdf), err);
  } catch (const std::exception& failure) {
    err << kToolName << ": " << failure.what() << '\n';
    return kNotWritten;
  }
  return kWritten;
}

void ReportPdfCut(std::string_view tool, std::string_view subject, std::size_t valuesCut, std::ostream& err) {
  if (valuesCut == 0) return;
  err << tool << ": " << subject << ": the PDF cuts " << Counted(valuesCut, "value")
      << " too long to print (each cut says how many characters it leaves out)\n";
}

}  // namespace cli
