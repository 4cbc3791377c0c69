#include "archive/core/recorder.h"

#include "app/upo_digest/sha256_hex.h"
#include "archive/core/archive_error.h"
#include "archive/core/archive_texts.h"
#include "archive/core/archive_time.h"
#include "archive/core/bound_values.h"
#include "archive/core/filing_summary.h"
#include "archive/core/receipt_columns.h"
#include "archive/core/stored_bytes.h"

namespace archive {

// A UPO whose receipt cannot be read is still kept, as its bytes alone.
struct ReadUpo {
  std::string sha256;
  std::string deflated;
  std::optional<ReceiptColumns> columns;
};

namespace {

// Each ask of a group in a savepoint of its own, so that one that fails takes only itself back.
constexpr std::string_view kBeginAsk = "SAVEPOINT recorded_ask";
constexpr std::string_view kKeepAsk = "RELEASE SAVEPOINT recorded_ask";
constexpr std::string_view kDropAsk = "ROLLBACK TO SAVEPOINT recorded_ask; RELEASE SAVEPOINT recorded_ask";

// A collective UPO's thousands of entries go in this many a statement: on a database server each
// statement is a round trip.
constexpr std::size_t kDocumentsAtOnce = 100;
constexpr int kDocumentParameters = 11;
constexpr std::string_view kInsertDocuments =
    "INSERT INTO document (upo_id, position, nip, form, system_code, year, purpose, document_ref_id, "
    "received_at, office_code, office_name) VALUES ";
constexpr std::string_view kDocumentRow = "(?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)";

std::string InsertDocumentsSql(std::size_t rows) {
  std::string sql(kInsertDocuments);
  for (std::size_t row = 0; row < rows; ++row)
    sql += std::string(row == 0 ? "" : ", ") + std::string(kDocumentRow);
  return sql;
}

// The row of entry `position`, bound from parameter `first` on.
void BindDocument(Statement& statement, int first, std::int64_t upoId, std::size_t position,
                  const ReceiptDocument& d) {
  BindFrom(statement, first, upoId, position, d.nip, d.form, d.systemCode, d.year, d.purpose, d.documentRefId,
           d.receivedAt, d.officeCode, d.officeName);
}

ReadUpo Read(std::string_view bytes, Deflater& deflater) {
  ReadUpo upo{app::Sha256Hex(bytes), deflater.Deflate(bytes), std::nullopt};
  try {
    upo.columns = ReadReceiptColumns(bytes);
  } catch (const ArchiveError&) {
  }
  return upo;
}

// The day the gateway received the filing, as its receipt says.
std::optional<std::string> ReceiptDay(const ReceiptColumns& columns) {
  for (const ReceiptDocument& document : columns.documents) {
    if (document.receivedAt) {
      if (auto day = DayPrefix(*document.receivedAt)) return day;
    }
  }
  return columns.timeStamp ? DayPrefix(*columns.timeStamp) : std::nullopt;
}

}  // namespace

struct Recorder::Statements {
  explicit Statements(Connection& db)
      : insertUpo(
            db.Prepare("INSERT INTO upo (sha256, size, deflated, receiving_entity, time_stamp, "
                       "signature_valid, signer, signature_error, trust_checked) VALUES (?, ?, ?, ?, ?, "
                       "?, ?, ?, ?) ON CONFLICT (sha256) DO NOTHING RETURNING id")),
        findUpo(db.Prepare("SELECT id FROM upo WHERE sha256 = ?")),
        insertDocument(db.Prepare(InsertDocumentsSql(1))),
        insertDocuments(db.Prepare(InsertDocumentsSql(kDocumentsAtOnce))),
        setSignature(db.Prepare("UPDATE upo SET signature_valid = ?, signer = ?, signature_error = ?, "
                                "trust_checked = ? WHERE id = ?")),
        insertFiling(db.Prepare("INSERT INTO filing (gateway, ref_id, status, changed_at, filed_on) VALUES "
                                "(?, ?, 'failed', ?, ?) "
                                "ON CONFLICT (gateway, ref_id) DO NOTHING RETURNING id")),
        insertAskedFiling(db.Prepare(
            "INSERT INTO filing (gateway, ref_id, status, road, language, asked_at, gateway_status, "
            "status_opis, changed_at, filed_on, nip, form, year, received_on, office, verdict, last_asked, "
            "search) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?) "
            "ON CONFLICT (gateway, ref_id) DO NOTHING RETURNING id")),
        findFiling(db.Prepare("SELECT id FROM filing WHERE gateway = ? AND ref_id = ?")),
        holdsUpo(db.Prepare("SELECT count(*) FROM filing_upo WHERE filing_id = ?")),
        linkUpo(db.Prepare(
            "INSERT INTO filing_upo (filing_id, upo_id, language, archived_at) VALUES (?, ?, ?, ?) "
            "ON CONFLICT (filing_id, upo_id) DO NOTHING")),
        askedFiling(db.Prepare(
            "UPDATE filing SET status = ?, road = ?, language = ?, asked_at = ?, gateway_status = ?, "
            "status_opis = ?, changed_at = ?, filed_on = COALESCE(?, filed_on) WHERE id = ?")),
        importedFiling(db.Prepare("UPDATE filing SET status = 'received', changed_at = ?, filed_on = "
                                  "COALESCE(?, filed_on) WHERE id = ?")),
        insertAsk(db.Prepare(
            "INSERT INTO ask (filing_id, asked_at, road, language, gateway_status, status_opis, failure, "
            "worth_asking_again, retry_after_seconds, upo_id) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)")),
        summary(db) {}

