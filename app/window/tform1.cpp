#include "app/window/tform1.h"

#include <QApplication>
#include <QEventLoop>
#include <QFont>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QResizeEvent>
#include <QScreen>
#include <QShowEvent>
#include <QTextCursor>

#include <limits>
#include <optional>
#include <utility>

#include "app/core/form_lists.h"
#include "app/core/rio_command.h"
#include "app/core/soap_command.h"
#include "app/upo_pdf/upo_pdf.h"
#include "app/window/message_boxes.h"
#include "gateway/base/text_format.h"

namespace app {

namespace {

// Sizes and positions are logical pixels as laid out at 96 dpi; Qt scales them with the screen.
constexpr QSize kDesignedClient{447, 322};
constexpr int kFormFontPoints = 8;
constexpr int kLabelGap = 3;
constexpr int kLabelHeight = 13;
// More override cursors than anyone could have pushed; only there to bound the loop.
constexpr int kMaxOverrideCursors = 64;
// The status fields show whatever the gateway sent; Qt would otherwise cut it at 32767 characters.
constexpr int kAnyTextLength = std::numeric_limits<int>::max();

constexpr Anchors kLeftTop{true, true, false, false};
constexpr Anchors kLeftTopRight{true, true, true, false};
constexpr Anchors kAllSides{true, true, true, true};
constexpr Anchors kLeftBottom{true, false, false, true};

constexpr std::string_view kCaption = "requestUPO - bramka MF";
constexpr std::string_view kFirstProposedFileName = "UPO.XML";
constexpr std::string_view kMakersMark = "requestupo";
constexpr std::string_view kMakersMarkFont = "Arial";

QString Q(std::string_view utf8) {
  return QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()));
}

}  // namespace

// Shows the moments of a typed-road request as they come: each log line at once, and a proxy that
// cannot be made in its own box over the lines so far.
class TForm1::ShownProgress final : public RequestProgress {
 public:
  explicit ShownProgress(TForm1& window) : window_(window) {}
  void Logged(const std::string& line) override {
    window_.AppendMemoLine(line);
    ++linesShown_;
  }
  void ProxyNotMade(const std::string& notice) override { window_.showMessage_(notice); }
  std::size_t LinesShown() const { return linesShown_; }

 private:
  TForm1& window_;
  std::size_t linesShown_ = 0;
};

TForm1::TForm1(FormSettings settings, WindowSeams seams)
    : form_(std::move(settings)),
      errorDisplay_(std::move(seams.showErrorBox)),
      chooseSavePath_(seams.chooseSavePath ? std::move(seams.chooseSavePath) : SaveDialogFn(RunSaveDialog)),
      showMessage_(seams.showMessage ? std::move(seams.showMessage) : MessageBoxFn(ShowMessage)),
      saveDialogFileName_(kFirstProposedFileName) {
  setObjectName(QStringLiteral("Form1"));
  setWindowTitle(Q(kCaption));
  QFont formFont = QApplication::font();
  formFont.setStyleHint(QFont::SansSerif);
  formFont.setPointSize(kFormFontPoints);
  setFont(formFont);
  SetUpControls();
  BindHandlers();
  resize(kDesignedClient);
  idx.setFocus(Qt::OtherFocusReason);
}

TForm1::~TForm1() = default;

