#pragma once
// Where one kind of a run's output goes: to a file the user named (--out, --pdf), or to a file
// named after each reference number in a folder (--out-dir, --pdf-dir). The folder is made and
// opened the first time something goes there, and stays open for the rest of the run.

#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "app/upo_document/output_folder.h"
#include "app/upo_document/replacing_file.h"

namespace cli {

// A file the user named, or a name the program made in the opened folder: the two are replaced
// under different rules (see app::ReplacingFile).
using OutputTarget = std::variant<std::string, app::FolderEntry>;

class OutputPlace {
 public:
  // At most one of `file` and `folder`; neither when this output was not asked for.
  OutputPlace(const std::optional<std::string>& file, const std::optional<std::string>& folder,
              std::string_view extension);

  bool Asked() const { return file_ || folderPath_; }
  // Where `refId`'s output goes, as reported. Asked only.
  std::string PathFor(std::string_view refId) const;
  // Where `refId`'s output is written; the folder is made and opened the first time, and raises
  // base::Exception when it cannot be. Asked only.
  OutputTarget TargetFor(std::string_view refId);

 private:
  std::optional<std::string> file_;
  std::optional<std::string> folderPath_;
  std::string extension_;
  std::optional<app::OutputFolder> folder_;
};

}  // namespace cli