  // The UPO's row, added with its receipt's entries and `signature` when new; `added` says which.
  std::int64_t StoreUpo(std::string_view bytes, const ReadUpo& upo,
                        const std::optional<SignatureRecord>& signature, bool& added) {
    const std::optional<std::string> noText;
    const std::optional<int> noNumber;
    const ReceiptColumns* columns = upo.columns ? &*upo.columns : nullptr;
    Bound(*insertUpo, upo.sha256, bytes.size(), Bytes{upo.deflated},
          columns ? columns->receivingEntity : noText, columns ? columns->timeStamp : noText,
          signature ? std::optional<int>(signature->valid ? 1 : 0) : noNumber,
          signature ? signature->signer : noText, signature ? signature->error : noText,
          signature ? std::optional<int>(signature->trustChecked ? 1 : 0) : noNumber);
    added = insertUpo->Step();
    if (!added) {
      Bound(*findUpo, upo.sha256).Step();
      const std::int64_t id = findUpo->Integer(0);
      findUpo->Reset();
      if (signature) {
        Bound(*setSignature, signature->valid ? 1 : 0, signature->signer, signature->error,
              signature->trustChecked ? 1 : 0, id)
            .Step();
        setSignature->Reset();
      }
      return id;
    }
    const std::int64_t id = insertUpo->Integer(0);
    insertUpo->Reset();
    if (columns == nullptr) return id;
    const std::vector<ReceiptDocument>& documents = columns->documents;
    std::size_t position = 0;
    for (; position + kDocumentsAtOnce <= documents.size(); position += kDocumentsAtOnce) {
      insertDocuments->Reset();
      for (std::size_t row = 0; row < kDocumentsAtOnce; ++row) {
        BindDocument(*insertDocuments, static_cast<int>(row) * kDocumentParameters + 1, id, position + row,
                     documents[position + row]);
      }
      insertDocuments->Step();
    }
    for (; position < documents.size(); ++position) {
      insertDocument->Reset();
      BindDocument(*insertDocument, 1, id, position, documents[position]);
      insertDocument->Step();
    }
    return id;
  }

  std::int64_t FilingId(std::string_view gateway, std::string_view refId, std::int64_t now,
                        const std::string& day) {
    if (Bound(*insertFiling, gateway, refId, now, day).Step()) {
      const std::int64_t id = insertFiling->Integer(0);
      insertFiling->Reset();
      return id;
    }
    Bound(*findFiling, gateway, refId).Step();
    return findFiling->Integer(0);
  }