void TForm1::SetUpControls() {
  idx.setObjectName(QStringLiteral("idx"));
  Place(idx, {8, 27, 233, 21}, kLeftTop);
  PlaceLabel(Label_idx, idx, "Numer referencyjny [RefId:]");

  bramka.setObjectName(QStringLiteral("bramka"));
  for (const GatewayItem& item : kGatewayItems) bramka.addItem(Q(item.caption));
  bramka.setCurrentIndex(kProductionGateway);
  Place(bramka, {256, 15, 57, 21}, kLeftTop);

  language.setObjectName(QStringLiteral("language"));
  for (const LanguageItem& item : kLanguageItems) language.addItem(Q(item.name));
  language.setCurrentIndex(kDefaultLanguage);
  Place(language, {256, 44, 57, 21}, kLeftTop);

  Button_Rio.setObjectName(QStringLiteral("Button_Rio"));
  Button_Rio.setText(QStringLiteral("requestUPO / RIO"));
  Place(Button_Rio, {323, 11, 116, 25}, kLeftTop);

  Button_Soap.setObjectName(QStringLiteral("Button_Soap"));
  Button_Soap.setText(QStringLiteral("requestUPO / Soap"));
  Place(Button_Soap, {323, 42, 116, 25}, kLeftTop);

  ed_Status.setObjectName(QStringLiteral("ed_Status"));
  ed_Status.setReadOnly(true);
  ed_Status.setMaxLength(kAnyTextLength);
  Place(ed_Status, {8, 77, 53, 21}, kLeftTop);
  PlaceLabel(Label_ed_Status, ed_Status, "Status");

  ed_StatusOpis.setObjectName(QStringLiteral("ed_StatusOpis"));
  ed_StatusOpis.setReadOnly(true);
  ed_StatusOpis.setMaxLength(kAnyTextLength);
  Place(ed_StatusOpis, {77, 77, 359, 21}, kLeftTopRight);
  PlaceLabel(Label_ed_StatusOpis, ed_StatusOpis, "opis statusu");

  Memo1.setObjectName(QStringLiteral("Memo1"));
  Memo1.setReadOnly(true);
  Memo1.setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
  Memo1.setLineWrapMode(QPlainTextEdit::NoWrap);
  Memo1.setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  Memo1.setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  Memo1.setTabChangesFocus(true);
  Place(Memo1, {8, 104, 431, 177}, kAllSides);

  Button_upo.setObjectName(QStringLiteral("Button_upo"));
  Button_upo.setText(QStringLiteral("Save UPO"));
  Button_upo.setEnabled(false);
  Place(Button_upo, {8, 288, 81, 25}, kLeftBottom);

  Button_again.setObjectName(QStringLiteral("Button_again"));
  Button_again.setText(QStringLiteral("Jeszcze raz ..."));
  Place(Button_again, {105, 288, 96, 25}, kLeftBottom);

  JvgLabel1.setObjectName(QStringLiteral("JvgLabel1"));
  JvgLabel1.setText(Q(kMakersMark));
  JvgLabel1.setFont(QFont(Q(kMakersMarkFont), kFormFontPoints));
  JvgLabel1.setFocusPolicy(Qt::NoFocus);
  Place(JvgLabel1, {344, 295, 92, 16}, kLeftBottom);

  // Enter and Esc trigger nothing: no button is a default button, not even while it has the focus.
  for (QPushButton* button : {&Button_Rio, &Button_Soap, &Button_upo, &Button_again}) {
    button->setAutoDefault(false);
    button->setDefault(false);
  }

  QWidget* tabOrder[] = {&idx,       &bramka,        &language, &Button_Rio, &Button_Soap,
                         &ed_Status, &ed_StatusOpis, &Memo1,    &Button_upo, &Button_again};
  for (std::size_t i = 1; i < std::size(tabOrder); ++i) QWidget::setTabOrder(tabOrder[i - 1], tabOrder[i]);
}

void TForm1::PlaceLabel(QLabel& label, QWidget& field, const char* text) {
  const QString caption = Q(text);
  label.setObjectName(QStringLiteral("Label_") + field.objectName());
  label.setText(caption);
  label.setBuddy(&field);
  label.setFocusPolicy(Qt::NoFocus);
  field.setAccessibleName(caption);
  const QRect fieldRect = field.geometry();
  const int width = label.fontMetrics().horizontalAdvance(caption);
  Place(label, {fieldRect.x(), fieldRect.y() - kLabelGap - kLabelHeight, width, kLabelHeight}, kLeftTop);
}

void TForm1::Place(QWidget& widget, const QRect& designed, Anchors anchors) {
  widget.setGeometry(designed);
  placements_.push_back({&widget, designed, anchors});
}

void TForm1::BindHandlers() {
  const auto bind = [this](QPushButton& button, void (TForm1::*handler)()) {
    connect(&button, &QPushButton::clicked, this,
            [this, handler] { errorDisplay_.Run([&] { (this->*handler)(); }); });
  };
  bind(Button_Rio, &TForm1::Button_RioClick);
  bind(Button_Soap, &TForm1::Button_SoapClick);
  bind(Button_upo, &TForm1::Button_upoClick);
  bind(Button_again, &TForm1::Button_againClick);
}

void TForm1::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  for (const Placement& placement : placements_) {
    placement.widget->setGeometry(
        AnchoredGeometry(placement.designed, placement.anchors, kDesignedClient, event->size()));
  }
}

void TForm1::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  // Arrives before the window is mapped, so the move is in place when it first appears.
  if (!shownBefore_ && !event->spontaneous()) {
    shownBefore_ = true;
    CentreOnDesktop();
  }
}

void TForm1::CentreOnDesktop() {
  QRect desktop;
  for (const QScreen* screen : QGuiApplication::screens()) desktop = desktop.united(screen->geometry());
  if (desktop.isEmpty()) return;
  move(CentredTopLeft(desktop, frameGeometry().size()));
}

// ---- the controls' state ----------------------------------------------------------------------

UpoRequest TForm1::CurrentRequest() const {
  return UpoRequest{idx.text().toStdString(), bramka.currentIndex(), language.currentIndex(),
                    language.currentText().toStdString()};
}

