#pragma once
// Where a saved UPO goes. A regular file is written beside its target and renamed over it only
// once it is complete: a failed save leaves no half-written file and keeps the file it would have
// replaced. Anything else that can be opened for writing (a FIFO, a terminal, /dev/stdout) has no
// folder entry worth keeping and cannot be renamed over, so it is written in place.

#include <sys/types.h>

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "app/upo_document/byte_sink.h"

namespace app {

class ReplacingFile final : public ByteSink {
 public:
  // Opens where the bytes go; raises gate::Exception with the system's description when it
  // cannot, and refuses a target that carries no write permission bit at all.
  explicit ReplacingFile(const std::string& target);
  ReplacingFile(const ReplacingFile&) = delete;
  ReplacingFile& operator=(const ReplacingFile&) = delete;
  // A file that was not committed is removed.
  ~ReplacingFile() override;

  bool Write(std::string_view bytes) noexcept override;
  // Raises the failure that made Write refuse.
  [[noreturn]] void RaiseWriteFailure() const;
  // Puts the complete file in the target's place; raises gate::Exception on failure.
  void Commit();

 private:
  // `permissions`: those of the file being replaced; none for a new file.
  void CreateTemporary(std::optional<mode_t> permissions);
  void OpenInPlace();
  bool Flush() noexcept;
  bool WriteAll(std::string_view bytes) noexcept;
  void CloseDescriptor() noexcept;
  void Discard() noexcept;

  std::filesystem::path target_;
  std::filesystem::path temporary_;  // empty while writing in place
  int descriptor_ = -1;
  std::string pending_;  // bytes not yet handed to the system, written in large blocks
  int error_ = 0;
  bool committed_ = false;
};

}  // namespace app
