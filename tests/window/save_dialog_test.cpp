// `SaveDialog1` as it is set up, checked without showing it.

#include <QComboBox>
#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "app/window/save_dialog.h"
#include "tests/window/window_fixture.h"

namespace windowtest {
namespace {

// Qt needs its application object before any widget is built, so `SetUp` makes sure of it before a
// test creates a dialog.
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
  // The option is a negative one: when it is off, the dialog asks before replacing a file.
  EXPECT_FALSE(dialog->testOption(QFileDialog::DontConfirmOverwrite));
  EXPECT_FALSE(dialog->testOption(QFileDialog::ReadOnly));
  EXPECT_TRUE(dialog->isSizeGripEnabled());
  // Qt's own upper limit for widgets, which means that no maximum size is set.
  EXPECT_EQ(dialog->maximumSize(), QSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX));
}

TEST_F(SaveDialogTest, OffersAllFilesFirstAndByDefaultThenPdf) {
  const auto dialog = app::MakeSaveDialog(nullptr, "UPO.XML");
  EXPECT_EQ(dialog->nameFilters(), QStringList({"Wszystkie pliki (*)", "PDF (*.pdf)"}));
  EXPECT_EQ(dialog->selectedNameFilter(), "Wszystkie pliki (*)");
  EXPECT_EQ(app::ChosenFormat(*dialog), app::SaveFormat::kXml);
}

// The filter is picked the way a user picks it: from the dialog's list of file types.
void PickFilter(QFileDialog& dialog, int index) {
  // Finds the list by the object name it has inside Qt's own file dialog; a native dialog would
  // have no such child.
  auto* types = dialog.findChild<QComboBox*>("fileTypeCombo");
  // In a helper this assertion ends only the helper; the calling test goes on and fails at its
  // next expectations.
  ASSERT_NE(types, nullptr);
  // Setting the index from code does not emit the signals of a user's pick, so both are emitted by
  // hand below.
  types->setCurrentIndex(index);
  emit types->activated(index);
  emit types->textActivated(types->itemText(index));
}

// The last name need not equal the first: "a.b.txt" becomes "a.b.pdf" and then "a.b.XML", as the
// part after the last dot is replaced and the original extension is not remembered.
struct FilterCase {
  const char* proposed;
  const char* asPdf;
  const char* backToAllFiles;
};
void PrintTo(const FilterCase& entry, std::ostream* out) { *out << entry.proposed; }

class SaveDialogFilterTest : public SaveDialogTest, public ::testing::WithParamInterface<FilterCase> {};

// Both picks are made on one dialog, so the second starts from the PDF name the first has left.
TEST_P(SaveDialogFilterTest, PdfProposesThePdfNameAndAllFilesTheXmlOneAgain) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const auto dialog = app::MakeSaveDialog(nullptr, dir.filePath(GetParam().proposed));
  PickFilter(*dialog, 1);
  EXPECT_EQ(dialog->selectedFiles(), QStringList({dir.filePath(GetParam().asPdf)}));
  EXPECT_EQ(dialog->defaultSuffix(), "pdf");
  EXPECT_EQ(app::ChosenFormat(*dialog), app::SaveFormat::kPdf);
  PickFilter(*dialog, 0);
  EXPECT_EQ(dialog->selectedFiles(), QStringList({dir.filePath(GetParam().backToAllFiles)}));
  EXPECT_EQ(dialog->defaultSuffix(), "XML");
  EXPECT_EQ(app::ChosenFormat(*dialog), app::SaveFormat::kXml);
}

INSTANTIATE_TEST_SUITE_P(Names, SaveDialogFilterTest,
                         ::testing::Values(FilterCase{"UPO.XML", "UPO.pdf", "UPO.XML"},
                                           FilterCase{"upo", "upo.pdf", "upo.XML"},
                                           FilterCase{"a.b.txt", "a.b.pdf", "a.b.XML"},
                                           FilterCase{"druk.PDF", "druk.pdf", "druk.XML"}));

// Without a filter change an existing extension is kept, even "txt" or a lower-case "xml"; a name
// without one, such as "upo", gets ".XML".
struct NameCase {
  const char* proposed;  // relative to the dialog's folder
  const char* chosen;
};
void PrintTo(const NameCase& entry, std::ostream* out) { *out << entry.proposed; }

class SaveDialogNameTest : public SaveDialogTest, public ::testing::WithParamInterface<NameCase> {};

// The folder is new and empty, so no existing file or folder can influence the names.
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
