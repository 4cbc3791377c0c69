// The module's one exported function; no exception crosses it.

#include <algorithm>
#include <cstring>
#include <exception>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>

#include "app/upo_pdf/upo_pdf.h"
#include "app/upo_pdf_module/pdf_module_abi.h"

namespace {

constexpr int kWritten = 0;
constexpr int kFailed = 1;
constexpr std::string_view kUnknownFailure = "unknown failure";

void CopyReason(std::string_view reason, char* error, std::size_t errorSize) {
  if (error == nullptr || errorSize == 0) return;
  const std::size_t length = std::min(reason.size(), errorSize - 1);
  std::memcpy(error, reason.data(), length);
  error[length] = '\0';
}

}  // namespace

extern "C" __attribute__((visibility("default"))) int upo_pdf_write_v1(const char* upoBytes,
                                                                       std::size_t upoSize,
                                                                       const char* signatureLine,
                                                                       const char* pdfPath, char* error,
                                                                       std::size_t errorSize) {
  // The entry point's type is the one its loader calls through.
  static_assert(std::is_same_v<decltype(&upo_pdf_write_v1), app::pdf_module::WriteEntry>);
  try {
    app::PdfRenderInput input{std::string_view(upoBytes, upoSize), std::nullopt};
    if (signatureLine != nullptr) input.signatureLine = signatureLine;
    app::WriteUpoPdf(input, pdfPath);
    return kWritten;
  } catch (const std::exception& failure) {
    CopyReason(failure.what(), error, errorSize);
  } catch (...) {
    CopyReason(kUnknownFailure, error, errorSize);
  }
  return kFailed;
}