void TForm1::SetUpoState(bool upoReceived) {
  SetRequestButtonsEnabled(!upoReceived);
  SetSaveUpoEnabled(upoReceived);
  if (upoReceived) {
    SetMemoText(form_.XMLDocument1().XML());
  } else {
    SetStatusText(std::string(kUnknownStatus));
    SetStatusOpisText(std::string(kUnknownStatus));
    SetMemoText({});
  }
}

void TForm1::ShowOutcome(const RequestOutcome& outcome, std::size_t linesShown) {
  if (outcome.answered) {
    SetStatusText(outcome.status);
    SetStatusOpisText(outcome.statusOpis);
  }
  if (outcome.upo) {
    SetUpoState(true);
  } else {
    for (std::size_t i = linesShown; i < outcome.log.size(); ++i) {
      if (i == 0 && outcome.logReplacesMemo) {
        SetMemoText(outcome.log[i]);
      } else {
        AppendMemoLine(outcome.log[i]);
      }
    }
  }
}

void TForm1::SetRequestButtonsEnabled(bool enabled) {
  Button_Soap.setEnabled(enabled);
  Button_Rio.setEnabled(enabled);
}

void TForm1::SetSaveUpoEnabled(bool enabled) { Button_upo.setEnabled(enabled); }
void TForm1::SetStatusText(const std::string& text) { ShowFromStart(ed_Status, text); }
void TForm1::SetStatusOpisText(const std::string& text) { ShowFromStart(ed_StatusOpis, text); }

void TForm1::ShowFromStart(QLineEdit& field, const std::string& text) {
  field.setText(QString::fromStdString(text));
  // setText leaves the cursor at the end, which scrolls a long description to its tail.
  field.setCursorPosition(0);
}

void TForm1::SetMemoText(const std::string& text) {
  // One pass over the text: a UPO of many megabytes lands here.
  std::string lines = gate::LfLineBreaks(text);
  if (!lines.empty() && lines.back() == '\n') lines.pop_back();  // a final break adds no line
  Memo1.setPlainText(QString::fromStdString(lines));
  memoHasLines_ = !text.empty();
}

void TForm1::AppendMemoLine(const std::string& line) {
  std::vector<std::string> lines = gate::SplitLines(line);
  if (lines.empty()) lines.emplace_back();  // an empty text is still one (empty) line
  QTextCursor cursor(Memo1.document());
  cursor.movePosition(QTextCursor::End);
  for (const std::string& part : lines) {
    if (memoHasLines_) cursor.insertBlock();
    cursor.insertText(QString::fromStdString(part));
    memoHasLines_ = true;
  }
  // Keep the newest line in view, scrolled to its start.
  cursor.movePosition(QTextCursor::StartOfBlock);
  Memo1.setTextCursor(cursor);
  Memo1.ensureCursorVisible();
}

// Paints the reset, but leaves clicks and keys queued: run here, a click would start a second
// command inside this one and leave the window in a mix of both.
void TForm1::ProcessPendingEvents() { QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents); }

void TForm1::RestoreDefaultCursor() {
  for (int i = 0; i < kMaxOverrideCursors && QGuiApplication::overrideCursor() != nullptr; ++i) {
    QGuiApplication::restoreOverrideCursor();
  }
}

// ---- handlers ---------------------------------------------------------------------------------

void TForm1::Button_RioClick() {
  SetUpoState(false);
  // Paints the reset and lets a click that was already waiting run to its end first.
  ProcessPendingEvents();
  ShownProgress progress(*this);
  const RequestOutcome outcome = RequestUpoRio(form_, CurrentRequest(), progress);
  ShowOutcome(outcome, progress.LinesShown());
  if (outcome.answered) RestoreDefaultCursor();
  if (outcome.failure && outcome.failure->kind == RequestFailure::Kind::kRaised)
    errorDisplay_.Show(outcome.failure->displayText);
}

void TForm1::Button_SoapClick() {
  SetUpoState(false);
  const RequestOutcome outcome = RequestUpoSoap(form_, CurrentRequest());
  ShowOutcome(outcome, 0);
  if (outcome.failure) errorDisplay_.Show(outcome.failure->displayText);
}

void TForm1::Button_upoClick() {
  const std::optional<SaveChoice> choice = chooseSavePath_(this, saveDialogFileName_);
  if (!choice) return;
  // A failed write is not caught here: the error display shows it, the window keeps its state.
  if (choice->format == SaveFormat::kPdf) {
    // The dialog opens with all files chosen, so it goes on proposing the UPO's XML path.
    WriteUpoPdf(PdfRenderInput{form_.XMLDocument1().FileBytes(), std::nullopt}, choice->path);
    return;
  }
  saveDialogFileName_ = choice->path;
  form_.XMLDocument1().SaveToFile(choice->path);
}

void TForm1::Button_againClick() { SetUpoState(false); }

}  // namespace app
