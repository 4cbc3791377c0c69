#include "app/core/upo_form.h"

#include <gtest/gtest.h>

#include "app/core/request_outcome.h"

namespace {

class UpoFormTest : public testing::Test {
 protected:
  app::UpoForm form{[] {
    app::FormSettings settings;
    settings.productionUrl = "https://prod/uslugi/dokumenty/";
    settings.testUrl = "https://test/uslugi/dokumenty/";
    return settings;
  }()};
};

// A UPO takes the memo's place: the log stays in the outcome all the same.
TEST_F(UpoFormTest, ReceivedUpoReplacesTheLogInTheMemo) {
  app::LoadUpo(form.XMLDocument1(), "<a>\r\n  <b/>\n</a>");
  app::RequestOutcome outcome;
  outcome.log = {"#1 - log"};
  outcome.upo = &form.XMLDocument1();
  EXPECT_EQ(app::MemoText(outcome), "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<a>\n  <b/>\n</a>");
  EXPECT_EQ(app::LogText(outcome), "#1 - log");
  EXPECT_EQ(outcome.status, "?");
  EXPECT_EQ(outcome.statusOpis, "?");
}

TEST_F(UpoFormTest, GatewayIsChosenByListPosition) {
  EXPECT_EQ(form.GetGateURL(0), "https://prod/uslugi/dokumenty/");
  EXPECT_EQ(form.GetGateURL(1), "https://test/uslugi/dokumenty/");
  EXPECT_EQ(form.GetGateURL(2), "");
}

TEST(FormSettings, EndpointsDeriveFromTheGatewayHosts) {
  app::FormSettings settings;
  EXPECT_EQ(settings.productionUrl, "https://bramka.e-deklaracje.mf.gov.pl/uslugi/dokumenty/");
  EXPECT_EQ(settings.testUrl, "https://test-bramka.edeklaracje.gov.pl/uslugi/dokumenty/");
}

TEST(RequestOutcome, LineBreaksInsideALogLineStartNewLines) {
  app::RequestOutcome outcome;
  outcome.log = {"Błąd Get_eUPO()\rreason", "", "a\r\nb\nc"};
  EXPECT_EQ(app::MemoText(outcome), "Błąd Get_eUPO()\nreason\n\na\nb\nc");
}

}  // namespace
