#include "app/core/upo_form.h"

#include <gtest/gtest.h>

#include "app/core/headless_controls.h"

namespace {

class UpoFormTest : public testing::Test {
 protected:
  app::HeadlessControls controls;
  app::UpoForm form{controls, [] {
                      app::FormSettings settings;
                      settings.productionUrl = "https://prod/uslugi/dokumenty/";
                      settings.testUrl = "https://test/uslugi/dokumenty/";
                      return settings;
                    }()};
};

TEST_F(UpoFormTest, ReadyStateResetsStatusAndMemo) {
  controls.SetMemoText("old log");
  controls.SetStatusText("200");
  form.SetUpoState(false);
  EXPECT_FALSE(controls.UpoReceived());
  EXPECT_TRUE(controls.RequestButtonsEnabled());
  EXPECT_EQ(controls.StatusText(), "?");
  EXPECT_EQ(controls.StatusOpisText(), "?");
  EXPECT_TRUE(controls.MemoLines().empty());
}

TEST_F(UpoFormTest, UpoReceivedStateReplacesTheLogWithTheDocumentText) {
  app::LoadUpo(form.XMLDocument1(), "<a>\n  <b/>\n</a>");
  form.LogLine("#1 - log");
  controls.SetStatusText("200");
  form.SetUpoState(true);
  EXPECT_TRUE(controls.UpoReceived());
  EXPECT_FALSE(controls.RequestButtonsEnabled());
  EXPECT_EQ(controls.StatusText(), "200");
  EXPECT_EQ(controls.MemoText(), "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<a>\n  <b/>\n</a>");
}

TEST_F(UpoFormTest, GatewayIsChosenByListPosition) {
  controls.SetBramkaIndex(0);
  EXPECT_EQ(form.GetGateURL(), "https://prod/uslugi/dokumenty/");
  controls.SetBramkaIndex(1);
  EXPECT_EQ(form.GetGateURL(), "https://test/uslugi/dokumenty/");
  controls.SetBramkaIndex(2);
  EXPECT_EQ(form.GetGateURL(), "");
}

TEST(FormSettings, EndpointsDeriveFromTheGatewayHosts) {
  app::FormSettings settings;
  EXPECT_EQ(settings.productionUrl, "https://bramka.e-deklaracje.mf.gov.pl/uslugi/dokumenty/");
  EXPECT_EQ(settings.testUrl, "https://test-bramka.edeklaracje.gov.pl/uslugi/dokumenty/");
}

TEST(HeadlessControls, LineBreaksInsideALineStartNewLines) {
  app::HeadlessControls controls;
  controls.AppendMemoLine("Błąd Get_eUPO()\rreason");
  controls.AppendMemoLine("");
  controls.AppendMemoLine("a\r\nb\nc");
  EXPECT_EQ(controls.MemoText(), "Błąd Get_eUPO()\nreason\n\na\nb\nc");
}

}  // namespace
