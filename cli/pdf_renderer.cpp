/*
 * Calls the renderer through a function pointer looked up in a module that is loaded at
 * construction. Both Write overloads end in Call, which passes plain pointers and lengths and
 * turns a nonzero return into an exception.
 */
#include "cli/pdf_renderer.h"

#include <array>

#include "foundation/exception.h"

namespace cli {
namespace {

constexpr std::string_view kWhat = "the PDF renderer";
constexpr std::size_t kReasonCapacity = 1024;

}  // namespace

// module_ is declared before write_, so it is loaded by the time the entry is looked up in it.
PdfModule::PdfModule()
    : module_(kWhat, app::pdf_module::kPathFromProgramFolder),
      write_(module_.Find<app::pdf_module::WriteEntry>(app::pdf_module::kWriteEntryName)) {}

std::size_t PdfModule::Write(std::string_view upoFileBytes, const std::optional<std::string>& signatureLine,
                             const std::string& pdfPath) const {
  return Call(upoFileBytes, signatureLine, app::pdf_module::kNoFolder, pdfPath);
}

std::size_t PdfModule::Write(std::string_view upoFileBytes, const std::optional<std::string>& signatureLine,
                             const app::FolderEntry& entry) const {
  return Call(upoFileBytes, signatureLine, entry.folder, entry.name);
}

std::size_t PdfModule::Call(std::string_view upoFileBytes, const std::optional<std::string>& signatureLine,
                            int folder, const std::string& pdfPath) const {
  // Zeroed, so that a failure that writes no reason still leaves an empty, terminated string.
  std::array<char, kReasonCapacity> reason{};
  std::size_t valuesCut = 0;
  // A null signature pointer keeps "no line given" apart from an empty line.
  const int failed =
      write_(upoFileBytes.data(), upoFileBytes.size(), signatureLine ? signatureLine->c_str() : nullptr,
             folder, pdfPath.c_str(), &valuesCut, reason.data(), reason.size());
  if (failed != 0) throw base::Exception(reason.data());
  return valuesCut;
}

}  // namespace cli
