// The picture of the archive window for the documentation, over the tests' small archive with its
// signed filing selected and checked. Disabled: scripts/screenshot runs it under Xvfb with the xcb
// platform.

#include <QImage>
#include <QPixmap>
#include <QPushButton>

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>

#include "tests/archive/ask_records.h"
#include "tests/archive/receipt_samples.h"
#include "tests/archive_window/archive_window_fixture.h"
#include "tests/support/certificate_factory.h"
#include "tests/support/signed_upo.h"

namespace archivewindowtest {
namespace {

constexpr const char* kScreenshotPathVariable = "UPO_ARCHIVE_SCREENSHOT";
constexpr int kSettleRounds = 20;

class ArchiveScreenshotTest : public ArchiveWindowTest {};

TEST_F(ArchiveScreenshotTest, DISABLED_ArchiveWindowWithACheckedSignature) {
  const char* path = std::getenv(kScreenshotPathVariable);
  ASSERT_NE(path, nullptr) << "set " << kScreenshotPathVariable << " to the PNG to write";
  const std::string file = temp / "archive.sqlite";
  MakeSmallArchive(file);
  const std::string root = temp / "root.pem";
  std::ofstream(root) << testgw::Pem({testgw::UpoSigningPki::Get().root.get()});
  app::ArchiveWindowSettings settings;
  settings.signerCaFile = root;
  MakeWindow(file, settings).show();
  ASSERT_TRUE(Select(kSigned));
  Child<QPushButton>("checkSignature").click();
  for (int i = 0; i < kSettleRounds; ++i) QApplication::processEvents();
  ASSERT_TRUE(window_->grab().toImage().save(QString::fromLocal8Bit(path), "PNG"));
}

}  // namespace
}  // namespace archivewindowtest
