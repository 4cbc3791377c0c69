#include "cli/result_report.h"

#include <nlohmann/json.hpp>

#include <ostream>

#include "cli/signature_report.h"
#include "cli/tool_name.h"

namespace cli {
namespace {

nlohmann::json OptionalText(const std::optional<std::string>& text) {
  return text ? nlohmann::json(*text) : nlohmann::json(nullptr);
}

}  // namespace

std::string JsonLine(const FetchResult& result) {
  nlohmann::ordered_json line;
  line["refId"] = result.refId;
  line["road"] = result.road == Road::Soap ? "soap" : "rio";
  line["upoReceived"] = result.upoReceived;
  line["status"] = result.status;
  line["statusOpis"] = result.statusOpis;
  line["memo"] = result.memo;
  line["error"] = OptionalText(result.error);
  line["saved"] = OptionalText(result.saved);
  if (result.signatureChecked) line["signature"] = SignatureJson(result.signature);
  // Reference numbers come from the user and may hold bytes that are not UTF-8.
  return line.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

void ReportForPeople(const FetchResult& result, bool logAlreadyShown, std::ostream& out, std::ostream& err) {
  if (result.upoReceived) {
    out << result.refId << '\t' << result.status << '\t' << result.statusOpis;
    if (result.saved) out << '\t' << *result.saved;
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
}

void ReportSaveError(const FetchResult& result, std::ostream& err) {
  if (result.saveError) {
    err << kToolName << ": " << result.refId << ": cannot save the UPO: " << *result.saveError << '\n';
  }
}

}  // namespace cli
