#pragma once
// A file's bytes exactly as they are on disk: what a saved UPO's hash, signature check, printout
// and archived copy are taken over.

#include <string>
#include <utility>

#include "foundation/exception.h"

namespace base {

// "cannot read PATH: WHY", with WHY on its own for a report that names the file already.
class FileReadError : public Exception {
 public:
  FileReadError(const std::string& path, std::string reason)
      : Exception("cannot read " + path + ": " + reason), reason_(std::move(reason)) {}
  const std::string& Reason() const { return reason_; }

 private:
  std::string reason_;
};

// Raises FileReadError when the file cannot be opened or read.
std::string ReadFileBytes(const std::string& path);

}  // namespace base
