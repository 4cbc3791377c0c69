#include "app/upo_document/output_folder.h"

#include <fcntl.h>

#include <cerrno>
#include <filesystem>
#include <system_error>

#include "app/upo_document/upo_document_texts.h"
#include "foundation/exception.h"

namespace app {
namespace {

[[noreturn]] void RaiseSystemError(const std::error_code& error) {
  throw base::Exception(upo_texts::FailureDescription(error.message()));
}

}  // namespace

OutputFolder::OutputFolder(const std::string& path) {
  std::error_code made;
  std::filesystem::create_directories(path, made);
  if (made) RaiseSystemError(made);
  // The user named the folder, so a link to a folder is followed here, as a shell would.
  descriptor_.reset(::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (!descriptor_.valid()) RaiseSystemError(std::error_code(errno, std::generic_category()));
}

}  // namespace app
