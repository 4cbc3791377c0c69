// "See what is signed": the verdict on a wrapped UPO, and what its printout shows. A valid verdict
// and the printed receipt must always be the same element.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/upo_pdf/upo_pdf.h"
#include "app/upo_signature/upo_signature.h"
#include "foundation/exception.h"
#include "tests/support/pdf_text.h"
#include "tests/support/sample_upo.h"
#include "tests/support/temp_folder.h"
#include "tests/support/wrapped_upo.h"

namespace {

using testgw::WrappedUpo;

// Takes each row of a shared table of wrapped receipts through both the signature check and the
// PDF writer, and compares the outcomes with what the row expects. The parameter is an index into
// that table. A printed row must show the sample's reference number and not the forged one,
// whatever its verdict; an unprinted row must be refused because the receipt is ambiguous.
class SignedReceipt : public testing::TestWithParam<std::size_t> {
 protected:
  const WrappedUpo& Row() const { return testgw::WrappedUpos().at(GetParam()); }
  testgw::TempFolder folder{"signed-receipt"};
};

TEST_P(SignedReceipt, VerdictAndPrintoutSpeakOfTheSignedReceipt) {
  const WrappedUpo& row = Row();
  const std::string upo = row.upo();
  const app::SignatureVerdict verdict = app::UpoSignatureCheck().Check(upo);
  EXPECT_EQ(verdict.valid, row.valid) << verdict.error.value_or("(no error)");
  if (row.valid) {
    EXPECT_EQ(verdict.referenceNumber, std::string(testgw::kSampleUpoReferenceNumber));
  } else {
    // A missing error counts as an empty string here, so it fails against a non-empty expected
    // start instead of throwing.
    EXPECT_EQ(verdict.error.value_or("").rfind(row.errorStart, 0), 0u)
        << verdict.error.value_or("(no error)");
  }

  const std::string pdf = folder / "upo.pdf";
  // The printout is judged apart from the verdict, by its own field of the row.
  if (!row.printed) {
    try {
      app::WriteUpoPdf(app::PdfRenderInput{upo, std::nullopt}, pdf);
      ADD_FAILURE() << "a PDF was made";
    } catch (const base::Exception& error) {
      EXPECT_STREQ(error.what(),
                   "the file holds more than one Potwierdzenie element: which is the UPO cannot be told");
    }
    return;
  }
  app::WriteUpoPdf(app::PdfRenderInput{upo, std::nullopt}, pdf);
  const std::vector<std::string> pages = testgw::PdfPageTexts(pdf);
  ASSERT_EQ(pages.size(), 1u);
  const std::string words = testgw::Words(pages[0]);
  EXPECT_NE(words.find("Numer referencyjny " + std::string(testgw::kSampleUpoReferenceNumber)),
            std::string::npos)
      << words;
  // Finding the genuine number is not enough, as a forged receipt might be printed beside it.
  EXPECT_EQ(words.find(testgw::kForgedReferenceNumber), std::string::npos) << words;
}

// The range excludes its end, so indexes run from 0 to size - 1 and a row added to the table gets
// its test without a change here.
INSTANTIATE_TEST_SUITE_P(Shapes, SignedReceipt, testing::Range<std::size_t>(0, testgw::WrappedUpos().size()),
                         [](const auto& param) {
                           return std::string(testgw::WrappedUpos().at(param.param).name);
                         });

}  // namespace
