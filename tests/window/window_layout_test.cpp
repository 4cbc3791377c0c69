// The window as it opens: controls, captions, geometry, focus and tab order, and how the controls
// follow the window's edges.

#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>

#include <gtest/gtest.h>

#include "app/window/anchored_geometry.h"
#include "tests/window/window_fixture.h"

namespace windowtest {
namespace {

// `name` is the Qt object name by which the fixture finds the control; `geometry` holds x, y,
// width and height.
struct ControlCase {
  const char* name;
  QRect geometry;
};

// Where every control sits when the window has its designed client area of 447 x 322.
const ControlCase kDesignedControls[] = {
    {"idx", {8, 27, 233, 21}},
    {"bramka", {256, 15, 57, 21}},
    {"language", {256, 44, 57, 21}},
    {"Button_Rio", {323, 11, 116, 25}},
    {"Button_Soap", {323, 42, 116, 25}},
    {"ed_Status", {8, 77, 53, 21}},
    {"ed_StatusOpis", {77, 77, 359, 21}},
    {"Memo1", {8, 104, 431, 177}},
    {"Button_upo", {8, 288, 81, 25}},
    {"Button_again", {105, 288, 96, 25}},
    {"JvgLabel1", {344, 295, 92, 16}},
};
void PrintTo(const ControlCase& entry, std::ostream* out) { *out << entry.name; }

// Reads the text by trying the widget kinds in turn. Another kind, such as a combo box, gives an
// empty string, which is why `InitialControl` rows leave out "bramka" and "language"; their items
// are checked in `ControlsHaveTheirInitialModes`.
QString Text(QWidget& widget) {
  if (auto* edit = qobject_cast<QLineEdit*>(&widget)) return edit->text();
  if (auto* button = qobject_cast<QPushButton*>(&widget)) return button->text();
  if (auto* memo = qobject_cast<QPlainTextEdit*>(&widget)) return memo->toPlainText();
  if (auto* label = qobject_cast<QLabel*>(&widget)) return label->text();
  return {};
}

class WindowLayoutTest : public WindowTest {
 protected:
  // The base class comes first because the window needs the application object. Showing and
  // activating the window queue events, and handling them here lets the focus and the geometry
  // settle before a test looks at them.
  void SetUp() override {
    WindowTest::SetUp();
    MakeWindow().show();
    window_->activateWindow();
    QApplication::processEvents();
  }

