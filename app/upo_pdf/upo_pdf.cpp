#include "app/upo_pdf/upo_pdf.h"

#include <cairo-pdf.h>

#include "app/upo_digest/sha256_hex.h"
#include "app/upo_document/replacing_file.h"
#include "app/upo_pdf/page_composer.h"
#include "app/upo_pdf/page_geometry.h"
#include "app/upo_pdf/pdf_handles.h"
#include "app/upo_pdf/print_limits.h"
#include "app/upo_pdf/printed_items.h"
#include "app/upo_pdf/receipt_content.h"
#include "app/upo_pdf/text_shaper.h"
#include "app/upo_pdf/upo_pdf_texts.h"
#include "foundation/exception.h"
#include "gateway/xml/xml_parse.h"

namespace app {
namespace {

// A file's bytes: the encoding comes from a byte order mark or the declaration; blank text between
// elements means nothing on paper.
constexpr gate::xml::ParseOptions kFileParseOptions{.keepBlankText = false, .textIsUtf8 = false};

pdf::ReceiptContent ReadUpo(std::string_view bytes) {
  pdf::CheckMarkupSize(bytes);
  gate::xml::ParseFailure failure;
  const base::xml::DocPtr doc = gate::xml::TryParseDocument(bytes, kFileParseOptions, failure);
  if (!doc) {
    throw base::Exception(std::string(pdf::texts::kUnreadableUpo) + failure.reason +
                          std::string(pdf::texts::kAtLine) + std::to_string(failure.line) + ")");
  }
  pdf::ReceiptContent content = pdf::ReadReceipt(*doc);
  pdf::CheckTextSize(content);
  return content;
}

cairo_status_t WriteToSink(void* closure, const unsigned char* data, unsigned int length) {
  auto& sink = *static_cast<ByteSink*>(closure);
  return sink.Write(std::string_view(reinterpret_cast<const char*>(data), length)) ? CAIRO_STATUS_SUCCESS
                                                                                   : CAIRO_STATUS_WRITE_ERROR;
}

void RaiseCairoFailure(cairo_status_t status) {
  throw base::Exception(std::string(pdf::texts::kRenderFailed) + cairo_status_to_string(status));
}

bool RenderReceipt(const pdf::ReceiptContent& content, const PdfRenderInput& input, ByteSink& sink,
                   PdfNotes* notes) {
  const std::string hash = Sha256Hex(input.upoBytes);
  pdf::SurfacePtr surface(
      cairo_pdf_surface_create_for_stream(WriteToSink, &sink, pdf::kPortrait.width, pdf::kPortrait.height));
  if (const cairo_status_t status = cairo_surface_status(surface.get()); status != CAIRO_STATUS_SUCCESS) {
    RaiseCairoFailure(status);
  }
  cairo_pdf_surface_set_metadata(surface.get(), CAIRO_PDF_METADATA_TITLE,
                                 std::string(pdf::texts::kTitle).c_str());
  cairo_pdf_surface_set_metadata(surface.get(), CAIRO_PDF_METADATA_CREATOR,
                                 std::string(pdf::texts::kCreator).c_str());
  {
    const pdf::CairoPtr cr(cairo_create(surface.get()));
    pdf::TextShaper shaper(*cr);
    const pdf::PrintedItems items(content, input.signatureLine, shaper);
    // The page size holds from the first page on; the table decides it.
    cairo_pdf_surface_set_size(surface.get(), items.Page().width, items.Page().height);
    pdf::ComposePages(items, shaper, hash, *cr);
    if (notes) notes->valuesCut = content.valuesCut + items.CellsCut();
  }
  cairo_surface_finish(surface.get());
  const cairo_status_t status = cairo_surface_status(surface.get());
  if (status == CAIRO_STATUS_WRITE_ERROR) return false;
  if (status != CAIRO_STATUS_SUCCESS) RaiseCairoFailure(status);
  return true;
}

// `target`: a file the user named, or a name the program made in a folder.
template <typename Target>
PdfNotes WriteReceiptFile(const pdf::ReceiptContent& content, const PdfRenderInput& input,
                          const Target& target) {
  PdfNotes notes;
  ReplacingFile file(target);
  if (!RenderReceipt(content, input, file, &notes)) file.RaiseWriteFailure();
  file.Commit();
  return notes;
}

}  // namespace

bool RenderUpoPdf(const PdfRenderInput& input, ByteSink& sink, PdfNotes* notes) {
  return RenderReceipt(ReadUpo(input.upoBytes), input, sink, notes);
}

PdfNotes WriteUpoPdf(const PdfRenderInput& input, const std::string& path) {
  // Read first: a UPO that cannot be read must not even leave a temporary file.
  const pdf::ReceiptContent content = ReadUpo(input.upoBytes);
  try {
    return WriteReceiptFile(content, input, path);
  } catch (const base::Exception& failure) {
    // The system's description alone would not say which of the files involved it is about.
    throw base::Exception(path + ": " + failure.what());
  }
}

PdfNotes WriteUpoPdf(const PdfRenderInput& input, const FolderEntry& entry) {
  // The failures of a file in a folder already start with its name.
  return WriteReceiptFile(ReadUpo(input.upoBytes), input, entry);
}

}  // namespace app
