#include "archive/core/recorder.h"

#include <map>
#include <memory>
#include <set>
#include <unordered_map>
#include <utility>

#include "app/upo_digest/sha256_hex.h"
#include "archive/core/archive_error.h"
#include "archive/core/archive_texts.h"
#include "archive/core/archive_time.h"
#include "archive/core/bound_values.h"
#include "archive/core/filing_summary.h"
#include "archive/core/multi_row_insert.h"
#include "archive/core/receipt_columns.h"
#include "archive/core/stored_bytes.h"

namespace archive {

// A UPO whose receipt cannot be read is still kept, as its bytes alone.
struct ReadUpo {
  std::string sha256;
  // None for bytes this recorder read before: most likely archived, they are compressed only
  // when they turn out not to be.
  std::optional<std::string> deflated;
  std::shared_ptr<const ReceiptColumns> columns;  // none when the receipt cannot be read
};

// What the receipts of UPOs this recorder read say, by their SHA-256: an ask that brings such a
// UPO again (a batch run once more, a number asked on one gateway after its file was imported)
// needs neither its compression nor a reading of its receipt.
class Recorder::RecentUpos {
 public:
  // The UPO of `bytes`: as read before, or read now.
  ReadUpo Read(std::string_view bytes, Deflater& deflater) {
    ReadUpo upo{app::Sha256Hex(bytes), std::nullopt, nullptr};
    if (const auto known = read_.find(upo.sha256); known != read_.end()) {
      upo.columns = known->second;
      return upo;
    }
    upo.deflated = deflater.Deflate(bytes);
    try {
      upo.columns = std::make_shared<const ReceiptColumns>(ReadReceiptColumns(bytes));
    } catch (const ArchiveError&) {
    }
    Remember(upo);
    return upo;
  }

 private:
  // Bounded by the entries held, as a collective receipt holds tens of thousands.
  static constexpr std::size_t kMostUpos = 1024;
  static constexpr std::size_t kMostEntries = 100000;

  void Remember(const ReadUpo& upo) {
    const std::size_t entries = upo.columns ? upo.columns->documents.size() : 0;
    if (read_.size() >= kMostUpos || entries_ + entries > kMostEntries) {
      read_.clear();
      entries_ = 0;
    }
    if (entries > kMostEntries) return;
    read_.emplace(upo.sha256, upo.columns);
    entries_ += entries;
  }

