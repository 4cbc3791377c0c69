/*
 * Maps a reference number to its output path, as text for reporting or as a target for writing.
 */
#include "cli/output_place.h"

#include "cli/safe_file_name.h"

namespace cli {

OutputPlace::OutputPlace(const std::optional<std::string>& file, const std::optional<std::string>& folder,
                         std::string_view extension)
    : file_(file), folderPath_(folder), extension_(extension) {}

std::string OutputPlace::PathFor(std::string_view refId) const {
  return file_ ? *file_ : SafeFilePath(*folderPath_, refId, extension_);
}

OutputTarget OutputPlace::TargetFor(std::string_view refId) {
  if (file_) return *file_;
  // If opening raises, folder_ stays empty, so the next reference number tries again.
  if (!folder_) folder_.emplace(*folderPath_);
  return folder_->Entry(SafeFileName(refId).append(extension_));
}

}  // namespace cli
