// Not a test: draws the README's picture of a printed page (scripts/pdf-picture runs it), the first
// page of a collective UPO of the tests, as pdftoppm renders it.

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "app/upo_pdf/upo_pdf.h"
#include "tests/support/process_runner.h"
#include "tests/support/sample_upo.h"
#include "tests/support/temp_folder.h"

namespace {

constexpr const char* kPicturePathVariable = "UPO_PDF_PICTURE";
constexpr char kPdfToPpm[] = "/usr/bin/pdftoppm";
// Enough to read the table on a screen, small enough for the README.
constexpr char kDotsPerInch[] = "80";
constexpr std::size_t kEntries = 40;

TEST(PagePictureTest, DISABLED_FirstPageOfACollectiveUpo) {
  const char* path = std::getenv(kPicturePathVariable);
  ASSERT_NE(path, nullptr) << "set " << kPicturePathVariable << " to the PNG to write";
  testgw::TempFolder folder{"upo-pdf-picture"};
  const std::string pdf = folder / "upo.pdf";
  app::WriteUpoPdf(app::PdfRenderInput{testgw::CollectiveUpo(0, kEntries).text, std::nullopt}, pdf);
  const testproc::ProcessResult run =
      testproc::Run(kPdfToPpm, {"-png", "-r", kDotsPerInch, "-f", "1", "-l", "1", "-singlefile", pdf,
                                std::string(path).substr(0, std::string(path).rfind(".png"))});
  EXPECT_EQ(run.exitCode, 0) << run.err;
}

}  // namespace
