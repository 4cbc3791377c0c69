#pragma once
// Looking after an archive: its check, the signature verdicts found by it, backups, and purging
// what the retention period no longer covers.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "archive/core/archive.h"
#include "archive/core/ask_record.h"

namespace archive {

struct PurgeRule {
  std::optional<int> beforeYear{};   // filings received (without a UPO: last asked) before 1 January
  std::optional<std::string> nip{};  // filings whose receipt names this NIP; a collective UPO goes whole
};

class Upkeep {
 public:
  explicit Upkeep(Archive& archive) : archive_(archive) {}

  std::vector<std::string> IntegrityProblems() { return archive_.Db().IntegrityProblems(); }
  void SetSignature(const std::string& sha256, const SignatureRecord& signature);
  // An online copy into `file`, made new (an existing file is not replaced), that only its owner
  // can read.
  void Backup(const std::string& file) { archive_.Db().Backup(file); }
  // Removes what `rule` names, overwriting the freed space, and gives the file back its size.
  // Returns how many filings went.
  std::int64_t Purge(const PurgeRule& rule);

 private:
  Archive& archive_;
};

}  // namespace archive