  std::unordered_map<std::string, std::shared_ptr<const ReceiptColumns>> read_;
  std::size_t entries_ = 0;
};

namespace {

// A UPO's row, with the signature verdict it holds.
struct KeptUpo {
  std::int64_t id = 0;
  std::optional<SignatureRecord> verdict;
};

// Each ask of a group in a savepoint of its own, so that one that fails takes only itself back.
constexpr std::string_view kBeginAsk = "SAVEPOINT recorded_ask";
constexpr std::string_view kKeepAsk = "RELEASE SAVEPOINT recorded_ask";
constexpr std::string_view kDropAsk = "ROLLBACK TO SAVEPOINT recorded_ask; RELEASE SAVEPOINT recorded_ask";

// Rows a statement takes at most. A collective UPO's thousands of entries go in a hundred a
// statement; a group's asks in statements of this many.
constexpr std::size_t kDocumentsAtOnce = 100;
constexpr std::size_t kAsksAtOnce = 64;

// The day the gateway received the filing, as its receipt says.
std::optional<std::string> ReceiptDay(const ReceiptColumns& columns) {
  for (const ReceiptDocument& document : columns.documents) {
    if (document.receivedAt) {
      if (auto day = DayPrefix(*document.receivedAt)) return day;
    }
  }
  return columns.timeStamp ? DayPrefix(*columns.timeStamp) : std::nullopt;
}

// An ask's row in the `ask` table.
void BindAskRow(Statement& statement, int first, std::int64_t filingId, const AskRecord& ask,
                std::optional<std::int64_t> upoId) {
  std::optional<std::int64_t> retryAfter;
  if (ask.retryAfter) retryAfter = ask.retryAfter->count();
  BindFrom(statement, first, filingId, ToMillis(ask.askedAt), ask.road, ask.language, ask.status,
           ask.statusOpis, ask.failure, ask.worthAskingAgain ? 1 : 0, retryAfter, upoId);
}

// A new UPO's row; the signature when the ask checked it.
void BindUpoRow(Statement& statement, int first, std::size_t size, const ReadUpo& upo,
                std::string_view deflated, const std::optional<SignatureRecord>& signature) {
  const std::optional<std::string> noText;
  const std::optional<int> noNumber;
  const ReceiptColumns* columns = upo.columns.get();
  BindFrom(statement, first, upo.sha256, size, Bytes{deflated}, columns ? columns->receivingEntity : noText,
           columns ? columns->timeStamp : noText,
           signature ? std::optional<int>(signature->valid ? 1 : 0) : noNumber,
           signature ? signature->signer : noText, signature ? signature->error : noText,
           signature ? std::optional<int>(signature->trustChecked ? 1 : 0) : noNumber);
}

std::optional<std::int64_t> UpoIdOf(const std::optional<KeptUpo>& upo) {
  return upo ? std::optional(upo->id) : std::nullopt;
}

// A filing's link to a UPO it holds.
void BindLinkRow(Statement& statement, int first, std::int64_t filingId, std::int64_t upoId,
                 const std::optional<std::string>& language, std::int64_t archivedAt) {
  BindFrom(statement, first, filingId, upoId, language, archivedAt);
}

struct DocumentRow {
  std::int64_t upoId;
  std::size_t position;
  const ReceiptDocument* document;
};

// The rows of the entries of a UPO just added as `upoId`.
void AppendDocumentRows(std::vector<DocumentRow>& rows, std::int64_t upoId, const ReadUpo& upo) {
  if (!upo.columns) return;
  const std::vector<ReceiptDocument>& entries = upo.columns->documents;
  for (std::size_t position = 0; position < entries.size(); ++position)
    rows.push_back({upoId, position, &entries[position]});
}

// The row a filing gets from its first ask: the columns the window's table shows are taken from
// what the ask brought, and from the verdict its UPO holds, rather than read back.
void BindFirstAskFilingRow(Statement& statement, int first, const AskRecord& ask, const ReadUpo* upo,
                           const std::optional<SignatureRecord>& verdict, FilingStatus status) {
  static const std::vector<ReceiptDocument> kNoDocuments;
  const std::int64_t askedAt = ToMillis(ask.askedAt);
  const ReceiptColumns* columns = upo ? upo->columns.get() : nullptr;
  const std::optional<std::string> receiptDay = columns ? ReceiptDay(*columns) : std::nullopt;
  const FilingTableColumns table =
      TableColumnsOf(ask.refId, columns ? columns->documents : kNoDocuments, verdict, askedAt);
  BindFrom(statement, first, ask.gateway, ask.refId, StatusWord(status), ask.road, ask.language, askedAt,
           ask.status, ask.statusOpis, askedAt, receiptDay.value_or(DayOf(askedAt)), table.nip, table.form,
           table.year, table.receivedOn, table.office, static_cast<int>(table.verdict), table.lastAsked,
           table.search);
}

}  // namespace

struct Recorder::Statements {
  explicit Statements(Connection& db)
      : insertUpos(db,
                   "INSERT INTO upo (sha256, size, deflated, receiving_entity, time_stamp, signature_valid, "
                   "signer, signature_error, trust_checked) VALUES ",
                   9, " ON CONFLICT (sha256) DO NOTHING RETURNING id, sha256", kAsksAtOnce),
        findUpo(db.Prepare("SELECT id, signature_valid, signer, signature_error, trust_checked FROM upo "
                           "WHERE sha256 = ?")),
        insertDocuments(db,
                        "INSERT INTO document (upo_id, position, nip, form, system_code, year, purpose, "
                        "document_ref_id, received_at, office_code, office_name) VALUES ",
                        11, "", kDocumentsAtOnce),
        setSignature(db.Prepare("UPDATE upo SET signature_valid = ?, signer = ?, signature_error = ?, "
                                "trust_checked = ? WHERE id = ?")),
        insertFiling(db.Prepare("INSERT INTO filing (gateway, ref_id, status, changed_at, filed_on) VALUES "
                                "(?, ?, 'failed', ?, ?) "
                                "ON CONFLICT (gateway, ref_id) DO NOTHING RETURNING id")),
        insertFirstAskFilings(
            db,
            "INSERT INTO filing (gateway, ref_id, status, road, language, asked_at, "
            "gateway_status, status_opis, changed_at, filed_on, nip, form, year, received_on, "
            "office, verdict, last_asked, search) VALUES ",
            18, " ON CONFLICT (gateway, ref_id) DO NOTHING RETURNING id, gateway, ref_id", kAsksAtOnce),
        findFiling(db.Prepare("SELECT id FROM filing WHERE gateway = ? AND ref_id = ?")),
        holdsUpo(db.Prepare("SELECT count(*) FROM filing_upo WHERE filing_id = ?")),
        linkUpos(db, "INSERT INTO filing_upo (filing_id, upo_id, language, archived_at) VALUES ", 4,
                 " ON CONFLICT (filing_id, upo_id) DO NOTHING", kAsksAtOnce),
        askedFiling(db.Prepare(
            "UPDATE filing SET status = ?, road = ?, language = ?, asked_at = ?, gateway_status = ?, "
            "status_opis = ?, changed_at = ?, filed_on = COALESCE(?, filed_on) WHERE id = ?")),
        importedFiling(db.Prepare("UPDATE filing SET status = 'received', changed_at = ?, filed_on = "
                                  "COALESCE(?, filed_on) WHERE id = ?")),
        insertAsks(
            db,
            "INSERT INTO ask (filing_id, asked_at, road, language, gateway_status, status_opis, failure, "
            "worth_asking_again, retry_after_seconds, upo_id) VALUES ",
            10, "", kAsksAtOnce),
        summary(db) {}

