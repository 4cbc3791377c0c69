#pragma once
// The one failure of the archive: what went wrong, and of which kind, so that a caller can tell a
// busy archive from a broken one without reading the text.

#include <stdexcept>
#include <string>

namespace archive {

enum class FaultKind {
  Busy,          // another writer held it past the busy time-out
  Corrupt,       // the file is damaged
  NotAnArchive,  // the file is no database at all
  CannotOpen,    // missing, unreadable, or its folder cannot be made
  Refused,       // a rule refuses it: others can write it, a network file system, a newer version
  ReadOnly,
  Full,
  Constraint,
  Other,
  BadName,  // the name itself is refused (a URI holding a password): a usage error
};

class ArchiveError : public std::runtime_error {
 public:
  ArchiveError(FaultKind kind, const std::string& message) : std::runtime_error(message), kind_(kind) {}
  FaultKind Kind() const { return kind_; }

 private:
  FaultKind kind_;
};

// An archive a later version made, refused and left as it is: told apart from other refusals so
// that a window can say that an update is what helps.
class NewerArchiveError : public ArchiveError {
 public:
  explicit NewerArchiveError(const std::string& message) : ArchiveError(FaultKind::Refused, message) {}
};

}  // namespace archive
