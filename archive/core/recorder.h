#pragma once
// Writes into the archive: each ask as it happens, and saved UPO files brought in by import.

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "archive/core/archive.h"
#include "archive/core/archive_error.h"
#include "archive/core/ask_record.h"
#include "archive/core/status_words.h"

namespace archive {

// The gateway of an imported file, which the file does not name.
inline constexpr std::string_view kUnknownGateway = "unknown";

struct RecordedAsk {
  FilingStatus status = FilingStatus::Failed;
  std::optional<std::string> sha256;  // of the UPO this ask brought
};

struct ReadUpo;

// What recording one ask of a group came to: what it recorded, or why nothing of it was kept.
struct GroupedAsk {
  std::optional<RecordedAsk> recorded;
  std::optional<ArchiveError> failure;
};

enum class ImportOutcome { Added, AlreadyArchived };

struct ImportedUpo {
  ImportOutcome outcome = ImportOutcome::Added;
  std::string refId;
};

class Recorder {
 public:
  explicit Recorder(Archive& archive);
  ~Recorder();

  // Records one ask, with its UPO and what the UPO says, in one transaction, committed before it
  // returns. Raises ArchiveError, and then nothing of it is kept.
  RecordedAsk Record(const AskRecord& ask);
  // Records asks in one transaction, each whole or not at all: one that fails leaves nothing of
  // itself and the others go on. One commit for many asks is what keeps a batch's recording cheap.
  // Gives each ask's outcome, in order. Raises ArchiveError when the transaction cannot begin or
  // commit, and then none of them is kept.
  std::vector<GroupedAsk> RecordGroup(std::span<const AskRecord* const> asks);

  // How many groups had an ask that failed, and so went in again ask by ask: what shows a fault of
  // writing a group together, which that second writing hides.
  std::size_t GroupsWrittenAgain() const { return groupsWrittenAgain_; }

  // Adds a saved UPO file to the open import transaction (begun when none is open): the filing of
  // the reference number its receipt names, on gateway "unknown". A file whose bytes are archived
  // already is left out. Raises ArchiveError (FaultKind::Refused) for a file that is no UPO, and
  // then the transaction goes on.
  ImportedUpo Import(std::string_view upoFileBytes, std::chrono::system_clock::time_point now);
  // Commits what Import added since the last commit.
  void CommitImports();

 private:
  struct Statements;
  // Writes asks, their UPOs already read, into the open transaction, in as few statements as
  // can be. No two of them may be of one filing.
  std::vector<RecordedAsk> WriteTogether(std::span<const AskRecord* const> asks,
                                         std::span<const std::optional<ReadUpo>> upos);
  // An ask of a filing that was there before it, its UPO (if any) stored as `upoId`.
  FilingStatus WriteToFiling(const AskRecord& ask, const ReadUpo* upo, std::optional<std::int64_t> upoId);
  // The group in one transaction; nothing when an ask of it failed, and then nothing was kept.
  std::optional<std::vector<GroupedAsk>> WriteGroupWhole(std::span<const AskRecord* const> asks,
                                                         std::span<const std::optional<ReadUpo>> upos);
  std::vector<GroupedAsk> WriteGroupAskByAsk(std::span<const AskRecord* const> asks,
                                             std::span<const std::optional<ReadUpo>> upos);
  class RecentUpos;
  Archive& archive_;
  std::unique_ptr<Statements> statements_;
  std::unique_ptr<RecentUpos> recentUpos_;
  bool importOpen_ = false;
  std::size_t groupsWrittenAgain_ = 0;
};

}  // namespace archive
