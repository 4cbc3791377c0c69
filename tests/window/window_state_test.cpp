// The two states of the window, the gateway list, the memo's lines and the small buttons.

#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

#include <gtest/gtest.h>

#include <filesystem>

#include "app/upo_document/upo_document.h"
#include "tests/support/file_bytes.h"
#include "tests/support/pdf_text.h"
#include "tests/support/temp_folder.h"
#include "tests/window/window_fixture.h"

namespace windowtest {
namespace {

// Checks the window without any gateway, by setting its texts and document directly and reading
// the controls back. WindowStateTest builds the window, ReceiveUpo puts it in the state that
// follows a successful request, and StateView captures the buttons and texts for comparison in one
// step. The save tests start from that received state and script the file dialog through
// savePathAnswer_ and saveFormatAnswer_. Failures are then looked for in errorBoxes_.
constexpr const char* kUpo =
    "<?xml version=\"1.0\"?>\n<Potwierdzenie><NumerReferencyjny>abc</NumerReferencyjny></Potwierdzenie>";

struct StateView {
  bool rio, soap, saveUpo;
  QString status, statusOpis, memo;
  // The defaulted comparison takes in a member added later by itself; the printing below has to be
  // extended by hand.
  friend bool operator==(const StateView&, const StateView&) = default;
  friend std::ostream& operator<<(std::ostream& out, const StateView& v) {
    return out << "rio=" << v.rio << " soap=" << v.soap << " save=" << v.saveUpo << " status='"
               << v.status.toStdString() << "' opis='" << v.statusOpis.toStdString() << "' memo='"
               << v.memo.toStdString() << "'";
  }
};

class WindowStateTest : public WindowTest {
 protected:
  void SetUp() override {
    // The base fixture is set up first, as MakeWindow belongs to it.
    WindowTest::SetUp();
    MakeWindow();
  }

  StateView State() {
    // The values must follow the declaration order of StateView. Three are bool and three are
    // QString, so two swapped ones would still compile.
    return {Child<QPushButton>("Button_Rio").isEnabled(), Child<QPushButton>("Button_Soap").isEnabled(),
            Child<QPushButton>("Button_upo").isEnabled(), Child<QLineEdit>("ed_Status").text(),
            Child<QLineEdit>("ed_StatusOpis").text(),     Child<QPlainTextEdit>("Memo1").toPlainText()};
  }

  // The memo text the UPO document's XML text gives: its CR LF lines joined by LF.
  QString DocumentAsMemo() {
    QString text = QString::fromStdString(window_->Form().XMLDocument1().XML());
    text.replace("\r\n", "\n");
    if (text.endsWith('\n')) text.chop(1);
    return text;
  }

  // Stands in for a successful request. The log line is there to be replaced, which shows that the
  // memo ends up with the document alone. The document is loaded before SetUpoState(true), so that
  // its text is ready when the window switches to showing it.
  void ReceiveUpo() {
    window_->SetStatusText("200");
    window_->SetStatusOpisText("Dokument odebrany");
    window_->AppendMemoLine("#1 log line");
    app::LoadUpo(window_->Form().XMLDocument1(), kUpo);
    window_->SetUpoState(true);
  }

