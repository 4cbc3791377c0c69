#include "cli/loadable_module.h"

#include <dlfcn.h>

#include <filesystem>
#include <system_error>

#include "foundation/exception.h"

namespace cli {
namespace {

constexpr std::string_view kCannotLoad = " cannot be loaded: ";
constexpr std::string_view kUnknownReason = "no reason given";

std::string LoaderError() {
  const char* reason = ::dlerror();
  return reason != nullptr ? reason : std::string(kUnknownReason);
}

}  // namespace

void LoadableModule::Unloader::operator()(void* handle) const noexcept { ::dlclose(handle); }

LoadableModule::LoadableModule(std::string_view what, const char* pathFromProgramFolder)
    : cannotLoad_(std::string(what) + std::string(kCannotLoad)) {
  std::error_code error;
  const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", error);
  if (error) throw base::Exception(cannotLoad_ + "/proc/self/exe: " + error.message());
  const std::filesystem::path path = (program.parent_path() / pathFromProgramFolder).lexically_normal();
  // RTLD_NODELETE: what the modules start cannot be stopped. GLib's type system cannot be unloaded,
  // nor what registered with it; xmlsec and libxslt hook into libxml2, which the program keeps.
  handle_.reset(::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE));
  if (!handle_) throw base::Exception(cannotLoad_ + LoaderError());
}

void* LoadableModule::Symbol(const char* name) const {
  void* entry = ::dlsym(handle_.get(), name);
  if (entry == nullptr) throw base::Exception(cannotLoad_ + LoaderError());
  return entry;
}

}  // namespace cli
