#pragma once
// The printable receipts of a run: where each goes (--pdf, --pdf-dir), and the offline rendering
// of a saved UPO file (--pdf-from).

#include <iosfwd>
#include <optional>
#include <string>
#include <string_view>

#include "cli/fetch_options.h"
#include "cli/output_place.h"
#include "cli/pdf_renderer.h"

namespace cli {

class PdfOutput {
 public:
  explicit PdfOutput(const FetchOptions& options);

  // Where the PDF of `refId`'s UPO goes; nothing when no PDF was asked for.
  std::optional<std::string> TargetFor(const std::string& refId) const;
  // Writes the receipt of `refId`'s UPO file's bytes where TargetFor says, the signature's verdict
  // last when given, and returns how many values were too long to print whole; the renderer is
  // loaded the first time.
  std::size_t Write(std::string_view upoFileBytes, const std::optional<std::string>& signatureLine,
                    const std::string& refId);

 private:
  OutputPlace place_;
  std::optional<PdfModule> module_;
};

// --pdf-from FILE --pdf OUT: the receipt of the file's bytes exactly as read. Returns the exit
// code: 0 when written (values too long to print are said on `err`); 1 when the file cannot be
// read or rendered (the reason goes to `err`).
int RenderSavedUpo(const FetchOptions& options, std::ostream& err);

// "TOOL: SUBJECT: the PDF cuts N values too long to print ..." on `err`, when it did.
void ReportPdfCut(std::string_view tool, std::string_view subject, std::size_t valuesCut, std::ostream& err);

}  // namespace cli