  void Click(const char* name) { Child<QPushButton>(name).click(); }
};

TEST_F(WindowStateTest, FollowsTheStateTableThroughItsTransitions) {
  // The two states differ only in the fields: empty in a new window, "?" once Button_again or a
  // request has reset them.
  const StateView initial{true, true, false, "", "", ""};
  const StateView ready{true, true, false, "?", "?", ""};
  EXPECT_EQ(State(), initial);

  // "Jeszcze raz ..." in the initial state: the fields get "?", the memo stays empty.
  Click("Button_again");
  EXPECT_EQ(State(), ready);

  ReceiveUpo();
  // Built after ReceiveUpo, because DocumentAsMemo reads the document that call loads.
  const StateView received{false, false, true, "200", "Dokument odebrany", DocumentAsMemo()};
  EXPECT_EQ(State(), received);
  EXPECT_TRUE(State().memo.contains("<NumerReferencyjny>abc</NumerReferencyjny>"));
  EXPECT_FALSE(State().memo.contains("#1 log line"));
  EXPECT_FALSE(Child<QLineEdit>("idx").isReadOnly());

  Click("Button_again");
  EXPECT_EQ(State(), ready);
  // The document keeps its UPO though it can no longer be saved.
  EXPECT_TRUE(window_->Form().XMLDocument1().Active());

  // The request buttons are disabled while a UPO is shown: clicking them does nothing.
  ReceiveUpo();
  Click("Button_Rio");
  Click("Button_Soap");
  // Both checks are needed. A request that started after all would change the fields or memo, or,
  // through Button_Soap, could show up only as an error box.
  EXPECT_EQ(State(), received);
  EXPECT_TRUE(errorBoxes_.empty());
}

// The lists and the reference number stay usable while a UPO is shown.
class UsableWithUpoTest : public WindowStateTest, public ::testing::WithParamInterface<const char*> {};

TEST_P(UsableWithUpoTest, StaysEnabledWhileAUpoIsShown) {
  ReceiveUpo();
  // Makes sure the window really is in the UPO state; otherwise an enabled control would prove
  // nothing.
  ASSERT_FALSE(Child<QPushButton>("Button_Rio").isEnabled());
  // QWidget is the common base of the line edit, the lists and the button, so one lookup serves
  // all the names.
  EXPECT_TRUE(Child<QWidget>(GetParam()).isEnabled());
}

INSTANTIATE_TEST_SUITE_P(Controls, UsableWithUpoTest,
                         ::testing::Values("idx", "bramka", "language", "Button_again"),
                         [](const auto& entry) { return std::string(entry.param); });

TEST_F(WindowStateTest, GatewayIsChosenByItsPositionInTheList) {
  auto& bramka = Child<QComboBox>("bramka");
  // The same settings the window was built with, so the URLs can be compared directly: position 0
  // gives productionUrl, position 1 testUrl.
  const app::FormSettings settings = Unreachable();
  EXPECT_EQ(window_->Form().GetGateURL(window_->CurrentRequest().gateway), settings.productionUrl);
  bramka.setCurrentIndex(1);
  EXPECT_EQ(window_->Form().GetGateURL(window_->CurrentRequest().gateway), settings.testUrl);
  // The texts do not matter, only the positions.
  bramka.setItemText(0, "Test");
  bramka.setItemText(1, "MF");
  EXPECT_EQ(window_->Form().GetGateURL(window_->CurrentRequest().gateway), settings.testUrl);
  bramka.setCurrentIndex(0);
  EXPECT_EQ(window_->Form().GetGateURL(window_->CurrentRequest().gateway), settings.productionUrl);
}

TEST_F(WindowStateTest, CommandsReadTheControlsAsTheUserLeftThem) {
  // The outer spaces must survive, since the reference number is passed on untrimmed, and the
  // Polish letters check the conversion to UTF-8.
  Child<QLineEdit>("idx").setText(QString::fromUtf8("  ref ąę  "));
  Child<QComboBox>("language").setCurrentIndex(2);
  const app::UpoRequest request = window_->CurrentRequest();
  EXPECT_EQ(request.refId, "  ref ąę  ");
  // The request carries both the position in the language list and its text, here 2 and "de".
  EXPECT_EQ(request.language, 2);
  EXPECT_EQ(request.languageText, "de");
  window_->SetStatusOpisText("opis ż");
  EXPECT_EQ(Child<QLineEdit>("ed_StatusOpis").text().toStdString(), "opis ż");
}

// Qt cuts a line edit's text at 32767 characters unless told otherwise, and setText leaves the
// view at the text's end.
class StatusFieldTest : public WindowStateTest, public ::testing::WithParamInterface<const char*> {};

TEST_P(StatusFieldTest, HoldsTextOfAnyLengthShownFromItsBeginning) {
  // 15 + 40000 + 7 = 40022 characters, well past 32767. A cut would lose " koniec", so the
  // comparison fails if the limit is left in place.
  const std::string text = "Początek opisu " + std::string(40000, 'x') + " koniec";
  window_->SetStatusText(text);
  window_->SetStatusOpisText(text);
  auto& field = Child<QLineEdit>(GetParam());
  EXPECT_EQ(field.text().toStdString(), text);
  // Position 0 keeps the start of a long text in view; after a plain setText the user would see
  // its end.
  EXPECT_EQ(field.cursorPosition(), 0);
}

INSTANTIATE_TEST_SUITE_P(Fields, StatusFieldTest, ::testing::Values("ed_Status", "ed_StatusOpis"),
                         [](const auto& entry) { return std::string(entry.param); });

// ---- the memo's lines -------------------------------------------------------------------------

struct MemoCase {
  // In the braces of a case the appended lines come before the text, although the test sets the
  // text first.
  const char* label;
  std::vector<std::string> appended;  // lines appended after the text was set
  std::string text;                   // set first
  QString shown;
};
void PrintTo(const MemoCase& entry, std::ostream* out) { *out << entry.label; }

class MemoLinesTest : public WindowStateTest, public ::testing::WithParamInterface<MemoCase> {};

TEST_P(MemoLinesTest, LineBreaksOfEveryKindStartNewLines) {
  // Replaces whatever the memo holds, so each case starts from its own text, even an empty one.
  window_->SetMemoText(GetParam().text);
  for (const std::string& line : GetParam().appended) window_->AppendMemoLine(line);
  EXPECT_EQ(Child<QPlainTextEdit>("Memo1").toPlainText(), GetParam().shown);
}

// CR LF counts as one break, so "a\r\nb\rc\nd" gives four lines. A final break opens no line: "#3"
// after "x\r\n" gives "x\n#3" with no gap. A memo without lines differs from one holding an empty
// line, though both read as "": the first "#1" gets no break before it, but after "" and "" the
// "a" lands on line three, "\n\na".
INSTANTIATE_TEST_SUITE_P(
    Texts, MemoLinesTest,
    ::testing::Values(MemoCase{"Empty", {}, "", ""}, MemoCase{"EveryBreak", {}, "a\r\nb\rc\nd", "a\nb\nc\nd"},
                      MemoCase{"FinalBreakAddsNoLine", {}, "a\r\n", "a"},
                      MemoCase{"EmptyLinesKept", {}, "a\r\n\r\nb", "a\n\nb"},
                      MemoCase{"AppendToEmpty", {"#1", "#2"}, "", "#1\n#2"},
                      MemoCase{"AppendAfterText", {"#3"}, "x\r\n", "x\n#3"},
                      MemoCase{"AppendedLineWithBreaks",
                               {"Błąd Get_eUPO()\rpowód", "Obiekt:\r\nkomunikat"},
                               "",
                               QString::fromUtf8("Błąd Get_eUPO()\npowód\nObiekt:\nkomunikat")},
                      MemoCase{"AppendedEmptyLines", {"", "", "a"}, "", "\n\na"},
                      MemoCase{"AppendedFinalBreak", {"a\r\n", "b"}, "", "a\nb"}),
    [](const auto& entry) { return std::string(entry.param.label); });

// ---- "Save UPO" -------------------------------------------------------------------------------

class SaveUpoTest : public WindowStateTest {
 protected:
  // The window has to exist before ReceiveUpo can fill it, hence the base call first.
  void SetUp() override {
    WindowStateTest::SetUp();
    ReceiveUpo();
  }

