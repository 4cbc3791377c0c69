// A UPO is the user's legal proof of filing: whichever road and carrier brought it, the file that
// "Save UPO" writes still holds the signed object exactly as the gateway signed it.

#include <gtest/gtest.h>

#include "tests/support/file_bytes.h"
#include "tests/support/gateway_answers.h"
#include "tests/support/local_gateway_settings.h"
#include "tests/support/pressed_form.h"
#include "tests/support/signed_object.h"
#include "tests/support/temp_folder.h"
#include "tests/support/test_gateway.h"

namespace {

struct Delivery {
  const char* name;
  testgw::PressFn press;
  testgw::UpoCarrier carrier;
};

class UpoSurvivesTest : public testing::TestWithParam<Delivery> {};

TEST_P(UpoSurvivesTest, SavedFileKeepsTheSignedObjectsCanonicalForm) {
  const std::string received = testgw::SampleUpo();
  testgw::TestGateway gateway;
  gateway.Enqueue(
      testgw::Reaction::Reply(testgw::RequestUpoHttpAnswer(received, 200, "OK", GetParam().carrier)));
  testgw::PressedForm pressed(testgw::LocalGatewaySettings(gateway.Url()));
  pressed.request.refId = "REF-1";

  pressed.Press(GetParam().press);
  ASSERT_TRUE(pressed.UpoReceived()) << pressed.MemoText();

  const testgw::TempFolder folder("upo-survives");
  const std::string path = folder / "saved.xml";
  pressed.form.XMLDocument1().SaveToFile(path);
  const std::string saved = testgw::ReadFileBytes(path);

  const std::string expected = testgw::CanonicalSignedObject(received);
  ASSERT_EQ(expected.rfind("<ds:Object", 0), 0u) << expected;
  EXPECT_EQ(testgw::CanonicalSignedObject(saved), expected);
  EXPECT_EQ(testgw::CanonicalSignedObject(pressed.MemoText()), expected);
}

INSTANTIATE_TEST_SUITE_P(
    RoadsAndCarriers, UpoSurvivesTest,
    testing::Values(Delivery{"RioCdata", testgw::PressRio, testgw::UpoCarrier::Cdata},
                    Delivery{"RioEscaped", testgw::PressRio, testgw::UpoCarrier::EscapedText},
                    Delivery{"SoapCdata", testgw::PressSoap, testgw::UpoCarrier::Cdata},
                    Delivery{"SoapEscaped", testgw::PressSoap, testgw::UpoCarrier::EscapedText}),
    [](const auto& param) { return std::string(param.param.name); });

}  // namespace
