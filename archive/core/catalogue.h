#pragma once
// Reads the archive: filings as lists show them, stored UPOs, what is pending, counts for a report.
// Each read is a statement of its own: no reader holds a transaction open while it writes out.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "archive/core/archive.h"
#include "archive/core/ask_record.h"
#include "archive/core/receipt_columns.h"
#include "archive/core/status_words.h"

namespace archive {

struct ListFilter {
  std::optional<std::string> nip{};   // any entry of the filing's UPO has this NIP
  std::optional<std::string> form{};  // any entry's form code begins with this
  std::optional<std::string> year{};
  std::optional<std::string> from{};  // YYYY-MM-DD: the day the gateway received the filing (while
  std::optional<std::string> to{};    // no UPO is held, the day of the last ask), both ends included
  std::optional<FilingStatus> status{};
};

struct FilingSummary {
  std::string refId;
  std::string gateway;
  FilingStatus status = FilingStatus::Failed;
  std::optional<std::string> gatewayStatus;
  std::optional<std::string> statusOpis;
  std::optional<std::int64_t> askedAt;  // never asked: imported
  std::optional<std::string> sha256;    // the UPO archived last
  std::optional<SignatureRecord> signature;
  std::vector<ReceiptDocument> documents;
};

struct StoredUpo {
  std::string refId;
  std::string gateway;
  std::optional<std::string> language;
  std::string sha256;
  std::string bytes;
};

// A filing to ask again for, as it was asked last.
struct PendingFiling {
  std::string refId;
  std::string gateway;
  std::string road;
  std::string language;
};

struct ReportRow {
  std::string nip;    // "" for filings no receipt has named a NIP for yet
  std::string month;  // YYYY-MM of the day the filing was received (or last asked)
  std::int64_t received = 0;
  std::int64_t pending = 0;
  std::int64_t failed = 0;
};

class Catalogue {
 public:
  explicit Catalogue(Archive& archive);
  ~Catalogue();

  // Every filing that passes `filter`, newest first (by its last ask or import).
  void List(const ListFilter& filter, const std::function<void(const FilingSummary&)>& each);
  // The UPOs archived for the reference number, on `gateway` and in `language` when given.
  std::vector<StoredUpo> FindUpos(const std::string& refId, const std::optional<std::string>& gateway,
                                  const std::optional<std::string>& language);
  // Every stored UPO, or those of the reference numbers given, one at a time.
  void EachUpo(const std::vector<std::string>& refIds, const std::function<void(const StoredUpo&)>& each);
  std::vector<PendingFiling> Pending();
  // Filings counted by NIP and month, in that order.
  std::vector<ReportRow> ReportByNipAndMonth();

 private:
  Archive& archive_;
};

}  // namespace archive
