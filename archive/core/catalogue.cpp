/*
 * Reads filings, their stored UPOs and their documents back out of the archive, and counts filings
 * for a report. Values from callers go into the SQL as parameters; the statement text is put
 * together from fixed pieces, and the binding code must follow the same order. List and EachUpo
 * hand results to a callback, reset their statements before calling it, and find their place again
 * by a key rather than by an open cursor. FindUpos, Pending and ReportByNipAndMonth collect their
 * rows and return them.
 */
#include "archive/core/catalogue.h"

#include <limits>

#include "archive/core/archive_error.h"
#include "archive/core/bound_values.h"
#include "archive/core/like_pattern.h"
#include "archive/core/stored_bytes.h"

namespace archive {
namespace {

// Lists are read a page at a time, each page a statement of its own.
constexpr int kListPage = 500;

// Joins each filing to at most one UPO, the one archived last, with the higher id deciding a tie.
// The left join keeps filings without a UPO, whose UPO columns are then null. The outer
// parentheses matter, since ListSql appends further conditions with AND.
constexpr std::string_view kListHead = R"sql(
SELECT f.id, f.ref_id, f.gateway, f.status, f.gateway_status, f.status_opis, f.asked_at, f.changed_at,
       u.id, u.sha256, u.signature_valid, u.signer, u.signature_error, u.trust_checked
FROM filing f
LEFT JOIN upo u ON u.id = (SELECT fu.upo_id FROM filing_upo fu WHERE fu.filing_id = f.id
                           ORDER BY fu.archived_at DESC, fu.upo_id DESC LIMIT 1)
WHERE (f.changed_at < ? OR (f.changed_at = ? AND f.id < ?)))sql";

// DocumentsOf reads these columns by position, so a change of their order has to be made there as
// well.
constexpr std::string_view kDocumentsOfUpo =
    "SELECT nip, form, system_code, year, purpose, document_ref_id, received_at, office_code, office_name "
    "FROM document WHERE upo_id = ? ORDER BY position";

std::string ListSql(const ListFilter& filter) {
  std::string sql(kListHead);
  if (filter.status) sql += " AND f.status = ?";
  if (filter.from) sql += " AND f.filed_on >= ?";
  if (filter.to) sql += " AND f.filed_on <= ?";
  if (filter.nip || filter.form || filter.year) {
    // The three conditions apply to the same document row: a filing with one document for the NIP
    // and another for the year does not match. The "1 = 1" lets each condition begin with AND,
    // whichever comes first. Any UPO of the filing can match, not just the newest one that the
    // list shows.
    sql +=
        " AND f.id IN (SELECT fu.filing_id FROM filing_upo fu JOIN document d ON d.upo_id = fu.upo_id WHERE "
        "1 = 1";
    if (filter.nip) sql += " AND d.nip = ?";
    if (filter.form) sql += " AND d.form LIKE ?" + std::string(kLikeEscapeClause);
    if (filter.year) sql += " AND d.year = ?";
    sql += ")";
  }
  // The order must be the one that the page key compares by, change time and then id, or pages
  // would skip or repeat filings.
  sql += " ORDER BY f.changed_at DESC, f.id DESC LIMIT " + std::to_string(kListPage);
  return sql;
}

// The filter's values in the order ListSql places their parameters, after the page's three.
void BindFilter(Statement& list, const ListFilter& filter) {
  // The index grows only for values that are given. With a status and a NIP alone, the status is
  // parameter 4 and the NIP parameter 5.
  int index = 3;
  if (filter.status) list.BindText(++index, StatusWord(*filter.status));
  if (filter.from) list.BindText(++index, *filter.from);
  if (filter.to) list.BindText(++index, *filter.to);
  if (filter.nip) list.BindText(++index, *filter.nip);
  // The pattern relies on the escape clause that ListSql puts after this LIKE; the two have to
  // change together.
  if (filter.form) list.BindText(++index, LikePrefixPattern(*filter.form));
  if (filter.year) list.BindText(++index, *filter.year);
}

std::vector<ReceiptDocument> DocumentsOf(Statement& documents, std::int64_t upoId) {
  std::vector<ReceiptDocument> found;
  // Bound resets the statement first, which is what lets List use one prepared statement for one
  // UPO after another.
  Bound(documents, upoId);
  while (documents.Step()) {
    found.push_back(
        ReceiptDocument{OptionalText(documents, 0), OptionalText(documents, 1), OptionalText(documents, 2),
                        OptionalText(documents, 3), OptionalText(documents, 4), OptionalText(documents, 5),
                        OptionalText(documents, 6), OptionalText(documents, 7), OptionalText(documents, 8)});
  }
  documents.Reset();
  return found;
}

// Columns: ref_id, gateway, language, sha256, size, deflated.
StoredUpo UpoOfRow(const Statement& row, const std::string& archiveName) {
  // The columns are read by position, so both queries that end up here must select these six first
  // and in this order. EachUpo adds the UPO's id as a seventh.
  return StoredUpo{std::string(row.Text(0)), std::string(row.Text(1)), OptionalText(row, 2),
                   std::string(row.Text(3)), Inflated(row.Blob(5), row.Integer(4), archiveName)};
}

}  // namespace

