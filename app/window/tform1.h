#pragma once
// `Form1`, the program's one window: the controls, their two states, "Save UPO", "Jeszcze raz ..."
// and the two request buttons, over the shared form code.

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QWidget>

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

#include "app/core/request_outcome.h"
#include "app/core/upo_form.h"
#include "app/window/anchored_geometry.h"
#include "app/window/application_error_display.h"
#include "app/window/save_dialog.h"

class QResizeEvent;
class QShowEvent;

namespace app {

// A plain message box's text.
using MessageBoxFn = std::function<void(const std::string& text)>;

// What the window uses to talk to the user outside itself; empty members mean the real dialogs.
struct WindowSeams {
  SaveDialogFn chooseSavePath;
  ErrorBoxFn showErrorBox;
  MessageBoxFn showMessage;
};

class TForm1 : public QWidget {
  Q_OBJECT

 public:
  // The endpoints (and, for tests, the trust file) are fixed here for the window's life.
  explicit TForm1(FormSettings settings, WindowSeams seams = {});
  ~TForm1() override;

  UpoForm& Form() { return form_; }

  // The fields of the request as the controls hold them.
  UpoRequest CurrentRequest() const;
  // false: the ready state (request buttons on, "Save UPO" off, status "?", memo empty);
  // true: the UPO-received state, the memo showing the UPO document's XML text.
  void SetUpoState(bool upoReceived);
  // What a command produced, into the controls; `linesShown` of its log are in the memo already.
  void ShowOutcome(const RequestOutcome& outcome, std::size_t linesShown);

  void SetRequestButtonsEnabled(bool enabled);
  void SetSaveUpoEnabled(bool enabled);
  void SetStatusText(const std::string& text);
  void SetStatusOpisText(const std::string& text);
  // `Memo1`: the whole text, or one more line at the end. Line breaks inside either text
  // (CR LF, CR or LF) start new lines; a final line break adds no empty line.
  void SetMemoText(const std::string& text);
  void AppendMemoLine(const std::string& line);
  // Lets waiting window events run once.
  void ProcessPendingEvents();
  // Puts the application's mouse cursor back to the arrow.
  void RestoreDefaultCursor();

 protected:
  void resizeEvent(QResizeEvent* event) override;
  void showEvent(QShowEvent* event) override;

 private:
  class ShownProgress;

  struct Placement {
    QWidget* widget;
    QRect designed;
    Anchors anchors;
  };

  class ShownProgress;

  void SetUpControls();
  void PlaceLabel(QLabel& label, QWidget& field, const char* text);
  void Place(QWidget& widget, const QRect& designed, Anchors anchors);
  // A status field's text, scrolled to show its beginning.
  static void ShowFromStart(QLineEdit& field, const std::string& text);
  void BindHandlers();
  void CentreOnDesktop();

  void Button_RioClick();
  void Button_SoapClick();
  void Button_upoClick();
  void Button_againClick();

  // Controls in tab order; the labels and the maker's label take no focus.
  QLabel Label_idx{this};
  QLineEdit idx{this};
  QComboBox bramka{this};
  QComboBox language{this};
  QPushButton Button_Rio{this};
  QPushButton Button_Soap{this};
  QLabel Label_ed_Status{this};
  QLineEdit ed_Status{this};
  QLabel Label_ed_StatusOpis{this};
  QLineEdit ed_StatusOpis{this};
  QPlainTextEdit Memo1{this};
  QPushButton Button_upo{this};
  QPushButton Button_again{this};
  QLabel JvgLabel1{this};

  std::vector<Placement> placements_;
  UpoForm form_;
  ApplicationErrorDisplay errorDisplay_;
  SaveDialogFn chooseSavePath_;
  MessageBoxFn showMessage_;
  // `SaveDialog1`'s proposed file name: "UPO.XML", then the path last chosen in this run for the
  // UPO's XML.
  std::string saveDialogFileName_;
  // Whether the memo holds a line; an empty document cannot tell "no line" from "one empty line".
  bool memoHasLines_ = false;
  bool shownBefore_ = false;
};

}  // namespace app
