/*
 * Turns one FetchResult into a JSON object or into text for people. On the JSON side small helpers
 * write each name and value straight to the stream, and WriteJsonLine places the commas. On the
 * text side a received UPO gives a line on out and a failure gives lines on err. ReportForPeople
 * calls ReportSaveError itself; after WriteJsonLine that call is left to the caller, as
 * ReportOtherReferenceNumber is in both cases.
 */
#include "cli/result_report.h"

#include <ostream>

#include "app/core/request_outcome.h"
#include "cli/json_text.h"
#include "cli/pdf_output.h"
#include "cli/signature_report.h"
#include "cli/tool_name.h"
#include "foundation/ascii.h"
#include "gateway/base/shown_text.h"

namespace cli {
namespace {

constexpr std::string_view kOtherReferenceNumber = "the UPO is for another reference number: ";

// jsonValue goes out unchanged, so it must already be JSON: a literal such as true, or a dumped
// value.
void WriteMember(std::string_view name, std::string_view jsonValue, std::ostream& out) {
  out << '"' << name << "\":" << jsonValue;
}

void WriteTextMember(std::string_view name, std::string_view text, std::ostream& out) {
  out << '"' << name << "\":";
  WriteJsonString(text, out);
}

// An absent text becomes null, which keeps it apart from an empty one.
void WriteOptionalTextMember(std::string_view name, const std::optional<std::string>& text,
                             std::ostream& out) {
  if (text) {
    WriteTextMember(name, *text, out);
  } else {
    WriteMember(name, "null", out);
  }
}

// Each line of `text` (split at CR LF, LF or a lone CR) on its own line of `err`, indented, with
// the control characters inside it escaped.
void WriteIndentedLines(std::string_view text, std::ostream& err) {
  std::size_t start = 0;
  // With <=, the empty piece after a final line break counts too: "a\n" gives the line "a" and
  // then an empty indented one.
  while (start <= text.size()) {
    std::size_t end = text.find_first_of(base::ascii::kLineBreaks, start);
    if (end == std::string_view::npos) end = text.size();
    err << "  " << gate::EscapedControls(text.substr(start, end - start)) << '\n';
    // In "a\r\nb" end stops at the CR, index 1, and moves on to the LF, so start becomes 3 and no
    // empty line comes between "a" and "b".
    if (end + 1 < text.size() && text[end] == '\r' && text[end + 1] == '\n') ++end;
    start = end + 1;
  }
}

}  // namespace

void EchoLogLines(std::span<const std::string> lines, std::ostream& out) {
  const std::string memo = app::MemoLines(lines);
  // Relies on memo ending in a line feed when it is not empty: without one, end would be npos and
  // end + 1 would wrap to 0, starting the loop over.
  for (std::size_t at = 0; at < memo.size();) {
    const std::size_t end = memo.find('\n', at);
    out << gate::EscapedControls(std::string_view(memo).substr(at, end - at)) << '\n';
    at = end + 1;
  }
  out << std::flush;
}

void WriteJsonLine(const FetchResult& result, std::ostream& out) {
  // Member by member into the stream: no copy of the memo, escaped or not, is made first.
  out << '{';
  WriteTextMember("refId", result.refId, out);
  out << ',';
  // Any road other than Soap is written as "rio", so a new road needs its own case here.
  WriteMember("road", result.road == Road::Soap ? "\"soap\"" : "\"rio\"", out);
  out << ',';
  WriteMember("upoReceived", result.upoReceived ? "true" : "false", out);
  out << ',';
  WriteTextMember("status", result.status, out);
  out << ',';
  WriteTextMember("statusOpis", result.statusOpis, out);
  out << ',';
  WriteTextMember("memo", result.memo, out);
  out << ',';
  WriteOptionalTextMember("error", result.error, out);
  out << ',';
  WriteOptionalTextMember("saved", result.saved, out);
  // Only the mismatch is told here; the other number itself is printed by
  // ReportOtherReferenceNumber.
  if (result.otherRefId) {
    out << ',';
    WriteMember("refIdMatches", "false", out);
  }
  // The key depends on signatureChecked, not on a verdict being there: a checked run without a
  // verdict writes null.
  if (result.signatureChecked) {
    out << ',';
    // The signer's name comes from a certificate and may hold bytes that are not UTF-8.
    WriteMember(
        "signature",
        SignatureJson(result.signature).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace), out);
  }
  // No key means that no PDF was asked for; null means that one was asked for but result.pdf is
  // empty.
  if (result.pdfAsked) {
    out << ',';
    WriteOptionalTextMember("pdf", result.pdf, out);
  }
  if (result.pdfValuesCut > 0) {
    out << ',';
    WriteMember("pdfTruncated", "true", out);
  }
  // Three states: an empty optional writes no key, otherwise the key says true or false.
  if (result.archived) {
    out << ',';
    WriteMember("archived", *result.archived ? "true" : "false", out);
  }
  out << '}';
}

void ReportForPeople(const FetchResult& result, bool logAlreadyShown, std::ostream& out, std::ostream& err) {
  if (result.upoReceived) {
    out << gate::EscapedControls(result.refId) << '\t' << gate::ShownText(result.status) << '\t'
        << gate::ShownText(result.statusOpis);
    // An absent path leaves no empty column: with a PDF but no saved file, the PDF's path is the
    // fourth column.
    if (result.saved) out << '\t' << gate::EscapedControls(*result.saved);
    if (result.pdf) out << '\t' << gate::EscapedControls(*result.pdf);
    out << '\n';
  } else {
    err << kToolName << ": " << gate::EscapedControls(result.refId) << ": no UPO received (status "
        << gate::ShownText(result.status) << ")";
    if (!result.retry.description.empty()) err << ": " << gate::ShownText(result.retry.description);
    err << '\n';
    // An error takes the place of the memo, which is shown only when the caller has not already
    // shown the log.
    if (result.error) {
      WriteIndentedLines(*result.error, err);
    } else if (!logAlreadyShown && !result.memo.empty()) {
      WriteIndentedLines(result.memo, err);
    }
  }
  ReportSaveError(result, err);
  ReportPdfCut(kToolName, result.refId, result.pdfValuesCut, err);
}

void ReportOtherReferenceNumber(const FetchResult& result, std::ostream& err) {
  if (result.otherRefId) {
    err << kToolName << ": " << gate::EscapedControls(result.refId) << ": " << kOtherReferenceNumber
        << gate::ShownText(*result.otherRefId) << '\n';
  }
}

void ReportSaveError(const FetchResult& result, std::ostream& err) {
  if (result.saveError) {
    err << kToolName << ": " << gate::EscapedControls(result.refId)
        << ": cannot save the UPO: " << gate::ShownText(*result.saveError) << '\n';
  }
  // Tested apart from saveError, since both can be set; each then gets its own line.
  if (result.pdfError) {
    err << kToolName << ": " << gate::EscapedControls(result.refId)
        << ": cannot write the PDF: " << gate::ShownText(*result.pdfError) << '\n';
  }
}

}  // namespace cli
