// The PDF renderer on hostile bytes: a PDF, or one of the project's errors saying why none; never
// a crash. A PDF that is made is a PDF.

#include <string>

#include "app/upo_document/byte_sink.h"
#include "app/upo_pdf/upo_pdf.h"
#include "foundation/exception.h"
#include "fuzz/fuzz_support.h"

namespace {

constexpr std::string_view kPdfStart = "%PDF-";

class CollectingSink final : public app::ByteSink {
 public:
  bool Write(std::string_view bytes) noexcept override {
    if (head_.size() < kPdfStart.size()) head_.append(bytes.substr(0, kPdfStart.size() - head_.size()));
    return true;
  }
  const std::string& Head() const { return head_; }

 private:
  std::string head_;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  CollectingSink sink;
  try {
    if (!app::RenderUpoPdf(app::PdfRenderInput{fuzz::AsText(data, size), std::nullopt}, sink)) {
      fuzz::BrokenPromise("a sink that takes every byte is never refused");
    }
  } catch (const base::Exception&) {
    return 0;  // not a UPO it can print: refused with its reason
  }
  if (sink.Head() != kPdfStart) fuzz::BrokenPromise("what is made is a PDF");
  return 0;
}
