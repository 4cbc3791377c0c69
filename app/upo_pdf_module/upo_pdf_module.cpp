// The module's one exported function; no exception crosses it.

#include <optional>
#include <string_view>
#include <type_traits>

#include "app/module_abi/guarded_entry.h"
#include "app/upo_pdf/upo_pdf.h"
#include "app/upo_pdf_module/pdf_module_abi.h"

extern "C" __attribute__((visibility("default"))) int upo_pdf_write_v3(
    const char* upoBytes, std::size_t upoSize, const char* signatureLine, int folder, const char* pdfPath,
    std::size_t* valuesCut, char* error, std::size_t errorSize) {
  // The entry point's type is the one its loader calls through.
  static_assert(std::is_same_v<decltype(&upo_pdf_write_v3), app::pdf_module::WriteEntry>);
  return app::module_abi::RunGuarded(
      [&] {
        app::PdfRenderInput input{std::string_view(upoBytes, upoSize), std::nullopt};
        if (signatureLine != nullptr) input.signatureLine = signatureLine;
        *valuesCut = folder == app::pdf_module::kNoFolder
                         ? app::WriteUpoPdf(input, pdfPath).valuesCut
                         : app::WriteUpoPdf(input, app::FolderEntry{folder, pdfPath}).valuesCut;
      },
      error, errorSize);
}
