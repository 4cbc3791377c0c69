#pragma once
// The UPO as a printable receipt: an A4 PDF with the receipt's elements as labelled rows, the
// entries of a collective UPO as one table, and at the foot of every page the SHA-256 of the UPO
// bytes it was made from, so that a printout and a file can be matched. Links no Qt.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "app/upo_document/byte_sink.h"
#include "app/upo_document/replacing_file.h"

namespace app {

struct PdfRenderInput {
  // The UPO file's bytes: as read from a file, or as "Save UPO" writes them. The hash is theirs.
  std::string_view upoBytes;
  // The result of a signature check, shown last when given.
  std::optional<std::string> signatureLine;
};

// What a printout could not show as the UPO has it.
struct PdfNotes {
  // Values longer than a printout carries, cut with "… (pominięto N znaków)".
  std::size_t valuesCut = 0;
};

// Writes the PDF to `sink`; false when the sink refused bytes (the sink knows why). Raises
// base::Exception when the UPO cannot be read, is too large to print, or the PDF cannot be made.
// `notes`, when given, receives what the printout left out.
bool RenderUpoPdf(const PdfRenderInput& input, ByteSink& sink, PdfNotes* notes = nullptr);

// Writes the PDF to `path`, replacing a file there only once it is complete; when anything fails,
// no file is left behind and base::Exception says why (a failure of the file itself after the
// path and ": ").
PdfNotes WriteUpoPdf(const PdfRenderInput& input, const std::string& path);
// The same, to a name the program made in an output folder (see ReplacingFile); a failure of the
// file itself starts with that name and ": ".
PdfNotes WriteUpoPdf(const PdfRenderInput& input, const FolderEntry& entry);

}  // namespace app
