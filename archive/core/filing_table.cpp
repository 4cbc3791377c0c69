/*
 * Reads the filing table for display: pages of rows, the values its filters offer, and the ask
 * history of one filing. Page builds its SQL from the filters set, then binds the values in the
 * same order. The last row of one page is handed back as `after`, and its sort value and id mark
 * where the next page begins. No cursor is kept between calls, so the caller must repeat the same
 * filter and order for the pages to join up.
 */
#include "archive/core/filing_table.h"

#include <array>

#include "archive/core/bound_values.h"
#include "archive/core/like_pattern.h"

namespace archive {
namespace {

// Tells how to sort by a column: the name goes into the SQL text, and `integer` decides whether
// KeyInteger or KeyText supplies the bound value.
struct ColumnSql {
  std::string_view name;  // the filing's column; each has an index on (name, id)
  bool integer;
};

// Indexed by the value of FilingColumn, so the entries must stay in the order of that enum:
// Verdict is 7 and finds "verdict".
constexpr std::array<ColumnSql, kFilingColumnCount> kColumns{{
    {"ref_id", false},
    {"gateway", false},
    {"nip", false},
    {"form", false},
    {"year", false},
    {"received_on", false},
    {"status", false},
    {"verdict", true},
    {"last_asked", true},
}};

const ColumnSql& SqlOf(FilingColumn column) { return kColumns.at(static_cast<std::size_t>(column)); }

// Must give the value as the database column holds it, or the next page would start in the wrong
// place; the status is therefore turned back into its word. The default covers the integer
// columns, which Page sends to KeyInteger.
std::string KeyText(const FilingRow& row, FilingColumn column) {
  switch (column) {
    case FilingColumn::RefId:
      return row.refId;
    case FilingColumn::Gateway:
      return row.gateway;
    case FilingColumn::Nip:
      return row.nip;
    case FilingColumn::Form:
      return row.form;
    case FilingColumn::Year:
      return row.year;
    case FilingColumn::Received:
      return row.receivedOn;
    case FilingColumn::Status:
      return std::string(StatusWord(row.status));
    default:
      return {};
  }
}

// Called for integer columns only, so whatever is not Verdict is LastAsked.
std::int64_t KeyInteger(const FilingRow& row, FilingColumn column) {
  return column == FilingColumn::Verdict ? static_cast<std::int64_t>(row.verdict) : row.lastAsked;
}

// A text typed in the search: a part of the search column, its LIKE characters matching themselves.
std::string ContainsPattern(std::string_view typed) { return "%" + LikePrefixPattern(LowerAscii(typed)); }

}  // namespace

// Because a page starts after a key and not at a row count, filings added between two calls do not
// shift the rows that follow. A filing whose sort value changes in between can still appear twice
// or be passed over.
std::vector<FilingRow> FilingTable::Page(const TableFilter& filter, const TableOrder& order,
                                         const std::optional<FilingRow>& after, int limit) {
  const ColumnSql& key = SqlOf(order.column);
  const std::string k(key.name);
  // The id runs in the same direction as the column, so one comparison covers both. Sorted by year
  // descending after year "2023" and id 40, the page goes on with the 2023 filings whose id is
  // below 40, then earlier years.
  const char* beyond = order.descending ? " < " : " > ";
  const char* direction = order.descending ? " DESC" : "";
  std::string sql =
      "SELECT id, ref_id, gateway, nip, form, year, received_on, status, verdict, last_asked FROM filing "
      "WHERE 1 = 1";
  // A row value: both back ends read it as one range of the (column, id) index.
  if (after) sql += " AND (" + k + ", id)" + beyond + "(?, ?)";
  if (!filter.search.empty()) sql += " AND search LIKE ?" + std::string(kLikeEscapeClause);
  // The filters are written so that no index serves them: the sort's index then leads, and a page
  // stops after its rows, where an index on the filter would have every match sorted for each page.
  if (filter.status) sql += " AND status || '' = ?";
  if (filter.year) sql += " AND year || '' = ?";
  if (filter.gateway) sql += " AND gateway || '' = ?";
  sql += " ORDER BY " + k + direction + ", id" + direction + " LIMIT ?";

  // Prepared anew for each page, since the text depends on the filters, the order and `after`.
  const std::unique_ptr<Statement> page = archive_.Db().Prepare(sql);
  // Each condition below must mirror one above, in the same order: a `?` added there without its
  // bind here would shift every later parameter.
  int index = 0;
  if (after) {
    if (key.integer) {
      page->BindInteger(++index, KeyInteger(*after, order.column));
    } else {
      page->BindText(++index, KeyText(*after, order.column));
    }
    page->BindInteger(++index, after->id);
  }
  if (!filter.search.empty()) page->BindText(++index, ContainsPattern(filter.search));
  if (filter.status) page->BindText(++index, StatusWord(*filter.status));
  if (filter.year) page->BindText(++index, *filter.year);
  if (filter.gateway) page->BindText(++index, *filter.gateway);
  page->BindInteger(++index, limit);

  std::vector<FilingRow> rows;
  // `limit` must not be negative, as the cast would turn it into a huge size.
  rows.reserve(static_cast<std::size_t>(limit));
  while (page->Step()) {
    FilingRow row;
    row.id = page->Integer(0);
    row.refId = page->Text(1);
    row.gateway = page->Text(2);
    row.nip = page->Text(3);
    row.form = page->Text(4);
    row.year = page->Text(5);
    row.receivedOn = page->Text(6);
    row.status = StatusFromWord(page->Text(7)).value_or(FilingStatus::Failed);
    row.verdict = static_cast<VerdictCode>(page->Integer(8));
    row.lastAsked = page->Integer(9);
    rows.push_back(std::move(row));
  }
  return rows;
}

namespace {

// Expects a query without parameters whose first column is the text wanted.
std::vector<std::string> DistinctValues(Connection& db, std::string_view sql) {
  const std::unique_ptr<Statement> values = db.Prepare(sql);
  std::vector<std::string> found;
  while (values->Step()) found.emplace_back(values->Text(0));
  return found;
}

}  // namespace

// Filings without a year hold '' in that column, which is left out of the choices.
std::vector<std::string> FilingTable::Years() {
  return DistinctValues(archive_.Db(), "SELECT DISTINCT year FROM filing WHERE year <> '' ORDER BY year");
}

std::vector<std::string> FilingTable::Gateways() {
  return DistinctValues(archive_.Db(), "SELECT DISTINCT gateway FROM filing ORDER BY gateway");
}

// Asks made at the same millisecond are ordered by id, the higher first. The UPO's id is read only
// to tell whether one came with the ask. A filing never asked for gives an empty list.
std::vector<AskEntry> FilingTable::Asks(std::int64_t filingId) {
  const std::unique_ptr<Statement> asks = archive_.Db().Prepare(
      "SELECT asked_at, road, language, gateway_status, status_opis, failure, worth_asking_again, "
      "retry_after_seconds, upo_id FROM ask WHERE filing_id = ? ORDER BY asked_at DESC, id DESC");
  Bound(*asks, filingId);
  std::vector<AskEntry> found;
  while (asks->Step()) {
    found.push_back(AskEntry{asks->Integer(0), std::string(asks->Text(1)), std::string(asks->Text(2)),
                             std::string(asks->Text(3)), std::string(asks->Text(4)), OptionalText(*asks, 5),
                             asks->Integer(6) != 0, OptionalInteger(*asks, 7), !asks->IsNull(8)});
  }
  return found;
}

}  // namespace archive
