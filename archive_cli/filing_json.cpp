/*
 * Builds the JSON object for one filing from its summary. Ordered JSON keeps the keys in the order
 * they are assigned, so moving a line changes the output. Absent values are written as null rather
 * than left out, so each object has the same top-level keys.
 */
#include "archive_cli/filing_json.h"

#include "archive/core/archive_time.h"

namespace archivecli {
namespace {

// Lets an absent optional become an explicit null, whatever its value type.
template <typename Value>
nlohmann::ordered_json OrNull(const std::optional<Value>& value) {
  return value ? nlohmann::ordered_json(*value) : nlohmann::ordered_json(nullptr);
}

}  // namespace

nlohmann::ordered_json FilingJson(const archive::FilingSummary& filing) {
  nlohmann::ordered_json line;
  line["refId"] = filing.refId;
  line["gateway"] = filing.gateway;
  line["status"] = archive::StatusWord(filing.status);
  line["statusOpis"] = OrNull(filing.statusOpis);
  line["upoReceived"] = filing.status == archive::FilingStatus::Received;
  line["askedAt"] = filing.askedAt ? nlohmann::ordered_json(archive::IsoUtc(*filing.askedAt)) : nullptr;
  line["sha256"] = OrNull(filing.sha256);
  // A null signature differs from an object whose valid is false: the latter holds a stored
  // result.
  if (filing.signature) {
    line["signature"] = {{"valid", filing.signature->valid},
                         {"signer", OrNull(filing.signature->signer)},
                         {"error", OrNull(filing.signature->error)},
                         {"trustChecked", filing.signature->trustChecked}};
  } else {
    line["signature"] = nullptr;
  }
  // Set to an array first, so a filing without documents gives [] and not null.
  line["documents"] = nlohmann::ordered_json::array();
  for (const archive::ReceiptDocument& document : filing.documents) {
    line["documents"].push_back({{"nip", OrNull(document.nip)},
                                 {"form", OrNull(document.form)},
                                 {"year", OrNull(document.year)},
                                 {"documentRefId", OrNull(document.documentRefId)},
                                 {"receivedAt", OrNull(document.receivedAt)},
                                 {"officeCode", OrNull(document.officeCode)}});
  }
  return line;
}

}  // namespace archivecli