  Deflater deflater;
  std::unique_ptr<Statement> insertUpo, findUpo, insertDocument, insertDocuments, setSignature, insertFiling,
      insertAskedFiling, findFiling, holdsUpo, linkUpo, askedFiling, importedFiling, insertAsk;
  FilingSummaryWriter summary;
};

Recorder::Recorder(Archive& archive)
    : archive_(archive), statements_(std::make_unique<Statements>(archive.Db())) {}

Recorder::~Recorder() {
  if (importOpen_) archive_.Db().Rollback();
}

RecordedAsk Recorder::Record(const AskRecord& ask) {
  // Read before the transaction begins, so that other writers wait for as little as can be.
  std::optional<ReadUpo> upo;
  if (ask.upoFileBytes) upo = Read(*ask.upoFileBytes, statements_->deflater);
  Connection& db = archive_.Db();
  db.BeginWrite();
  try {
    const RecordedAsk recorded = Write(ask, upo ? &*upo : nullptr);
    db.Commit();
    return recorded;
  } catch (...) {
    db.Rollback();
    throw;
  }
}

std::vector<GroupedAsk> Recorder::RecordGroup(std::span<const AskRecord* const> asks) {
  std::vector<std::optional<ReadUpo>> upos(asks.size());
  for (std::size_t i = 0; i < asks.size(); ++i) {
    if (asks[i]->upoFileBytes) upos[i] = Read(*asks[i]->upoFileBytes, statements_->deflater);
  }
  // A savepoint around each ask costs about as much as the ask's own statements, and an ask
  // almost never fails; so the group goes in whole first, and only a group where one ask failed
  // goes in again, each ask in a savepoint of its own.
  if (std::optional<std::vector<GroupedAsk>> outcomes = WriteGroupWhole(asks, upos)) return *outcomes;
  return WriteGroupAskByAsk(asks, upos);
}

std::optional<std::vector<GroupedAsk>> Recorder::WriteGroupWhole(
    std::span<const AskRecord* const> asks, std::span<const std::optional<ReadUpo>> upos) {
  std::vector<GroupedAsk> outcomes(asks.size());
  Connection& db = archive_.Db();
  db.BeginWrite();
  try {
    for (std::size_t i = 0; i < asks.size(); ++i)
      outcomes[i].recorded = Write(*asks[i], upos[i] ? &*upos[i] : nullptr);
  } catch (const ArchiveError&) {
    db.Rollback();
    return std::nullopt;
  } catch (...) {
    db.Rollback();
    throw;
  }
  try {
    db.Commit();
  } catch (...) {
    db.Rollback();
    throw;
  }
  return outcomes;
}

std::vector<GroupedAsk> Recorder::WriteGroupAskByAsk(std::span<const AskRecord* const> asks,
                                                     std::span<const std::optional<ReadUpo>> upos) {
  std::vector<GroupedAsk> outcomes(asks.size());
  Connection& db = archive_.Db();
  db.BeginWrite();
  try {
    for (std::size_t i = 0; i < asks.size(); ++i) {
      db.Execute(kBeginAsk);
      try {
        outcomes[i].recorded = Write(*asks[i], upos[i] ? &*upos[i] : nullptr);
        db.Execute(kKeepAsk);
      } catch (const ArchiveError& error) {
        outcomes[i].failure = error;
        db.Execute(kDropAsk);
      }
    }
    db.Commit();
    return outcomes;
  } catch (...) {
    db.Rollback();
    throw;
  }
}

RecordedAsk Recorder::Write(const AskRecord& ask, const ReadUpo* upo) {
  const std::int64_t askedAt = ToMillis(ask.askedAt);
  const std::string askedDay = DayOf(askedAt);
  Statements& s = *statements_;
  std::optional<std::int64_t> upoId;
  bool upoAdded = false;
  if (upo) upoId = s.StoreUpo(*ask.upoFileBytes, *upo, ask.signature, upoAdded);
  const std::optional<std::string> receiptDay =
      upo && upo->columns ? ReceiptDay(*upo->columns) : std::optional<std::string>();
  std::optional<std::int64_t> retryAfter;
  if (ask.retryAfter) retryAfter = ask.retryAfter->count();

  // Most asks are a filing's first, with a UPO new to the archive or none: its row is written
  // whole at once, the summary taken from what this ask brought rather than read back.
  std::optional<std::int64_t> filingId;
  FilingStatus status = StatusAfterAsk(upoId.has_value(), ask.status, ask.worthAskingAgain);
  if (!upo || upoAdded) {
    static const std::vector<ReceiptDocument> kNoDocuments;
    const std::vector<ReceiptDocument>& documents =
        upo && upo->columns ? upo->columns->documents : kNoDocuments;
    const FilingTableColumns summary =
        TableColumnsOf(ask.refId, documents, upo ? ask.signature : std::nullopt, askedAt);
    if (Bound(*s.insertAskedFiling, ask.gateway, ask.refId, StatusWord(status), ask.road, ask.language,
              askedAt, ask.status, ask.statusOpis, askedAt, receiptDay.value_or(askedDay), summary.nip,
              summary.form, summary.year, summary.receivedOn, summary.office,
              static_cast<int>(summary.verdict), summary.lastAsked, summary.search)
            .Step()) {
      filingId = s.insertAskedFiling->Integer(0);
    }
    s.insertAskedFiling->Reset();
  }
  const bool writtenWhole = filingId.has_value();
  if (!writtenWhole) {
    filingId = s.FilingId(ask.gateway, ask.refId, askedAt, askedDay);
    // Whether the filing held a UPO matters only without one now, or for the day it was filed.
    bool heldBefore = false;
    if (!upoId || !receiptDay) {
      Bound(*s.holdsUpo, *filingId).Step();
      heldBefore = s.holdsUpo->Integer(0) > 0;
      s.holdsUpo->Reset();
    }
    status = StatusAfterAsk(heldBefore || upoId, ask.status, ask.worthAskingAgain);
    std::optional<std::string> filedOn = receiptDay;
    if (!filedOn && !heldBefore) filedOn = askedDay;
    Bound(*s.askedFiling, StatusWord(status), ask.road, ask.language, askedAt, ask.status, ask.statusOpis,
          askedAt, filedOn, *filingId)
        .Step();
    s.askedFiling->Reset();
  }
  if (upoId) Bound(*s.linkUpo, *filingId, *upoId, ask.language, askedAt).Step();
  Bound(*s.insertAsk, *filingId, askedAt, ask.road, ask.language, ask.status, ask.statusOpis, ask.failure,
        ask.worthAskingAgain ? 1 : 0, retryAfter, upoId)
      .Step();
  if (!writtenWhole) s.summary.Refresh(*filingId);
  return RecordedAsk{status, upo ? std::optional<std::string>(upo->sha256) : std::nullopt};
}

ImportedUpo Recorder::Import(std::string_view upoFileBytes, std::chrono::system_clock::time_point now) {
  const ReceiptColumns columns = ReadReceiptColumns(upoFileBytes);
  if (!columns.refId) throw ArchiveError(FaultKind::Refused, std::string(texts::kNoRefIdInReceipt));
  const ReadUpo upo{app::Sha256Hex(upoFileBytes), statements_->deflater.Deflate(upoFileBytes), columns};
  const std::int64_t at = ToMillis(now);
  Statements& s = *statements_;
  if (!importOpen_) {
    archive_.Db().BeginWrite();
    importOpen_ = true;
  }
  bool added = false;
  const std::int64_t upoId = s.StoreUpo(upoFileBytes, upo, std::nullopt, added);
  if (!added) return ImportedUpo{ImportOutcome::AlreadyArchived, *columns.refId};
  const std::optional<std::string> day = ReceiptDay(columns);
  const std::int64_t filingId = s.FilingId(kUnknownGateway, *columns.refId, at, day.value_or(DayOf(at)));
  Bound(*s.importedFiling, at, day, filingId).Step();
  Bound(*s.linkUpo, filingId, upoId, std::nullopt, at).Step();
  s.summary.Refresh(filingId);
  return ImportedUpo{ImportOutcome::Added, *columns.refId};
}

void Recorder::CommitImports() {
  if (!importOpen_) return;
  importOpen_ = false;
  archive_.Db().Commit();
}

}  // namespace archive
