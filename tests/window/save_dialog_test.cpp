// `SaveDialog1` as it is set up, checked without showing it.

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "app/window/save_dialog.h"
#include "tests/window/window_fixture.h"

namespace windowtest {
namespace {

class SaveDialogTest : public ::testing::Test {
 protected:
  void SetUp() override { Application(); }
};

TEST_F(SaveDialogTest, IsASaveDialogThatConfirmsReplacingAFile) {
  const auto dialog = app::MakeSaveDialog(nullptr, "UPO.XML");
  EXPECT_EQ(dialog->windowTitle(), QString::fromUtf8("Gdzie zapisać UPO.XML"));
  EXPECT_EQ(dialog->acceptMode(), QFileDialog::AcceptSave);
  EXPECT_EQ(dialog->fileMode(), QFileDialog::AnyFile);
  EXPECT_EQ(dialog->defaultSuffix(), "XML");
  EXPECT_FALSE(dialog->testOption(QFileDialog::DontConfirmOverwrite));
  EXPECT_FALSE(dialog->testOption(QFileDialog::ReadOnly));
  EXPECT_TRUE(dialog->isSizeGripEnabled());
  EXPECT_EQ(dialog->maximumSize(), QSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX));
}

struct NameCase {
  const char* proposed;  // relative to the dialog's folder
  const char* chosen;
};
void PrintTo(const NameCase& entry, std::ostream* out) { *out << entry.proposed; }

class SaveDialogNameTest : public SaveDialogTest, public ::testing::WithParamInterface<NameCase> {};

TEST_P(SaveDialogNameTest, ProposesTheNameAndAddsTheDefaultExtensionToABareOne) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const auto dialog = app::MakeSaveDialog(nullptr, dir.filePath(GetParam().proposed));
  EXPECT_EQ(dialog->selectedFiles(), QStringList({dir.filePath(GetParam().chosen)}));
}

INSTANTIATE_TEST_SUITE_P(Names, SaveDialogNameTest,
                         ::testing::Values(NameCase{"UPO.XML", "UPO.XML"}, NameCase{"upo", "upo.XML"},
                                           NameCase{"upo.xml", "upo.xml"}, NameCase{"a.b.txt", "a.b.txt"}));

}  // namespace
}  // namespace windowtest
