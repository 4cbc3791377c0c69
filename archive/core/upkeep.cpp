/*
 * Changes receipts already stored: it records a signature verdict, and it removes the filings a
 * rule selects. Each does its writes in one WriteTransaction, so an exception before Commit undoes
 * them together. Purging builds a single condition for both its count and its delete, and runs the
 * dialect's erasing statements outside that transaction.
 */
#include "archive/core/upkeep.h"

#include "archive/core/bound_values.h"
#include "archive/core/filing_summary.h"
#include "archive/core/write_transaction.h"

namespace archive {
namespace {

constexpr std::string_view kNipFilings =
    "SELECT fu.filing_id FROM filing_upo fu JOIN document d ON d.upo_id = fu.upo_id WHERE d.nip = ?";

struct EraseSteps {
  std::string_view before;  // run before deleting: freed pages are overwritten
  std::string_view after;   // run after: the file shrinks, and no old page stays in a journal
};

EraseSteps EraseStepsFor(Dialect dialect) {
  if (dialect == Dialect::Sqlite)
    return {"PRAGMA secure_delete = ON", "VACUUM; PRAGMA wal_checkpoint(TRUNCATE)"};
  return {"", "VACUUM FULL"};
}

}  // namespace

void Upkeep::SetSignature(const std::string& sha256, const SignatureRecord& signature) {
  Connection& db = archive_.Db();
  WriteTransaction transaction(db);
  const std::unique_ptr<Statement> set = db.Prepare(
      "UPDATE upo SET signature_valid = ?, signer = ?, signature_error = ?, trust_checked = ? WHERE sha256 = "
      "?");
  Bound(*set, signature.valid ? 1 : 0, signature.signer, signature.error, signature.trustChecked ? 1 : 0,
        sha256)
      .Step();
  // In the same transaction, so the new verdict and the refreshed summaries commit together.
  FilingSummaryWriter(db).RefreshHoldersOf(sha256);
  transaction.Commit();
}

std::int64_t Upkeep::Purge(const PurgeRule& rule) {
  Connection& db = archive_.Db();
  const EraseSteps erase = EraseStepsFor(db.SqlDialect());
  if (!erase.before.empty()) db.Execute(erase.before);
  std::string where;
  if (rule.beforeYear) where = "filed_on < ?";
  if (rule.nip)
    where += std::string(where.empty() ? "" : " AND ") + "id IN (" + std::string(kNipFilings) + ")";
  // A rule that names nothing removes nothing; past here the statements would end in a bare WHERE.
  if (where.empty()) return 0;
  auto bindRule = [&](Statement& statement) -> Statement& {
    statement.Reset();
    int index = 0;
    // Follows the order of the clause: with both set, year 2020 binds "2020-01-01" first and the
    // NIP second.
    if (rule.beforeYear) statement.BindText(++index, std::to_string(*rule.beforeYear) + "-01-01");
    if (rule.nip) statement.BindText(++index, *rule.nip);
    return statement;
  };

  WriteTransaction transaction(db);
  const std::unique_ptr<Statement> count = db.Prepare("SELECT count(*) FROM filing WHERE " + where);
  bindRule(*count).Step();
  const std::int64_t purged = count->Integer(0);
  // Ends the read, since SQLite refuses VACUUM while a statement is in progress.
  count->Reset();
  const std::unique_ptr<Statement> remove = db.Prepare("DELETE FROM filing WHERE " + where);
  bindRule(*remove).Step();
  db.Execute("DELETE FROM upo WHERE id NOT IN (SELECT upo_id FROM filing_upo)");
  transaction.Commit();
  // After the commit, because VACUUM cannot run inside a transaction; if it fails, the filings are
  // gone all the same.
  db.Execute(erase.after);
  return purged;
}

}  // namespace archive
