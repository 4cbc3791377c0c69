#pragma once
// Where a saved UPO goes. A regular file is written beside its target and renamed over it only
// once it is complete: a failed save leaves no half-written file and keeps the file it would have
// replaced. The file being written is never readable by more people than the finished one.
//
// Two kinds of target are told apart. A file the user named is taken as the user means it: a
// symbolic link leads to the file that is replaced, and anything else that can be opened for
// writing (a FIFO, a terminal, /dev/stdout) has no folder entry worth keeping and cannot be
// renamed over, so it is written in place. A name the program made inside a folder that others
// may write to is taken strictly: it is looked up relative to the folder opened beforehand, and
// only a regular file of that name (or none) is replaced; a symbolic link or anything else there
// is refused, so that nobody can steer the program's writing elsewhere.

#include <sys/types.h>

#include <optional>
#include <string>
#include <string_view>

#include "app/upo_document/byte_sink.h"
#include "foundation/unique_fd.h"

namespace app {

// A name the program made, inside a folder it opened (see OutputFolder). The descriptor is
// borrowed: it must stay open while the entry is in use.
struct FolderEntry {
  int folder = -1;
  std::string name;
};

class ReplacingFile final : public ByteSink {
 public:
  // A file the user named. Opens where the bytes go; raises base::Exception with the system's
  // description when it cannot, and refuses a target that carries no write permission bit at all.
  explicit ReplacingFile(const std::string& target);
  // A name the program made in a folder. As above, and also refuses a symbolic link or anything
  // but a regular file of that name; every failure it raises starts with the name and ": ".
  explicit ReplacingFile(const FolderEntry& entry);
  ReplacingFile(const ReplacingFile&) = delete;
  ReplacingFile& operator=(const ReplacingFile&) = delete;
  // A file that was not committed is removed.
  ~ReplacingFile() override;

  bool Write(std::string_view bytes) noexcept override;
  // Raises the failure that made Write refuse.
  [[noreturn]] void RaiseWriteFailure() const;
  // Puts the complete file in the target's place; raises base::Exception on failure.
  void Commit();

 private:
  void OpenFolderOf(const std::string& target);
  // `mode`: the permissions the file is created with (the process umask may narrow them).
  void CreateTemporary(mode_t mode);
  void OpenInPlace(const std::string& target);
  void CommitTemporary();
  [[noreturn]] void RaiseSystemError(int error) const;
  bool Flush() noexcept;
  bool WriteAll(std::string_view bytes) noexcept;
  void Discard() noexcept;

  base::UniqueFd folder_;  // holds the target and the file written beside it
  std::string name_;       // the target's name in `folder_`
  std::string temporary_;  // the name of the file written beside it; empty while writing in place
  // What the finished file is given before it takes the target's place, when the umask may have
  // kept it from being created with that (the permissions of a file the user named).
  std::optional<mode_t> finalMode_;
  // Failures start with the name: in a folder of many files the description alone would not say
  // which one failed.
  std::string failurePrefix_;
  base::UniqueFd descriptor_;
  std::string pending_;  // bytes not yet handed to the system, written in large blocks
  int error_ = 0;
  bool committed_ = false;
};

}  // namespace app
