// A UPO is the user's legal proof of filing: whichever road and carrier brought it, the file that
// "Save UPO" writes still holds the signed object exactly as the gateway signed it.

#include <gtest/gtest.h>

#include "app/core/headless_controls.h"
#include "app/core/rio_command.h"
#include "app/core/soap_command.h"
#include "app/core/upo_form.h"
#include "tests/support/file_bytes.h"
#include "tests/support/gateway_answers.h"
#include "tests/support/local_gateway_settings.h"
#include "tests/support/signed_object.h"
#include "tests/support/temp_folder.h"
#include "tests/support/test_gateway.h"

namespace {

struct Delivery {
  const char* name;
  void (*press)(app::UpoForm&);
  testgw::UpoCarrier carrier;
};

class UpoSurvivesTest : public testing::TestWithParam<Delivery> {};

TEST_P(UpoSurvivesTest, SavedFileKeepsTheSignedObjectsCanonicalForm) {
  const std::string received = testgw::SampleUpo();
  testgw::TestGateway gateway;
  gateway.Enqueue(
      testgw::Reaction::Reply(testgw::RequestUpoHttpAnswer(received, 200, "OK", GetParam().carrier)));
  app::HeadlessControls controls;
  app::UpoForm form(controls, testgw::LocalGatewaySettings(gateway.Url()));
  controls.SetIdxText("REF-1");

  GetParam().press(form);
  ASSERT_TRUE(controls.UpoReceived()) << controls.MemoText();

  const testgw::TempFolder folder("upo-survives");
  const std::string path = folder / "saved.xml";
  form.XMLDocument1().SaveToFile(path);
  const std::string saved = testgw::ReadFileBytes(path);

  const std::string expected = testgw::CanonicalSignedObject(received);
  ASSERT_EQ(expected.rfind("<ds:Object", 0), 0u) << expected;
  EXPECT_EQ(testgw::CanonicalSignedObject(saved), expected);
  EXPECT_EQ(testgw::CanonicalSignedObject(controls.MemoText()), expected);
}

INSTANTIATE_TEST_SUITE_P(
    RoadsAndCarriers, UpoSurvivesTest,
    testing::Values(Delivery{"RioCdata", app::RequestUpoRio, testgw::UpoCarrier::Cdata},
                    Delivery{"RioEscaped", app::RequestUpoRio, testgw::UpoCarrier::EscapedText},
                    Delivery{"SoapCdata", app::RequestUpoSoap, testgw::UpoCarrier::Cdata},
                    Delivery{"SoapEscaped", app::RequestUpoSoap, testgw::UpoCarrier::EscapedText}),
    [](const auto& param) { return std::string(param.param.name); });

}  // namespace
