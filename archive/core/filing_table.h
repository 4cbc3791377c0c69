#pragma once
// The archive window's table of filings, read a page at a time: sorted and filtered by the
// database through the filing's own columns and their indexes, each page continuing after the last
// row of the one before (keyset paging), so that a page costs the same at the end of a long table
// as at its start. Plain SQL only, the same on every back end.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "archive/core/archive.h"
#include "archive/core/filing_summary.h"
#include "archive/core/status_words.h"

namespace archive {

// In the order the table shows them.
enum class FilingColumn { RefId, Gateway, Nip, Form, Year, Received, Status, Verdict, LastAsked };
inline constexpr int kFilingColumnCount = 9;

struct TableFilter {
  std::string search;  // part of the reference number, a NIP, form code or office; empty: any
  std::optional<FilingStatus> status{};
  std::optional<std::string> year{};
  std::optional<std::string> gateway{};
};

struct TableOrder {
  FilingColumn column = FilingColumn::LastAsked;
  bool descending = true;
};

struct FilingRow {
  std::int64_t id = 0;
  std::string refId;
  std::string gateway;
  std::string nip;
  std::string form;
  std::string year;
  std::string receivedOn;  // as the receipt writes DataWplyniecia; "" without a UPO
  FilingStatus status = FilingStatus::Failed;
  VerdictCode verdict = VerdictCode::Unchecked;
  std::int64_t lastAsked = 0;  // milliseconds since 1970; 0 when never asked (imported)
};

// One ask of a filing, as its history shows it.
struct AskEntry {
  std::int64_t askedAt = 0;
  std::string road;
  std::string language;
  std::string gatewayStatus;
  std::string statusOpis;
  std::optional<std::string> failure;
  bool worthAskingAgain = false;
  std::optional<std::int64_t> retryAfterSeconds;
  bool brought = false;  // a UPO came with it
};

class FilingTable {
 public:
  explicit FilingTable(Archive& archive) : archive_(archive) {}

  // Up to `limit` rows in `order` that pass `filter`, after `after` (the last row of the page
  // before; none: from the start).
  std::vector<FilingRow> Page(const TableFilter& filter, const TableOrder& order,
                              const std::optional<FilingRow>& after, int limit);
  // The years and gateways the filters offer, in order.
  std::vector<std::string> Years();
  std::vector<std::string> Gateways();
  // The filing's asks, newest first.
  std::vector<AskEntry> Asks(std::int64_t filingId);

 private:
  Archive& archive_;
};

}  // namespace archive
