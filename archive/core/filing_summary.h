#pragma once
// The columns a filing's row carries for the archive window's table (schema version 2): taken
// again from the UPO archived last whenever a write changes what they are taken from.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "archive/core/ask_record.h"
#include "archive/core/database.h"
#include "archive/core/receipt_columns.h"

namespace archive {

// What the table's verdict column holds, in the order it sorts.
enum class VerdictCode : int { Unchecked = 0, Invalid = 1, OwnCertificate = 2, Trusted = 3 };

VerdictCode VerdictCodeOf(const std::optional<SignatureRecord>& signature);

// What the search matches: the reference number and, for every entry, " NIP FORM OFFICE-CODE
// OFFICE-NAME" (a missing one empty), with A-Z lowered; the schema's migration joins them alike.
std::string FilingSearchText(std::string_view refId, const std::vector<ReceiptDocument>& documents);

// A-Z lowered, everything else as it is: what the search column and a typed search are compared in.
std::string LowerAscii(std::string_view text);

// The columns themselves, for a filing whose UPO archived last has `documents` and `signature`
// (none without a UPO), asked last at `lastAsked`.
struct FilingTableColumns {
  std::string nip, form, year, receivedOn, office;
  VerdictCode verdict = VerdictCode::Unchecked;
  std::int64_t lastAsked = 0;
  std::string search;
};

FilingTableColumns TableColumnsOf(std::string_view refId, const std::vector<ReceiptDocument>& documents,
                                  const std::optional<SignatureRecord>& signature, std::int64_t lastAsked);

class FilingSummaryWriter {
 public:
  explicit FilingSummaryWriter(Connection& db);
  ~FilingSummaryWriter();
  FilingSummaryWriter(const FilingSummaryWriter&) = delete;
  FilingSummaryWriter& operator=(const FilingSummaryWriter&) = delete;

  // Inside the caller's write transaction.
  void Refresh(std::int64_t filingId);
  // Every filing that holds the UPO of `sha256`.
  void RefreshHoldersOf(std::string_view sha256);

 private:
  struct Statements;
  std::unique_ptr<Statements> statements_;
};

}  // namespace archive
