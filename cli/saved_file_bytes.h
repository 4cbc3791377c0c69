#pragma once
// A saved UPO file's bytes exactly as they are on disk: what its printout's hash and its signature
// check are taken over.

#include <string>
#include <utility>

#include "foundation/exception.h"

namespace cli {

// "cannot read PATH: WHY", with WHY on its own for a report that names the file already.
class FileReadError : public base::Exception {
 public:
  FileReadError(const std::string& path, std::string reason)
      : base::Exception("cannot read " + path + ": " + reason), reason_(std::move(reason)) {}
  const std::string& Reason() const { return reason_; }

 private:
  std::string reason_;
};

// Raises FileReadError when the file cannot be opened or read.
std::string ReadSavedFileBytes(const std::string& path);

}  // namespace cli
