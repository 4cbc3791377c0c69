#pragma once
// A fresh folder under the system's temporary folder, removed with everything in it when its
// owner goes.

#include <sys/types.h>

#include <filesystem>
#include <string>
#include <string_view>

namespace testgw {

class TempFolder {
 public:
  // The folder's name is `prefix` followed by a unique suffix.
  explicit TempFolder(std::string_view prefix = "upo-test");
  // Only the process that made the folder removes it: a forked child that exits normally must
  // not take its parent's files with it.
  ~TempFolder();
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;

  const std::filesystem::path& Path() const { return path_; }
  // The path of `name` inside the folder.
  std::string operator/(std::string_view name) const { return (path_ / name).string(); }

 private:
  std::filesystem::path path_;
  pid_t creator_;
};

}  // namespace testgw
