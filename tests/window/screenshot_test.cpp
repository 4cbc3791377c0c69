// The picture of the window for the documentation, after a successful request against the local
// gateway. Disabled: scripts/screenshot runs it under Xvfb with the xcb platform.

#include <QImage>
#include <QLineEdit>
#include <QPixmap>
#include <QPushButton>

#include <gtest/gtest.h>

#include <cstdlib>

#include "tests/support/gateway_answers.h"
#include "tests/support/test_gateway.h"
#include "tests/window/window_fixture.h"

namespace windowtest {
namespace {

constexpr const char* kScreenshotPathVariable = "UPO_SCREENSHOT";
constexpr int kSettleRounds = 20;

class ScreenshotTest : public WindowTest {};

TEST_F(ScreenshotTest, DISABLED_WindowAfterASuccessfulRequest) {
  const char* path = std::getenv(kScreenshotPathVariable);
  ASSERT_NE(path, nullptr) << "set " << kScreenshotPathVariable << " to the PNG to write";

  testgw::TestGateway gateway;
  gateway.Enqueue(testgw::Reaction::Reply(testgw::RequestUpoHttpAnswer(
      testgw::SampleUpo(), 200, "Przetwarzanie dokumentu zakończone poprawnie, pobierz UPO")));
  app::FormSettings settings;
  settings.productionUrl = gateway.Url();
  settings.trustFile = testgw::TestPki::Get().rootCaFile;
  MakeWindow(settings).show();
  Child<QLineEdit>("idx").setText("a1b2c3d4e5f6a7b8c9d0e1f2a3b4c5d6");
  Child<QPushButton>("Button_Rio").click();
  ASSERT_TRUE(Child<QPushButton>("Button_upo").isEnabled());
  for (int i = 0; i < kSettleRounds; ++i) QApplication::processEvents();

  ASSERT_TRUE(window_->grab().toImage().save(QString::fromLocal8Bit(path), "PNG"));
}

}  // namespace
}  // namespace windowtest
