#pragma once
// The PDF renderer, loaded from beside the program only when a run asks for a PDF: Cairo, Pango
// and the fonts would otherwise slow down the start of every run.

#include <optional>
#include <string>
#include <string_view>

#include "app/upo_document/replacing_file.h"
#include "app/upo_pdf_module/pdf_module_abi.h"
#include "cli/loadable_module.h"

namespace cli {

class PdfModule {
 public:
  // Raises base::Exception saying why when the module cannot be found or loaded.
  PdfModule();

  // Writes the printable receipt of the UPO file's bytes to the file the user named `pdfPath`,
  // replacing a file there once complete, and returns how many values were too long to print
  // whole; raises base::Exception with the renderer's reason, and then no file is left behind.
  std::size_t Write(std::string_view upoFileBytes, const std::optional<std::string>& signatureLine,
                    const std::string& pdfPath) const;
  // The same, to a name the program made in an output folder.
  std::size_t Write(std::string_view upoFileBytes, const std::optional<std::string>& signatureLine,
                    const app::FolderEntry& entry) const;

 private:
  std::size_t Call(std::string_view upoFileBytes, const std::optional<std::string>& signatureLine, int folder,
                   const std::string& pdfPath) const;

  LoadableModule module_;
  app::pdf_module::WriteEntry write_;
};

}  // namespace cli
