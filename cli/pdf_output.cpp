#include "cli/pdf_output.h"

#include <fcntl.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <ostream>
#include <system_error>

#include "cli/safe_file_name.h"
#include "cli/tool_name.h"
#include "gateway/base/errors.h"
#include "gateway/soap_https/unique_fd.h"

namespace cli {
namespace {

constexpr int kWritten = 0;
constexpr int kNotWritten = 1;
constexpr std::string_view kPdfExtension = ".pdf";
constexpr std::size_t kReadBlockSize = 64 * 1024;

[[noreturn]] void RaiseReadError(const std::string& path, int error) {
  throw gate::Exception("cannot read " + path + ": " + std::generic_category().message(error));
}

// The bytes exactly as they are on disk: their hash is what the printout shows.
std::string ReadFileBytes(const std::string& path) {
  const gate::UniqueFd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY));
  if (!fd.valid()) RaiseReadError(path, errno);
  std::string bytes;
  std::array<char, kReadBlockSize> block{};
  // Bounded by the file's end (or a read error).
  while (true) {
    const ssize_t got = ::read(fd.get(), block.data(), block.size());
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) RaiseReadError(path, errno);
    if (got == 0) return bytes;
    bytes.append(block.data(), static_cast<std::size_t>(got));
  }
}

}  // namespace

std::optional<std::string> PdfOutput::TargetFor(const std::string& refId) const {
  if (options_.pdf) return *options_.pdf;
  if (options_.pdfDir) return SafeFilePath(*options_.pdfDir, refId, kPdfExtension);
  return std::nullopt;
}

void PdfOutput::Write(std::string_view upoFileBytes, const std::optional<std::string>& signatureLine,
                      const std::string& target) {
  if (!module_) module_.emplace();
  module_->Write(upoFileBytes, signatureLine, target);
}

int RenderSavedUpo(const FetchOptions& options, std::ostream& err) {
  try {
    const std::string bytes = ReadFileBytes(*options.pdfFrom);
    PdfModule().Write(bytes, std::nullopt, *options.pdf);
  } catch (const std::exception& failure) {
    err << kToolName << ": " << failure.what() << '\n';
    return kNotWritten;
  }
  return kWritten;
}

}  // namespace cli