Catalogue::Catalogue(Archive& archive) : archive_(archive) {}
Catalogue::~Catalogue() = default;

void Catalogue::List(const ListFilter& filter, const std::function<void(const FilingSummary&)>& each) {
  Connection& db = archive_.Db();
  const std::unique_ptr<Statement> list = db.Prepare(ListSql(filter));
  const std::unique_ptr<Statement> documents = db.Prepare(kDocumentsOfUpo);
  // Starting from the largest values puts the first page at the newest filing without a separate
  // query for it.
  std::int64_t afterChange = std::numeric_limits<std::int64_t>::max();
  std::int64_t afterId = std::numeric_limits<std::int64_t>::max();
  // Bounded: every page but the last moves the key strictly down.
  for (bool full = true; full;) {
    std::vector<std::pair<FilingSummary, std::optional<std::int64_t>>> page;
    // The change time is bound twice, for the two halves of the key. After a last row changed at
    // 900 with id 7, the next page holds filings changed at 900 with an id below 7, then those
    // changed before 900.
    Bound(*list, afterChange, afterChange, afterId);
    BindFilter(*list, filter);
    while (list->Step()) {
      FilingSummary filing;
      // Overwritten with each row, as is `afterChange` below, so after the loop the two hold the
      // key of the page's last row.
      afterId = list->Integer(0);
      filing.refId = list->Text(1);
      filing.gateway = list->Text(2);
      // A status word that is not known is listed as failed instead of stopping the list.
      filing.status = StatusFromWord(list->Text(3)).value_or(FilingStatus::Failed);
      filing.gatewayStatus = OptionalText(*list, 4);
      filing.statusOpis = OptionalText(*list, 5);
      filing.askedAt = OptionalInteger(*list, 6);
      afterChange = list->Integer(7);
      const std::optional<std::int64_t> upoId = OptionalInteger(*list, 8);
      filing.sha256 = OptionalText(*list, 9);
      // Null here means that no signature check was recorded. The filing then has no signature
      // record at all, which differs from one that is not valid.
      if (!list->IsNull(10)) {
        filing.signature = SignatureRecord{list->Integer(10) != 0, OptionalText(*list, 11),
                                           OptionalText(*list, 12), list->Integer(13) != 0};
      }
      page.emplace_back(std::move(filing), upoId);
    }
    list->Reset();
    // A full page may or may not have a successor, so another one is asked for: 1000 filings take
    // two full pages and an empty third.
    full = page.size() == static_cast<std::size_t>(kListPage);
    // The callbacks run only after the page has been read and the list statement reset, so a slow
    // callback does not hold that read open.
    for (auto& [filing, upoId] : page) {
      if (upoId) filing.documents = DocumentsOf(*documents, *upoId);
      each(filing);
    }
  }
}

std::vector<StoredUpo> Catalogue::FindUpos(const std::string& refId,
                                           const std::optional<std::string>& gateway,
                                           const std::optional<std::string>& language) {
  // Only the conditions given: a parameter that may be null has no type PostgreSQL can tell.
  std::string sql =
      "SELECT f.ref_id, f.gateway, fu.language, u.sha256, u.size, u.deflated FROM filing f "
      "JOIN filing_upo fu ON fu.filing_id = f.id JOIN upo u ON u.id = fu.upo_id WHERE f.ref_id = ?";
  if (gateway) sql += " AND f.gateway = ?";
  if (language) sql += " AND fu.language = ?";
  sql += " ORDER BY fu.archived_at DESC, u.id DESC";
  const std::unique_ptr<Statement> find = archive_.Db().Prepare(sql);
  Bound(*find, refId);
  // Parameter 1 is the reference number. With only a language given, the language becomes
  // parameter 2, just as its condition is the second in the text.
  int index = 1;
  if (gateway) find->BindText(++index, *gateway);
  if (language) find->BindText(++index, *language);
  std::vector<StoredUpo> found;
  while (find->Step()) found.push_back(UpoOfRow(*find, archive_.Name()));
  return found;
}