  void InsertDocuments(const std::vector<DocumentRow>& rows) {
    insertDocuments.Run(rows.size(), [&](Statement& statement, int first, std::size_t row) {
      const ReceiptDocument& d = *rows[row].document;
      BindFrom(statement, first, rows[row].upoId, rows[row].position, d.nip, d.form, d.systemCode, d.year,
               d.purpose, d.documentRefId, d.receivedAt, d.officeCode, d.officeName);
    });
  }

  // The UPO's row, added with its receipt's entries and `signature` when new; `added` says which.
  // An archived UPO takes a signature checked now.
  KeptUpo StoreUpo(std::string_view bytes, const ReadUpo& upo,
                   const std::optional<SignatureRecord>& signature, bool& added) {
    std::optional<std::int64_t> id;
    const std::string deflated = upo.deflated ? std::string() : deflater.Deflate(bytes);
    insertUpos.Run(
        1,
        [&](Statement& statement, int first, std::size_t) {
          BindUpoRow(statement, first, bytes.size(), upo, upo.deflated ? *upo.deflated : deflated, signature);
        },
        [&](const Statement& row) { id = row.Integer(0); });
    added = id.has_value();
    if (added) {
      std::vector<DocumentRow> documents;
      AppendDocumentRows(documents, *id, upo);
      InsertDocuments(documents);
      return KeptUpo{*id, signature};
    }
    return *ArchivedUpo(upo.sha256, signature);
  }

  // A UPO an earlier write most likely archived, stored now if it was not. Looked up first: one
  // statement where storing takes two.
  KeptUpo ArchivedOrNewUpo(std::string_view bytes, const ReadUpo& upo,
                           const std::optional<SignatureRecord>& signature) {
    if (std::optional<KeptUpo> stored = ArchivedUpo(upo.sha256, signature)) return *stored;
    bool added = false;
    return StoreUpo(bytes, upo, signature, added);
  }

  // The archived UPO of this SHA-256, which takes a signature checked now.
  std::optional<KeptUpo> ArchivedUpo(std::string_view sha256,
                                     const std::optional<SignatureRecord>& signature) {
    std::optional<KeptUpo> stored;
    if (Bound(*findUpo, sha256).Step()) {
      stored = KeptUpo{findUpo->Integer(0), std::nullopt};
      if (!findUpo->IsNull(1)) {
        stored->verdict = SignatureRecord{findUpo->Integer(1) != 0, OptionalText(*findUpo, 2),
                                          OptionalText(*findUpo, 3), findUpo->Integer(4) != 0};
      }
    }
    findUpo->Reset();
    if (stored && signature) {
      TakeSignature(stored->id, signature);
      stored->verdict = signature;
    }
    return stored;
  }

