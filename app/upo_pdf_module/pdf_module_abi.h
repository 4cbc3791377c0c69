#pragma once
// The PDF renderer as a loadable module: where it lies and its one C entry point. upo-fetch loads
// it only when a PDF is asked for, so that Cairo, Pango and the fonts cost nothing in other runs.

#include <cstddef>

namespace app::pdf_module {

// From the folder of the program that loads it; the build tree keeps the installed layout.
inline constexpr char kPathFromProgramFolder[] = "../lib/requestupo/upo-pdf.so";
// The version in the name keeps a module of another build from being called with other arguments.
inline constexpr char kWriteEntryName[] = "upo_pdf_write_v3";

// `folder` when the PDF goes to a file the user named.
inline constexpr int kNoFolder = -1;

// Writes the receipt of the UPO file's bytes (no file is left on failure): to the file the user
// named `pdfPath` when `folder` is kNoFolder; otherwise to the name `pdfPath` that the program
// made in the open folder `folder` (see app::ReplacingFile for the difference). `signatureLine`
// may be null. Returns 0 when written, and in `valuesCut` how many values were too long to print
// whole; otherwise the reason, cut to fit, as a zero-terminated text in `error` (of `errorSize`
// bytes, at least 1).
using WriteEntry = int (*)(const char* upoBytes, std::size_t upoSize, const char* signatureLine, int folder,
                           const char* pdfPath, std::size_t* valuesCut, char* error, std::size_t errorSize);

}  // namespace app::pdf_module