  static std::string Read(const std::filesystem::path& path) { return testgw::ReadFileBytes(path.string()); }

  // Must stay declared before dir_, which refers to the path inside it; members are initialised in
  // declaration order. Each test gets its own folder, so files can be counted.
  testgw::TempFolder folder_{"window-save"};
  const std::filesystem::path& dir_ = folder_.Path();
};

TEST_F(SaveUpoTest, SavesWhereTheUserChoseAndProposesThatPathNextTime) {
  const std::filesystem::path first = dir_ / "first.XML";
  const std::filesystem::path second = dir_ / "second.XML";
  const StateView before = State();

  // The answer the next save dialog gives. It stays in force until changed, and an empty optional
  // means the user cancelled.
  savePathAnswer_ = first.string();
  Click("Button_upo");
  savePathAnswer_ = second.string();
  Click("Button_upo");
  savePathAnswer_.reset();  // cancelled: nothing written, nothing changed
  Click("Button_upo");

  // One entry for each dialog: the default name first, then the path last saved to. The cancelled
  // dialog is recorded too, as it was opened with a proposal.
  EXPECT_EQ(proposedPaths_, (std::vector<std::string>{"UPO.XML", first.string(), second.string()}));
  const std::filesystem::path reference = dir_ / "reference.xml";
  // The reference is written by the document itself, so the button must save the same bytes
  // whatever their exact layout.
  window_->Form().XMLDocument1().SaveToFile(reference.string());
  EXPECT_EQ(Read(first), Read(reference));
  EXPECT_EQ(Read(second), Read(reference));
  // Equal files could both be empty; this shows that the UPO's content is really there.
  EXPECT_NE(Read(first).find("<NumerReferencyjny>abc</NumerReferencyjny>"), std::string::npos);
  // Three files: first, second and the reference. The cancelled click therefore wrote nothing.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir_), {}), 3);
  EXPECT_EQ(State(), before);
  EXPECT_TRUE(errorBoxes_.empty());
}

TEST_F(SaveUpoTest, PdfFilterWritesThePrintableReceiptOfTheSavedBytes) {
  const StateView before = State();
  const std::filesystem::path pdf = dir_ / "UPO.pdf";
  savePathAnswer_ = pdf.string();
  // The format comes from the chosen filter, separately from the path, so a test has to set both.
  saveFormatAnswer_ = app::SaveFormat::kPdf;
  Click("Button_upo");
  // The box's text is read only when the check fails, that is when there is at least one box, so
  // index 0 is valid.
  ASSERT_TRUE(errorBoxes_.empty()) << errorBoxes_[0].text;

  const std::filesystem::path reference = dir_ / "reference.xml";
  // The receipt prints a SHA-256 of the UPO file although only a PDF was written. Saving the XML
  // here gives the bytes that the printed digest must match.
  window_->Form().XMLDocument1().SaveToFile(reference.string());
  const std::vector<std::string> pages = testgw::PdfPageTexts(pdf.string());
  ASSERT_EQ(pages.size(), 1u);
  const std::string words = testgw::Words(pages[0]);
  // Searching backwards from position 0 can match only at the very start, so a result of 0 means
  // the page begins with this title.
  EXPECT_EQ(words.rfind("Urzędowe Poświadczenie Odbioru Dokumentu Elektronicznego", 0), 0u) << words;
  EXPECT_NE(words.find("Numer referencyjny abc"), std::string::npos) << words;
  EXPECT_NE(words.find("SHA-256 pliku UPO: " + testgw::Sha256sumOf(reference.string())), std::string::npos);
  EXPECT_EQ(State(), before);

  // The dialog opens with all files chosen again, so it goes on proposing the XML's name.
  savePathAnswer_.reset();
  Click("Button_upo");
  EXPECT_EQ(proposedPaths_, (std::vector<std::string>{"UPO.XML", "UPO.XML"}));
}

TEST_F(SaveUpoTest, FailedSaveReachesTheErrorDisplayAndChangesNothing) {
  const StateView before = State();
  // The parent folder does not exist, so the save fails whatever rights the user running the test
  // has.
  const std::string unwritable = (dir_ / "missing-folder" / "UPO.XML").string();
  savePathAnswer_ = unwritable;
  Click("Button_upo");

  ASSERT_EQ(errorBoxes_.size(), 1u);
  EXPECT_EQ(errorBoxes_[0].title, kErrorBoxTitle);
  std::string expected;
  // The same save is repeated directly to learn its message, whose wording may depend on the
  // system. The full stop is what the error display adds.
  try {
    window_->Form().XMLDocument1().SaveToFile(unwritable);
  } catch (const std::exception& error) {
    expected = std::string(error.what()) + ".";
  }
  // Catches the case where the direct save did not throw, which would leave nothing to compare
  // with.
  EXPECT_FALSE(expected.empty());
  EXPECT_EQ(errorBoxes_[0].text, expected);
  EXPECT_EQ(State(), before);
  // A failed save must not cost the user the UPO: the document stays loaded for another try.
  EXPECT_TRUE(window_->Form().XMLDocument1().Active());

  // The user can try again elsewhere; the dialog offers the path that failed.
  savePathAnswer_ = (dir_ / "UPO.XML").string();
  Click("Button_upo");
  // The last entry is what the retry's dialog proposed, before the new path was chosen.
  EXPECT_EQ(proposedPaths_.back(), unwritable);
  EXPECT_TRUE(std::filesystem::exists(dir_ / "UPO.XML"));
  // Still the box from the failed save; the successful retry added none.
  EXPECT_EQ(errorBoxes_.size(), 1u);
}

}  // namespace
}  // namespace windowtest
