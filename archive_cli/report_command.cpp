/*
 * Prints the catalogue's counts of received, pending and failed filings per NIP and month, as CSV,
 * tab-separated text or one JSON object per line. An empty NIP is shown in each format's own way:
 * null in JSON, an empty field in CSV and "-" in text.
 */
#include <nlohmann/json.hpp>

#include <ostream>

#include "archive/core/catalogue.h"
#include "archive_cli/archive_commands.h"

namespace archivecli {
namespace {

// A NIP from a receipt is digits, but a hostile one could hold a separator or a quote.
std::string CsvField(const std::string& text) {
  // Text without a comma, quote or line break goes out unchanged. Otherwise it is wrapped in
  // quotes and inner quotes are doubled: a"b becomes "a""b".
  if (text.find_first_of(",\"\r\n") == std::string::npos) return text;
  std::string quoted = "\"";
  for (const char c : text) {
    if (c == '"') quoted += '"';
    quoted += c;
  }
  return quoted + "\"";
}

}  // namespace

int ReportByNipAndMonth(archive::Archive& archive, const ArchiveCommand& command, std::ostream& out) {
  const std::vector<archive::ReportRow> rows = archive::Catalogue(archive).ReportByNipAndMonth();
  // Headers are written before the loop, so a report without rows still has one; JSON has none.
  if (command.reportFormat == ReportFormat::Csv) out << "nip,month,received,pending,failed\n";
  if (command.reportFormat == ReportFormat::Text) out << "NIP\tMONTH\tRECEIVED\tPENDING\tFAILED\n";
  for (const archive::ReportRow& row : rows) {
    switch (command.reportFormat) {
      case ReportFormat::Json: {
        // The ordered type keeps the keys in the order written here; plain nlohmann::json would
        // sort them by name.
        nlohmann::ordered_json line{
            {"nip", row.nip.empty() ? nlohmann::ordered_json(nullptr) : nlohmann::ordered_json(row.nip)},
            {"month", row.month},
            {"received", row.received},
            {"pending", row.pending},
            {"failed", row.failed}};
        out << line.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) << '\n';
        break;
      }
      case ReportFormat::Csv:
        out << CsvField(row.nip) << ',' << row.month << ',' << row.received << ',' << row.pending << ','
            << row.failed << '\n';
        break;
      case ReportFormat::Text:
        out << (row.nip.empty() ? "-" : row.nip) << '\t' << row.month << '\t' << row.received << '\t'
            << row.pending << '\t' << row.failed << '\n';
        break;
    }
  }
  return kExitDone;
}

}  // namespace archivecli
