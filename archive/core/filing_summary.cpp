/*
 * Derives the table columns of a filing from its stored UPO and writes them back to the filing's
 * row. Refresh reads the UPO archived last and its documents, passes them through the pure
 * function TableColumnsOf, and updates the row with the result. RefreshHoldersOf does the same for
 * each filing linked to one UPO. The four prepared statements are shared by all calls on a writer,
 * so each is reset after use.
 */
#include "archive/core/filing_summary.h"

#include <algorithm>
#include <utility>

#include "archive/core/bound_values.h"

namespace archive {

// The order of the tests matters: an invalid signature gives Invalid even when its trust was
// checked, and only a valid one is told apart by trustChecked.
VerdictCode VerdictCodeOf(const std::optional<SignatureRecord>& signature) {
  if (!signature) return VerdictCode::Unchecked;
  if (!signature->valid) return VerdictCode::Invalid;
  return signature->trustChecked ? VerdictCode::Trusted : VerdictCode::OwnCertificate;
}

std::string LowerAscii(std::string_view text) {
  std::string lowered(text);
  for (char& c : lowered) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return lowered;
}

namespace {

// What a sorted column of the table keeps of a value: a cell shows no more, and an index entry
// must stay small (PostgreSQL refuses one over a few kilobytes). The whole value stays in its
// entry's row. Cut where a character begins, so the cell stays readable text.
constexpr std::size_t kTableCellBytes = 256;

// A missing value becomes an empty string, so absent and empty look the same in the table.
std::string TableCell(const std::optional<std::string>& value) {
  if (!value) return {};
  std::size_t end = std::min(value->size(), kTableCellBytes);
  // Steps back over UTF-8 continuation bytes (10xxxxxx). If a two-byte character starts at byte
  // 255, byte 256 is its second half, so the cut moves to 255 and the character is dropped whole.
  if (end < value->size()) {
    while (end > 0 && (static_cast<unsigned char>((*value)[end]) & 0xC0) == 0x80) --end;
  }
  return value->substr(0, end);
}

}  // namespace

// The space is added even for a missing word, which keeps four separators per document. Reference
// "AB1" with NIP "123", office code "0202" and no form or office name gives "ab1 123  0202 ", with
// two spaces in the middle and one at the end.
std::string FilingSearchText(std::string_view refId, const std::vector<ReceiptDocument>& documents) {
  std::string text(refId);
  for (const ReceiptDocument& d : documents) {
    for (const std::optional<std::string>* word : {&d.nip, &d.form, &d.officeCode, &d.officeName}) {
      text += ' ';
      if (*word) text += **word;
    }
  }
  return LowerAscii(text);
}

// The cells show the first document only, while the search text covers all of them, so a search
// can match a filing on a value its row does not show. Office falls back to the code when there is
// no name.
FilingTableColumns TableColumnsOf(std::string_view refId, const std::vector<ReceiptDocument>& documents,
                                  const std::optional<SignatureRecord>& signature, std::int64_t lastAsked) {
  const ReceiptDocument first = documents.empty() ? ReceiptDocument{} : documents.front();
  return FilingTableColumns{TableCell(first.nip),
                            TableCell(first.form),
                            TableCell(first.year),
                            TableCell(first.receivedAt),
                            TableCell(first.officeName ? first.officeName : first.officeCode),
                            VerdictCodeOf(signature),
                            lastAsked,
                            FilingSearchText(refId, documents)};
}

// Prepared once per writer, as Refresh may run for many filings. In `latest`, the LEFT JOIN still
// returns a row for a filing without a UPO, with NULL in the UPO columns; equal archive times are
// settled by the higher UPO id.
struct FilingSummaryWriter::Statements {
  explicit Statements(Connection& db)
      : latest(db.Prepare("SELECT f.ref_id, f.asked_at, u.id, u.signature_valid, u.signer, "
                          "u.signature_error, u.trust_checked "
                          "FROM filing f LEFT JOIN upo u ON u.id = (SELECT fu.upo_id FROM filing_upo fu "
                          "WHERE fu.filing_id = "
                          "f.id ORDER BY fu.archived_at DESC, fu.upo_id DESC LIMIT 1) WHERE f.id = ?")),
        documents(db.Prepare("SELECT nip, form, year, received_at, office_code, office_name FROM document "
                             "WHERE upo_id = ? ORDER BY position")),
        update(db.Prepare("UPDATE filing SET nip = ?, form = ?, year = ?, received_on = ?, office = ?, "
                          "verdict = ?, last_asked = ?, search = ? WHERE id = ?")),
        holders(db.Prepare("SELECT fu.filing_id FROM filing_upo fu JOIN upo u ON u.id = fu.upo_id "
                           "WHERE u.sha256 = ?")) {}

  std::unique_ptr<Statement> latest, documents, update, holders;
};

FilingSummaryWriter::FilingSummaryWriter(Connection& db) : statements_(std::make_unique<Statements>(db)) {}
// Defined here, where Statements is a complete type, as the unique_ptr needs that to delete it.
FilingSummaryWriter::~FilingSummaryWriter() = default;

void FilingSummaryWriter::Refresh(std::int64_t filingId) {
  Statements& s = *statements_;
  // No filing has this id: nothing is written.
  if (!Bound(*s.latest, filingId).Step()) {
    s.latest->Reset();
    return;
  }
  // Copied, because the text read from the row is valid only until the Reset below.
  const std::string refId(s.latest->Text(0));
  const std::int64_t lastAsked = OptionalInteger(*s.latest, 1).value_or(0);
  const std::optional<std::int64_t> upoId = OptionalInteger(*s.latest, 2);
  std::optional<SignatureRecord> signature;
  // NULL here means either no UPO or a signature not yet checked; both leave `signature` empty and
  // give Unchecked.
  if (!s.latest->IsNull(3)) {
    signature = SignatureRecord{s.latest->Integer(3) != 0, OptionalText(*s.latest, 4),
                                OptionalText(*s.latest, 5), s.latest->Integer(6) != 0};
  }
  s.latest->Reset();
  std::vector<ReceiptDocument> documents;
  if (upoId) {
    Bound(*s.documents, *upoId);
    while (s.documents->Step()) {
      ReceiptDocument d;
      d.nip = OptionalText(*s.documents, 0);
      d.form = OptionalText(*s.documents, 1);
      d.year = OptionalText(*s.documents, 2);
      d.receivedAt = OptionalText(*s.documents, 3);
      d.officeCode = OptionalText(*s.documents, 4);
      d.officeName = OptionalText(*s.documents, 5);
      documents.push_back(std::move(d));
    }
    s.documents->Reset();
  }
  const FilingTableColumns summary = TableColumnsOf(refId, documents, signature, lastAsked);
  // Bound in the order of the `?` in the UPDATE, with the filing's id last for its WHERE.
  Bound(*s.update, summary.nip, summary.form, summary.year, summary.receivedOn, summary.office,
        static_cast<int>(summary.verdict), summary.lastAsked, summary.search, filingId)
      .Step();
  s.update->Reset();
}

void FilingSummaryWriter::RefreshHoldersOf(std::string_view sha256) {
  Statements& s = *statements_;
  // The ids are collected first, so the query is finished before Refresh starts updating filings.
  std::vector<std::int64_t> filings;
  Bound(*s.holders, sha256);
  while (s.holders->Step()) filings.push_back(s.holders->Integer(0));
  s.holders->Reset();
  for (const std::int64_t id : filings) Refresh(id);
}

}  // namespace archive
