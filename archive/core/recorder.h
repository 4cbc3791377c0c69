#pragma once
// Writes into the archive: each ask as it happens, and saved UPO files brought in by import.

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "archive/core/archive.h"
#include "archive/core/ask_record.h"
#include "archive/core/status_words.h"

namespace archive {

// The gateway of an imported file, which the file does not name.
inline constexpr std::string_view kUnknownGateway = "unknown";

struct RecordedAsk {
  FilingStatus status = FilingStatus::Failed;
  std::optional<std::string> sha256;  // of the UPO this ask brought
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

  // Adds a saved UPO file to the open import transaction (begun when none is open): the filing of
  // the reference number its receipt names, on gateway "unknown". A file whose bytes are archived
  // already is left out. Raises ArchiveError (FaultKind::Refused) for a file that is no UPO, and
  // then the transaction goes on.
  ImportedUpo Import(std::string_view upoFileBytes, std::chrono::system_clock::time_point now);
  // Commits what Import added since the last commit.
  void CommitImports();

 private:
  struct Statements;
  Archive& archive_;
  std::unique_ptr<Statements> statements_;
  bool importOpen_ = false;
};

}  // namespace archive