  void TakeSignature(std::int64_t upoId, const std::optional<SignatureRecord>& signature) {
    if (!signature) return;
    Bound(*setSignature, signature->valid ? 1 : 0, signature->signer, signature->error,
          signature->trustChecked ? 1 : 0, upoId)
        .Step();
    setSignature->Reset();
  }

  // The filing's id, made (as failed, until its ask says more) when it is not there.
  std::int64_t FilingId(std::string_view gateway, std::string_view refId, std::int64_t now,
                        const std::string& day) {
    if (Bound(*insertFiling, gateway, refId, now, day).Step()) {
      const std::int64_t id = insertFiling->Integer(0);
      insertFiling->Reset();
      return id;
    }
    return *FoundFilingId(gateway, refId);
  }

  // The same for a filing that most likely is there: looked up first.
  std::int64_t ExistingFilingId(std::string_view gateway, std::string_view refId, std::int64_t now,
                                const std::string& day) {
    if (const std::optional<std::int64_t> id = FoundFilingId(gateway, refId)) return *id;
    return FilingId(gateway, refId, now, day);
  }

  std::optional<std::int64_t> FoundFilingId(std::string_view gateway, std::string_view refId) {
    std::optional<std::int64_t> id;
    if (Bound(*findFiling, gateway, refId).Step()) id = findFiling->Integer(0);
    findFiling->Reset();
    return id;
  }

