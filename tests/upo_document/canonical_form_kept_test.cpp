// What is saved must still verify against the Ministry's signature: the signed object's canonical
// form in the saved file is the one it had in the received text.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "app/upo_document/upo_document.h"
#include "foundation/xml/xml_ptr.h"
#include "tests/support/file_bytes.h"
#include "tests/support/sample_upo.h"
#include "tests/support/signed_object.h"
#include "tests/support/temp_folder.h"

namespace app {
namespace {

class UpoSignatureTest : public testing::TestWithParam<std::string> {};

TEST_P(UpoSignatureTest, SavedFileAndShownTextKeepTheSignedObjectsCanonicalForm) {
  const std::string received = testgw::SampleUpo(testgw::UpoShape{.lineBreak = GetParam()});
  const std::string expected = testgw::CanonicalSignedObject(received);
  ASSERT_NE(expected.find(testgw::kSampleUpoBlankRemarks), std::string::npos) << expected;

  UpoDocument document;
  LoadUpo(document, received);
  testgw::TempFolder folder;
  const std::string path = folder / "upo.xml";
  document.SaveToFile(path);

  EXPECT_EQ(testgw::CanonicalSignedObject(testgw::ReadFileBytes(path)), expected);
  EXPECT_EQ(testgw::CanonicalSignedObject(document.XML()), expected);
}

INSTANTIATE_TEST_SUITE_P(LineBreaks, UpoSignatureTest, testing::Values("\r\n", "\n"),
                         [](const testing::TestParamInfo<std::string>& param) {
                           return param.param == "\n" ? std::string("Lf") : std::string("CrLf");
                         });

}  // namespace
}  // namespace app
