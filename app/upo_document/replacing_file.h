#pragma once
// A file written beside its target and renamed over it only once it is complete: a failed save
// leaves no half-written file and keeps the file it would have replaced.

#include <filesystem>
#include <string>
#include <string_view>

#include "app/upo_document/byte_sink.h"

namespace app {

class ReplacingFile final : public ByteSink {
 public:
  // Creates the new file in the target's folder; raises gate::Exception with the system's
  // description when it cannot.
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
  bool Flush() noexcept;
  bool WriteAll(std::string_view bytes) noexcept;
  void CloseDescriptor() noexcept;

  std::filesystem::path target_;
  std::filesystem::path temporary_;
  int descriptor_ = -1;
  std::string pending_;  // bytes not yet handed to the system, written in large blocks
  int error_ = 0;
  bool committed_ = false;
};

}  // namespace app