  Deflater deflater;
  MultiRowInsert insertUpos;
  std::unique_ptr<Statement> findUpo;
  MultiRowInsert insertDocuments;
  std::unique_ptr<Statement> setSignature, insertFiling;
  MultiRowInsert insertFirstAskFilings;
  std::unique_ptr<Statement> findFiling, holdsUpo;
  MultiRowInsert linkUpos;
  std::unique_ptr<Statement> askedFiling, importedFiling;
  MultiRowInsert insertAsks;
  FilingSummaryWriter summary;
};

Recorder::Recorder(Archive& archive)
    : archive_(archive),
      statements_(std::make_unique<Statements>(archive.Db())),
      recentUpos_(std::make_unique<RecentUpos>()) {}

Recorder::~Recorder() {
  if (importOpen_) archive_.Db().Rollback();
}

RecordedAsk Recorder::Record(const AskRecord& ask) {
  // Read before the transaction begins, so that other writers wait for as little as can be.
  std::optional<ReadUpo> upo;
  if (ask.upoFileBytes) upo = recentUpos_->Read(*ask.upoFileBytes, statements_->deflater);
  const AskRecord* const asks[] = {&ask};
  Connection& db = archive_.Db();
  db.BeginWrite();
  try {
    const RecordedAsk recorded = WriteTogether(asks, std::span(&upo, 1)).front();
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
    if (asks[i]->upoFileBytes) upos[i] = recentUpos_->Read(*asks[i]->upoFileBytes, statements_->deflater);
  }
  // A savepoint around each ask costs about as much as the ask's own statements, and an ask
  // almost never fails; so the group goes in whole first, and only a group where one ask failed
  // goes in again, each ask in a savepoint of its own.
  if (std::optional<std::vector<GroupedAsk>> outcomes = WriteGroupWhole(asks, upos)) return *outcomes;
  ++groupsWrittenAgain_;
  return WriteGroupAskByAsk(asks, upos);
}

namespace {

// Whether no two asks are of one filing: then the order they are written in changes nothing, and
// they can be written together.
bool OfFilingsApart(std::span<const AskRecord* const> asks) {
  std::set<std::pair<std::string_view, std::string_view>> filings;
  for (const AskRecord* ask : asks) {
    if (!filings.emplace(ask->gateway, ask->refId).second) return false;
  }
  return true;
}

}  // namespace

std::optional<std::vector<GroupedAsk>> Recorder::WriteGroupWhole(
    std::span<const AskRecord* const> asks, std::span<const std::optional<ReadUpo>> upos) {
  std::vector<GroupedAsk> outcomes(asks.size());
  Connection& db = archive_.Db();
  db.BeginWrite();
  try {
    if (OfFilingsApart(asks)) {
      std::vector<RecordedAsk> recorded = WriteTogether(asks, upos);
      for (std::size_t i = 0; i < asks.size(); ++i) outcomes[i].recorded = std::move(recorded[i]);
    } else {
      for (std::size_t i = 0; i < asks.size(); ++i)
        outcomes[i].recorded = WriteTogether(asks.subspan(i, 1), upos.subspan(i, 1)).front();
    }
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
        outcomes[i].recorded = WriteTogether(asks.subspan(i, 1), upos.subspan(i, 1)).front();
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

std::vector<RecordedAsk> Recorder::WriteTogether(std::span<const AskRecord* const> asks,
                                                 std::span<const std::optional<ReadUpo>> upos) {
  Statements& s = *statements_;
  // Each ask's part, as it becomes known.
  struct Written {
    std::optional<KeptUpo> upo;
    std::optional<std::int64_t> filingId;  // set when this ask made the filing
    FilingStatus status = FilingStatus::Failed;
  };
  std::vector<Written> written(asks.size());

  // The UPOs new to the archive, with their receipts' entries.
  std::vector<std::size_t> newUpos;
  for (std::size_t i = 0; i < asks.size(); ++i) {
    if (upos[i] && upos[i]->deflated) newUpos.push_back(i);
  }
  std::map<std::string, std::int64_t, std::less<>> addedUpos;
  s.insertUpos.Run(
      newUpos.size(),
      [&](Statement& statement, int first, std::size_t row) {
        const std::size_t i = newUpos[row];
        BindUpoRow(statement, first, asks[i]->upoFileBytes->size(), *upos[i], *upos[i]->deflated,
                   asks[i]->signature);
      },
      [&](const Statement& row) { addedUpos.emplace(row.Text(1), row.Integer(0)); });
  std::vector<DocumentRow> documents;
  for (const std::size_t i : newUpos) {
    // A UPO that two asks brought is added by the first; the later one finds it archived.
    const auto added = addedUpos.find(upos[i]->sha256);
    if (added == addedUpos.end()) continue;
    const std::int64_t upoId = added->second;
    addedUpos.erase(added);
    written[i].upo = KeptUpo{upoId, asks[i]->signature};
    AppendDocumentRows(documents, upoId, *upos[i]);
  }
  s.InsertDocuments(documents);
  // The UPOs archived before, with the verdicts they hold.
  for (std::size_t i = 0; i < asks.size(); ++i) {
    if (upos[i] && !written[i].upo)
      written[i].upo = s.ArchivedOrNewUpo(*asks[i]->upoFileBytes, *upos[i], asks[i]->signature);
  }

  // Most asks are a filing's first: their filings are written whole at once. Those whose filing
  // was there before are written one by one below.
  for (std::size_t i = 0; i < asks.size(); ++i)
    written[i].status = StatusAfterAsk(upos[i].has_value(), asks[i]->status, asks[i]->worthAskingAgain);
  std::map<std::pair<std::string, std::string>, std::int64_t, std::less<>> madeFilings;
  s.insertFirstAskFilings.Run(
      asks.size(),
      [&](Statement& statement, int first, std::size_t i) {
        BindFirstAskFilingRow(statement, first, *asks[i], upos[i] ? &*upos[i] : nullptr,
                              written[i].upo ? written[i].upo->verdict : std::nullopt, written[i].status);
      },
      [&](const Statement& row) {
        madeFilings.emplace(std::pair(std::string(row.Text(1)), std::string(row.Text(2))), row.Integer(0));
      });
  std::vector<std::size_t> madeByAsk;
  for (std::size_t i = 0; i < asks.size(); ++i) {
    const auto made = madeFilings.find(std::pair(asks[i]->gateway, asks[i]->refId));
    if (made == madeFilings.end()) continue;
    written[i].filingId = made->second;
    madeByAsk.push_back(i);
  }
  std::vector<std::size_t> linked;
  for (const std::size_t i : madeByAsk) {
    if (written[i].upo) linked.push_back(i);
  }
  s.linkUpos.Run(linked.size(), [&](Statement& statement, int first, std::size_t row) {
    const std::size_t i = linked[row];
    BindLinkRow(statement, first, *written[i].filingId, written[i].upo->id, asks[i]->language,
                ToMillis(asks[i]->askedAt));
  });
  s.insertAsks.Run(madeByAsk.size(), [&](Statement& statement, int first, std::size_t row) {
    const std::size_t i = madeByAsk[row];
    BindAskRow(statement, first, *written[i].filingId, *asks[i], UpoIdOf(written[i].upo));
  });

  std::vector<RecordedAsk> recorded(asks.size());
  for (std::size_t i = 0; i < asks.size(); ++i) {
    const ReadUpo* upo = upos[i] ? &*upos[i] : nullptr;
    recorded[i].status =
        written[i].filingId ? written[i].status : WriteToFiling(*asks[i], upo, UpoIdOf(written[i].upo));
    if (upo) recorded[i].sha256 = upo->sha256;
  }
  return recorded;
}

FilingStatus Recorder::WriteToFiling(const AskRecord& ask, const ReadUpo* upo,
                                     std::optional<std::int64_t> upoId) {
  Statements& s = *statements_;
  const std::int64_t askedAt = ToMillis(ask.askedAt);
  const std::string askedDay = DayOf(askedAt);
  const std::int64_t filingId = s.ExistingFilingId(ask.gateway, ask.refId, askedAt, askedDay);
  const std::optional<std::string> receiptDay =
      upo && upo->columns ? ReceiptDay(*upo->columns) : std::optional<std::string>();
  // Whether the filing held a UPO matters only without one now, or for the day it was filed.
  bool heldBefore = false;
  if (!upoId || !receiptDay) {
    Bound(*s.holdsUpo, filingId).Step();
    heldBefore = s.holdsUpo->Integer(0) > 0;
    s.holdsUpo->Reset();
  }
  const FilingStatus status = StatusAfterAsk(heldBefore || upoId, ask.status, ask.worthAskingAgain);
  std::optional<std::string> filedOn = receiptDay;
  if (!filedOn && !heldBefore) filedOn = askedDay;
  Bound(*s.askedFiling, StatusWord(status), ask.road, ask.language, askedAt, ask.status, ask.statusOpis,
        askedAt, filedOn, filingId)
      .Step();
  s.askedFiling->Reset();
  if (upoId) {
    s.linkUpos.Run(1, [&](Statement& statement, int first, std::size_t) {
      BindLinkRow(statement, first, filingId, *upoId, ask.language, askedAt);
    });
  }
  s.insertAsks.Run(1, [&](Statement& statement, int first, std::size_t) {
    BindAskRow(statement, first, filingId, ask, upoId);
  });
  s.summary.Refresh(filingId);
  return status;
}

ImportedUpo Recorder::Import(std::string_view upoFileBytes, std::chrono::system_clock::time_point now) {
  auto columns = std::make_shared<const ReceiptColumns>(ReadReceiptColumns(upoFileBytes));
  if (!columns->refId) throw ArchiveError(FaultKind::Refused, std::string(texts::kNoRefIdInReceipt));
  const ReadUpo upo{app::Sha256Hex(upoFileBytes), statements_->deflater.Deflate(upoFileBytes), columns};
  const std::int64_t at = ToMillis(now);
  Statements& s = *statements_;
  if (!importOpen_) {
    archive_.Db().BeginWrite();
    importOpen_ = true;
  }
  bool added = false;
  const std::int64_t upoId = s.StoreUpo(upoFileBytes, upo, std::nullopt, added).id;
  if (!added) return ImportedUpo{ImportOutcome::AlreadyArchived, *columns->refId};
  const std::optional<std::string> day = ReceiptDay(*columns);
  const std::int64_t filingId = s.FilingId(kUnknownGateway, *columns->refId, at, day.value_or(DayOf(at)));
  Bound(*s.importedFiling, at, day, filingId).Step();
  s.linkUpos.Run(1, [&](Statement& statement, int first, std::size_t) {
    BindLinkRow(statement, first, filingId, upoId, std::nullopt, at);
  });
  s.summary.Refresh(filingId);
  return ImportedUpo{ImportOutcome::Added, *columns->refId};
}

void Recorder::CommitImports() {
  if (!importOpen_) return;
  importOpen_ = false;
  archive_.Db().Commit();
}

}  // namespace archive
