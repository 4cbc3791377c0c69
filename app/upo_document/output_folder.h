#pragma once
// A folder the program names files in (upo-fetch's --out-dir and --pdf-dir). It is opened once,
// and every file in it is then found relative to that open folder: the folder the user named stays
// the one written to, even if its path is changed meanwhile. What lies in it under the names the
// program makes is not trusted (see ReplacingFile).

#include <string>
#include <utility>

#include "app/upo_document/replacing_file.h"
#include "foundation/unique_fd.h"

namespace app {

class OutputFolder {
 public:
  // Makes the folder, and those above it, when missing, and opens it; raises base::Exception with
  // the system's description when it cannot.
  explicit OutputFolder(const std::string& path);

  // `name` in this folder; valid while the folder lives.
  FolderEntry Entry(std::string name) const { return FolderEntry{descriptor_.get(), std::move(name)}; }

 private:
  base::UniqueFd descriptor_;
};

}  // namespace app