  // Relative to the parent widget, as Qt gives it. A wrong name makes `Child` throw, so it fails
  // the test instead of comparing an empty rectangle.
  QRect Geometry(const char* name) { return Child<QWidget>(name).geometry(); }
};

TEST_F(WindowLayoutTest, OpensWithTheDesignedCaptionAndSize) {
  EXPECT_EQ(window_->objectName(), "Form1");
  EXPECT_EQ(window_->windowTitle(), "requestUPO - bramka MF");
  EXPECT_EQ(window_->size(), QSize(447, 322));
  // No lower limit: the resize tests shrink the window below the space its controls take and need
  // this.
  EXPECT_EQ(window_->minimumSize(), QSize(0, 0));
}

class DesignedControlTest : public WindowLayoutTest, public ::testing::WithParamInterface<ControlCase> {};

TEST_P(DesignedControlTest, OpensWhereItWasDesigned) {
  EXPECT_EQ(Geometry(GetParam().name), GetParam().geometry);
}

// The object name becomes part of the test name, so it may hold only letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P(Controls, DesignedControlTest, ::testing::ValuesIn(kDesignedControls),
                         [](const auto& entry) { return std::string(entry.param.name); });

struct InitialControl {
  const char* name;
  const char* text;
  bool enabled;
};
void PrintTo(const InitialControl& entry, std::ostream* out) { *out << entry.name; }

class InitialControlTest : public WindowLayoutTest, public ::testing::WithParamInterface<InitialControl> {};

// `enabled` matters most for "Button_upo", the one row that starts disabled.
TEST_P(InitialControlTest, HasItsInitialTextAndState) {
  QWidget& widget = Child<QWidget>(GetParam().name);
  EXPECT_EQ(Text(widget), QString::fromUtf8(GetParam().text));
  EXPECT_EQ(widget.isEnabled(), GetParam().enabled);
}

INSTANTIATE_TEST_SUITE_P(
    Controls, InitialControlTest,
    ::testing::Values(InitialControl{"idx", "", true}, InitialControl{"Button_Rio", "requestUPO / RIO", true},
                      InitialControl{"Button_Soap", "requestUPO / Soap", true},
                      InitialControl{"ed_Status", "", true}, InitialControl{"ed_StatusOpis", "", true},
                      InitialControl{"Memo1", "", true}, InitialControl{"Button_upo", "Save UPO", false},
                      InitialControl{"Button_again", "Jeszcze raz ...", true},
                      InitialControl{"JvgLabel1", "requestupo", true}),
    [](const auto& entry) { return std::string(entry.param.name); });

TEST_F(WindowLayoutTest, ControlsHaveTheirInitialModes) {
  EXPECT_FALSE(Child<QLineEdit>("idx").isReadOnly());
  EXPECT_TRUE(Child<QLineEdit>("ed_Status").isReadOnly());
  EXPECT_TRUE(Child<QLineEdit>("ed_StatusOpis").isReadOnly());

  // Collects the entries in order, so the comparisons below cover their number and sequence too.
  const auto items = [](QComboBox& box) {
    QStringList list;
    for (int i = 0; i < box.count(); ++i) list << box.itemText(i);
    return list;
  };
  auto& bramka = Child<QComboBox>("bramka");
  auto& language = Child<QComboBox>("language");
  EXPECT_EQ(items(bramka), QStringList({"MF", "Test"}));
  EXPECT_EQ(items(language), QStringList({"pl", "en", "de"}));
  EXPECT_EQ(bramka.currentIndex(), 0);
  EXPECT_EQ(language.currentIndex(), 0);
  EXPECT_FALSE(bramka.isEditable());
  EXPECT_FALSE(language.isEditable());

  auto& memo = Child<QPlainTextEdit>("Memo1");
  EXPECT_TRUE(memo.isReadOnly());
  // Read-only must not mean untouchable: the user can still select text with the mouse or the
  // keyboard in order to copy it.
  EXPECT_TRUE(memo.textInteractionFlags() & Qt::TextSelectableByMouse);
  EXPECT_TRUE(memo.textInteractionFlags() & Qt::TextSelectableByKeyboard);
  // Long lines stay whole, so the horizontal scroll bar has something to do.
  EXPECT_EQ(memo.lineWrapMode(), QPlainTextEdit::NoWrap);
  EXPECT_EQ(memo.horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
  EXPECT_EQ(memo.verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);

  auto& mark = Child<QLabel>("JvgLabel1");
  EXPECT_EQ(mark.font().family(), "Arial");
  EXPECT_EQ(mark.font().pointSize(), 8);
  EXPECT_EQ(mark.focusPolicy(), Qt::NoFocus);
  EXPECT_EQ(window_->font().pointSize(), 8);
}

struct LabelledField {
  const char* field;
  const char* caption;
};
void PrintTo(const LabelledField& entry, std::ostream* out) { *out << entry.field; }

class LabelledFieldTest : public WindowLayoutTest, public ::testing::WithParamInterface<LabelledField> {};

// The label is found through its buddy link to the field and not by a name, so the test also fails
// when that link is missing.
TEST_P(LabelledFieldTest, LabelSitsThreePixelsAboveItsFieldAndNamesIt) {
  QWidget& field = Child<QWidget>(GetParam().field);
  const QLabel* label = nullptr;
  for (const QLabel* candidate : window_->findChildren<QLabel*>()) {
    if (candidate->buddy() == &field) label = candidate;
  }
  // Stops the test when no label has the field as its buddy, since the lines below dereference it.
  ASSERT_NE(label, nullptr);
  EXPECT_EQ(label->text(), QString::fromUtf8(GetParam().caption));
  EXPECT_EQ(field.accessibleName(), QString::fromUtf8(GetParam().caption));
  EXPECT_EQ(label->geometry().left(), field.geometry().left());
  EXPECT_EQ(label->geometry().height(), 13);
  // `bottom()` is the last row inside a QRect, so + 1 gives the first row below it and + 3 is the
  // gap. For "idx" with its top at 27, a label 13 high starts at 11 and ends at 23: 23 + 1 + 3 =
  // 27.
  EXPECT_EQ(label->geometry().bottom() + 1 + 3, field.geometry().top());
  // The label is exactly as wide as its caption in its font, so no fixed width is expected here.
  EXPECT_EQ(label->width(), label->fontMetrics().horizontalAdvance(label->text()));
}

INSTANTIATE_TEST_SUITE_P(Fields, LabelledFieldTest,
                         ::testing::Values(LabelledField{"idx", "Numer referencyjny [RefId:]"},
                                           LabelledField{"ed_Status", "Status"},
                                           LabelledField{"ed_StatusOpis", "opis statusu"}),
                         [](const auto& entry) { return std::string(entry.param.field); });

// Records the focused control and then sends it a Tab. Ten rounds give ten names: nine enabled
// controls and then "idx" again, which shows that the order closes into a ring. "Memo1" has to let
// Tab through for this to work.
TEST_F(WindowLayoutTest, IdxHasTheFocusAndTabVisitsTheEnabledControlsInOrder) {
  // An assertion, as the sequence below makes sense only when it starts at "idx".
  ASSERT_EQ(QApplication::focusWidget(), &Child<QWidget>("idx"));
  QStringList visited;
  const int kTabPresses = 10;
  for (int i = 0; i < kTabPresses; ++i) {
    // Read anew in each round, because the Tab of the round before has moved the focus.
    QWidget* focused = QApplication::focusWidget();
    ASSERT_NE(focused, nullptr);
    visited << focused->objectName();
    QKeyEvent tab(QEvent::KeyPress, Qt::Key_Tab, Qt::NoModifier);
    // `sendEvent` handles the event before it returns, so the event may live on the stack and the
    // focus has already moved afterwards.
    QApplication::sendEvent(focused, &tab);
  }
  // "Save UPO" is disabled in the initial state, so Tab passes it by.
  EXPECT_EQ(visited, QStringList({"idx", "bramka", "language", "Button_Rio", "Button_Soap", "ed_Status",
                                  "ed_StatusOpis", "Memo1", "Button_again", "idx"}));
}

class ButtonTest : public WindowLayoutTest, public ::testing::WithParamInterface<const char*> {};

// In a QDialog a default or auto-default button is pressed by Enter while another control has the
// focus; both properties must therefore be off. `KeyOnControlTest` checks the effect with real key
// events.
TEST_P(ButtonTest, IsNoDefaultButton) {
  auto& button = Child<QPushButton>(GetParam());
  EXPECT_FALSE(button.autoDefault());
  EXPECT_FALSE(button.isDefault());
}

INSTANTIATE_TEST_SUITE_P(Buttons, ButtonTest,
                         ::testing::Values("Button_Rio", "Button_Soap", "Button_upo", "Button_again"),
                         [](const auto& entry) { return std::string(entry.param); });

struct KeyCase {
  const char* name;
  Qt::Key key;
};
void PrintTo(const KeyCase& entry, std::ostream* out) { *out << entry.name; }

class KeyOnControlTest : public WindowLayoutTest,
                         public ::testing::WithParamInterface<std::tuple<const char*, KeyCase>> {};

// Combines three controls with three keys into nine tests. "Button_again" is among them because
// Enter must not press even the button that has the focus.
TEST_P(KeyOnControlTest, TriggersNoButton) {
  const auto& [name, key] = GetParam();
  QWidget& focused = Child<QWidget>(name);
  focused.setFocus();
  QKeyEvent press(QEvent::KeyPress, key.key, Qt::NoModifier);
  // The release is sent as well, since a button may click on release and not on press.
  QKeyEvent release(QEvent::KeyRelease, key.key, Qt::NoModifier);
  QApplication::sendEvent(&focused, &press);
  QApplication::sendEvent(&focused, &release);
  // "Jeszcze raz ..." would put "?" into the status fields.
  EXPECT_EQ(Child<QLineEdit>("ed_Status").text(), "");
  // Escape would close a dialog, so the window must still be there.
  EXPECT_TRUE(window_->isVisible());
}

INSTANTIATE_TEST_SUITE_P(EnterAndEscape, KeyOnControlTest,
                         ::testing::Combine(::testing::Values("Button_again", "idx", "Memo1"),
                                            ::testing::Values(KeyCase{"Return", Qt::Key_Return},
                                                              KeyCase{"Enter", Qt::Key_Enter},
                                                              KeyCase{"Escape", Qt::Key_Escape})),
                         [](const auto& entry) {
                           // Joins control and key, for example "Button_again_Return", so that all
                           // nine names differ.
                           return std::string(std::get<0>(entry.param)) + "_" + std::get<1>(entry.param).name;
                         });

TEST_F(WindowLayoutTest, FirstShowCentresTheWindowOnTheDesktop) {
  // Starts as a null rectangle, which `united` ignores; the result is the bounding rectangle of
  // all screens.
  QRect desktop;
  for (const QScreen* screen : QGuiApplication::screens()) desktop = desktop.united(screen->geometry());
  // Uses the frame, which includes the title bar and borders, and not the client size the other
  // tests use.
  EXPECT_EQ(window_->frameGeometry().topLeft(),
            app::CentredTopLeft(desktop, window_->frameGeometry().size()));
}

// ---- anchors ----------------------------------------------------------------------------------

struct ResizeCase {
  const char* label;
  QSize client;
  std::vector<ControlCase> moved;  // every other control keeps its designed place
};
void PrintTo(const ResizeCase& entry, std::ostream* out) { *out << entry.label; }

// Pairs five sizes with eleven controls: 55 tests, each with a window of its own.
class WindowResizeTest : public WindowLayoutTest,
                         public ::testing::WithParamInterface<std::tuple<ResizeCase, ControlCase>> {};

TEST_P(WindowResizeTest, ControlKeepsItsDistancesToItsAnchoredEdges) {
  const auto& [size, designed] = GetParam();
  // A detour first: the outcome may depend only on the final size.
  window_->resize(900, 700);
  window_->resize(size.client);
  // Lets pending resize and layout events run before the geometry is read.
  QApplication::processEvents();
  // If the platform gave the window another size, the expected rectangles would mean nothing, so
  // the test stops here.
  ASSERT_EQ(window_->size(), size.client);
  // The designed place holds unless the size lists a new one for this control. Controls a size
  // does not list are thereby checked for staying put.
  QRect expected = designed.geometry;
  for (const ControlCase& moved : size.moved) {
    // The `string_view` makes this compare the characters; two `const char*` would compare
    // addresses.
    if (std::string_view(moved.name) == designed.name) expected = moved.geometry;
  }
  EXPECT_EQ(Geometry(designed.name), expected);
}

// A change in width goes to the widths of "ed_StatusOpis" and "Memo1", a change in height to the
// memo's height and to the top of the bottom row. At 100 x 200 the window is 347 narrower and 122
// lower: the memo becomes 431 - 347 = 84 by 177 - 122 = 55, and the buttons move to 288 - 122 =
// 166. At a height of 100 the memo would get 177 - 222 = -45 and must stop at 0.
INSTANTIATE_TEST_SUITE_P(
    Sizes, WindowResizeTest,
    ::testing::Combine(::testing::Values(ResizeCase{"Wider",
                                                    {547, 322},
                                                    {{"ed_StatusOpis", {77, 77, 459, 21}},
                                                     {"Memo1", {8, 104, 531, 177}}}},
                                         ResizeCase{"Taller",
                                                    {447, 382},
                                                    {{"Memo1", {8, 104, 431, 237}},
                                                     {"Button_upo", {8, 348, 81, 25}},
                                                     {"Button_again", {105, 348, 96, 25}},
                                                     {"JvgLabel1", {344, 355, 92, 16}}}},
                                         ResizeCase{"SmallerThanTheControls",
                                                    {100, 200},
                                                    {{"ed_StatusOpis", {77, 77, 12, 21}},
                                                     {"Memo1", {8, 104, 84, 55}},
                                                     {"Button_upo", {8, 166, 81, 25}},
                                                     {"Button_again", {105, 166, 96, 25}},
                                                     {"JvgLabel1", {344, 173, 92, 16}}}},
                                         ResizeCase{"TooSmallForTheMemo",
                                                    {300, 100},
                                                    {{"ed_StatusOpis", {77, 77, 212, 21}},
                                                     {"Memo1", {8, 104, 284, 0}},
                                                     {"Button_upo", {8, 66, 81, 25}},
                                                     {"Button_again", {105, 66, 96, 25}},
                                                     {"JvgLabel1", {344, 73, 92, 16}}}},
                                         ResizeCase{"BackToTheDesign", {447, 322}, {}}),
                       ::testing::ValuesIn(kDesignedControls)),
    [](const auto& entry) {
      // Joins size and control, for example "Wider_Memo1".
      return std::string(std::get<0>(entry.param).label) + "_" + std::get<1>(entry.param).name;
    });

// `frame` is the outer size of the window, and `topLeft` where its corner must go in desktop
// coordinates, which can be negative.
struct CentreCase {
  const char* label;
  QRect desktop;
  QSize frame;
  QPoint topLeft;
};
void PrintTo(const CentreCase& entry, std::ostream* out) { *out << entry.label; }

// Not based on the window fixture: the calculation takes a rectangle and a size and needs no
// window.
class CentreTest : public ::testing::TestWithParam<CentreCase> {};

TEST_P(CentreTest, CentresAndNeverStartsAboveOrLeftOfTheDesktop) {
  EXPECT_EQ(app::CentredTopLeft(GetParam().desktop, GetParam().frame), GetParam().topLeft);
}

// The corner is the desktop's origin plus half the spare room, rounded down: (1920 - 447) / 2
// gives 736 and (1080 - 322) / 2 gives 379. With an origin of -1920 and a width of 3840 it is
// -1920 + 1696 = -224. On a 400 x 300 desktop the spare room is negative, so the corner stays at
// the origin, 10, 20, and the title bar remains in reach.
INSTANTIATE_TEST_SUITE_P(
    Desktops, CentreTest,
    ::testing::Values(CentreCase{"OneScreen", {0, 0, 1920, 1080}, {447, 322}, {736, 379}},
                      CentreCase{"ScreenLeftOfThePrimary", {-1920, 0, 3840, 1080}, {447, 322}, {-224, 379}},
                      CentreCase{"ScreensOfUnevenHeight", {0, -200, 3000, 1280}, {447, 322}, {1276, 279}},
                      CentreCase{"DesktopSmallerThanTheWindow", {10, 20, 400, 300}, {447, 322}, {10, 20}}),
    [](const auto& entry) { return std::string(entry.param.label); });

}  // namespace
}  // namespace windowtest
