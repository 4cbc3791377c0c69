/*
 * Loads the PDF renderer as a shared library located relative to the running executable, and calls
 * it through a single function pointer. The constructor either resolves both library and entry
 * point or raises, so Write calls the pointer unchecked. The renderer reports failure by a nonzero
 * return and text in a buffer, which becomes a gate::Exception here.
 */
#include "cli/pdf_module.h"

#include <dlfcn.h>

#include <array>
#include <filesystem>
#include <system_error>

#include "gateway/base/errors.h"

namespace cli {
namespace {

constexpr std::string_view kCannotLoad = "the PDF renderer cannot be loaded: ";
constexpr std::string_view kUnknownReason = "no reason given";
constexpr std::size_t kReasonCapacity = 1024;

std::filesystem::path ModulePath() {
  std::error_code error;
  // The link names the running executable whatever the working directory or argv[0].
  const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", error);
  if (error) throw gate::Exception(std::string(kCannotLoad) + "/proc/self/exe: " + error.message());
  return (program.parent_path() / app::pdf_module::kPathFromProgramFolder).lexically_normal();
}

std::string LoaderError() {
  // dlerror clears its message when read, so it is called once and the pointer kept.
  const char* reason = ::dlerror();
  return reason != nullptr ? reason : std::string(kUnknownReason);
}

}  // namespace

void PdfModule::Unloader::operator()(void* handle) const noexcept { ::dlclose(handle); }

PdfModule::PdfModule() {
  const std::filesystem::path path = ModulePath();
  // RTLD_NODELETE: GLib's type system cannot be unloaded, and neither can what registered with it.
  handle_.reset(::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE));
  if (!handle_) throw gate::Exception(std::string(kCannotLoad) + LoaderError());
  write_ =
      reinterpret_cast<app::pdf_module::WriteEntry>(::dlsym(handle_.get(), app::pdf_module::kWriteEntryName));
  // handle_ already owns the library, so raising here still closes it.
  if (write_ == nullptr) throw gate::Exception(std::string(kCannotLoad) + LoaderError());
}

void PdfModule::Write(std::string_view upoFileBytes, const std::optional<std::string>& signatureLine,
                      const std::string& pdfPath) const {
  // Zeroed, so a failure that writes no reason gives an empty message.
  std::array<char, kReasonCapacity> reason{};
  const int failed =
      write_(upoFileBytes.data(), upoFileBytes.size(), signatureLine ? signatureLine->c_str() : nullptr,
             pdfPath.c_str(), reason.data(), reason.size());
  if (failed != 0) throw gate::Exception(reason.data());
}

}  // namespace cli