void Catalogue::EachUpo(const std::vector<std::string>& refIds,
                        const std::function<void(const StoredUpo&)>& each) {
  Connection& db = archive_.Db();
  // One UPO a statement: a collective one may be large, and no read stays open while it is checked.
  const std::string sql =
      "SELECT f.ref_id, f.gateway, fu.language, u.sha256, u.size, u.deflated, u.id FROM upo u "
      "JOIN filing_upo fu ON fu.upo_id = u.id JOIN filing f ON f.id = fu.filing_id WHERE u.id > ?" +
      std::string(refIds.empty() ? "" : " AND f.ref_id = ?") + " ORDER BY u.id LIMIT 1";
  const std::unique_ptr<Statement> next = db.Prepare(sql);
  // Without reference numbers the list gets a single empty entry, so the loop below runs once with
  // no filter. Otherwise there is one pass for each number, and a UPO shared by two of them is
  // handed out in both passes.
  const std::vector<std::optional<std::string>> wanted =
      refIds.empty() ? std::vector<std::optional<std::string>>{std::nullopt}
                     : std::vector<std::optional<std::string>>(refIds.begin(), refIds.end());
  for (const std::optional<std::string>& refId : wanted) {
    std::int64_t after = 0;
    // Asks for the UPO with the lowest id above the given one. The second parameter exists in the
    // SQL only when `refIds` is not empty, which is also when `refId` holds a value.
    auto nextAfter = [&](std::int64_t id) {
      Bound(*next, id);
      if (refId) next->BindText(2, *refId);
      return next->Step();
    };
    // Bounded: the id rises with every UPO.
    while (nextAfter(after)) {
      // The key moves on before the bytes are unpacked, so a damaged UPO is reported once and the
      // pass goes on behind it.
      after = next->Integer(6);
      std::optional<StoredUpo> upo;
      try {
        upo = UpoOfRow(*next, archive_.Name());
      } catch (const ArchiveError&) {
        // Named by its hash, with empty bytes: the check that follows finds it damaged.
        upo = StoredUpo{std::string(next->Text(0)), std::string(next->Text(1)), OptionalText(*next, 2),
                        std::string(next->Text(3)), std::string()};
      }
      // Must come after the row has been copied into `upo` and before the callback, which may take
      // long and should not keep a read open.
      next->Reset();
      each(*upo);
    }
    next->Reset();
  }
}

// Gives the filings that have waited longest since their last change first, with the id deciding a
// tie. Filings recorded without a road are left out.
std::vector<PendingFiling> Catalogue::Pending() {
  const std::unique_ptr<Statement> pending = archive_.Db().Prepare(
      "SELECT ref_id, gateway, road, language FROM filing WHERE status = 'pending' AND road IS NOT NULL "
      "ORDER BY changed_at, id");
  std::vector<PendingFiling> found;
  while (pending->Step()) {
    found.push_back(PendingFiling{std::string(pending->Text(0)), std::string(pending->Text(1)),
                                  std::string(pending->Text(2)), std::string(pending->Text(3))});
  }
  return found;
}

// Counts filings, not documents: DISTINCT reduces three documents of one NIP in a filing to a
// single row. A filing with documents of two NIPs counts once under each, so the sums over the
// rows can exceed the number of filings. Filings without any NIP are gathered under an empty one.
// The month is the first seven characters of the day, "2024-03" for "2024-03-15".
std::vector<ReportRow> Catalogue::ReportByNipAndMonth() {
  const std::unique_ptr<Statement> report = archive_.Db().Prepare(R"sql(
SELECT COALESCE(n.nip, ''), substr(f.filed_on, 1, 7),
       sum(CASE WHEN f.status = 'received' THEN 1 ELSE 0 END),
       sum(CASE WHEN f.status = 'pending' THEN 1 ELSE 0 END),
       sum(CASE WHEN f.status = 'failed' THEN 1 ELSE 0 END)
FROM filing f
LEFT JOIN (SELECT DISTINCT fu.filing_id, d.nip FROM filing_upo fu JOIN document d ON d.upo_id = fu.upo_id
           WHERE d.nip IS NOT NULL) n ON n.filing_id = f.id
GROUP BY COALESCE(n.nip, ''), substr(f.filed_on, 1, 7)
ORDER BY 1, 2)sql");
  std::vector<ReportRow> rows;
  while (report->Step()) {
    rows.push_back(ReportRow{std::string(report->Text(0)), std::string(report->Text(1)), report->Integer(2),
                             report->Integer(3), report->Integer(4)});
  }
  return rows;
}

}  // namespace archive
