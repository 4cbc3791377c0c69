/*
 * Prints the filings that pass the command's filter, one line each, as JSON or as tab-separated
 * text. The catalogue hands over each filing through a callback, which picks the format, so no
 * list is built here.
 */
#include <ostream>

#include "archive/core/archive_time.h"
#include "archive/core/catalogue.h"
#include "archive_cli/archive_commands.h"
#include "archive_cli/filing_json.h"
#include "gateway/base/shown_text.h"

namespace archivecli {
namespace {

constexpr std::string_view kNone = "-";

// "REFID<TAB>GATEWAY<TAB>STATUS<TAB>ASKED<TAB>GATEWAY STATUS<TAB>DESCRIPTION<TAB>NIP,NIP..."
void WriteForPeople(const archive::FilingSummary& filing, std::ostream& out) {
  out << gate::EscapedControls(filing.refId) << '\t' << gate::EscapedControls(filing.gateway) << '\t'
      << archive::StatusWord(filing.status) << '\t'
      << (filing.askedAt ? archive::IsoUtc(*filing.askedAt) : std::string(kNone)) << '\t'
      << gate::ShownText(filing.gatewayStatus.value_or(std::string(kNone))) << '\t'
      << gate::ShownText(filing.statusOpis.value_or(std::string(kNone))) << '\t';
  // Stays true until a NIP is written, so it serves both the comma and the fallback: documents
  // with NIPs (none, A, B) give "A,B", while no documents, or only documents without a NIP, give
  // "-".
  bool first = true;
  for (const archive::ReceiptDocument& document : filing.documents) {
    if (!document.nip) continue;
    out << (first ? "" : ",") << gate::ShownText(*document.nip);
    first = false;
  }
  if (first) out << kNone;
  out << '\n';
}

}  // namespace

int ListFilings(archive::Archive& archive, const ArchiveCommand& command, std::ostream& out) {
  // An empty result prints nothing and still ends with kExitDone.
  archive::Catalogue(archive).List(command.filter, [&](const archive::FilingSummary& filing) {
    if (command.json) {
      // Texts from a receipt or the gateway may hold bytes that are not UTF-8.
      out << FilingJson(filing).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) << '\n';
    } else {
      WriteForPeople(filing, out);
    }
  });
  return kExitDone;
}

}  // namespace archivecli
