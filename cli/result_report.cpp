#include "cli/result_report.h"

#include <ostream>

#include "cli/json_text.h"
#include "cli/pdf_output.h"
#include "cli/signature_report.h"
#include "cli/tool_name.h"

namespace cli {
namespace {

void WriteMember(std::string_view name, std::string_view jsonValue, std::ostream& out) {
  out << '"' << name << "\":" << jsonValue;
}

void WriteTextMember(std::string_view name, std::string_view text, std::ostream& out) {
  out << '"' << name << "\":";
  WriteJsonString(text, out);
}

void WriteOptionalTextMember(std::string_view name, const std::optional<std::string>& text,
                             std::ostream& out) {
  if (text) {
    WriteTextMember(name, *text, out);
  } else {
    WriteMember(name, "null", out);
  }
}

}  // namespace

void WriteJsonLine(const FetchResult& result, std::ostream& out) {
  // Member by member into the stream: no copy of the memo, escaped or not, is made first.
  out << '{';
  WriteTextMember("refId", result.refId, out);
  out << ',';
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
  if (result.signatureChecked) {
    out << ',';
    // The signer's name comes from a certificate and may hold bytes that are not UTF-8.
    WriteMember(
        "signature",
        SignatureJson(result.signature).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace), out);
  }
  if (result.pdfAsked) {
    out << ',';
    WriteOptionalTextMember("pdf", result.pdf, out);
  }
  if (result.pdfValuesCut > 0) {
    out << ',';
    WriteMember("pdfTruncated", "true", out);
  }
  out << '}';
}

void ReportForPeople(const FetchResult& result, bool logAlreadyShown, std::ostream& out, std::ostream& err) {
  if (result.upoReceived) {
    out << result.refId << '\t' << result.status << '\t' << result.statusOpis;
    if (result.saved) out << '\t' << *result.saved;
    if (result.pdf) out << '\t' << *result.pdf;
    out << '\n';
  } else {
    err << kToolName << ": " << result.refId << ": no UPO received (status " << result.status << ")\n";
    if (result.error) {
      err << "  " << *result.error << '\n';
    } else if (!logAlreadyShown && !result.memo.empty()) {
      std::size_t start = 0;
      while (start <= result.memo.size()) {
        std::size_t end = result.memo.find('\n', start);
        if (end == std::string::npos) end = result.memo.size();
        err << "  " << result.memo.substr(start, end - start) << '\n';
        start = end + 1;
      }
    }
  }
  ReportSaveError(result, err);
  ReportPdfCut(result.refId, result.pdfValuesCut, err);
}

void ReportSaveError(const FetchResult& result, std::ostream& err) {
  if (result.saveError) {
    err << kToolName << ": " << result.refId << ": cannot save the UPO: " << *result.saveError << '\n';
  }
  if (result.pdfError) {
    err << kToolName << ": " << result.refId << ": cannot write the PDF: " << *result.pdfError << '\n';
  }
}

}  // namespace cli
