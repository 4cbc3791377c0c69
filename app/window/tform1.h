#pragma once
// `Form1`, the program's one window: the controls, their two states, "Save UPO", "Jeszcze raz ..."
// and the two request buttons, over the shared form code.

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QWidget>

#include <string>
#include <vector>

#include "app/core/form_controls.h"
#include "app/core/upo_form.h"
#include "app/window/anchored_geometry.h"
#include "app/window/application_error_display.h"
#include "app/window/save_dialog.h"

class QResizeEvent;
class QShowEvent;

namespace app {

// What the window uses to talk to the user outside itself; empty members mean the real dialogs.
struct WindowSeams {
  SaveDialogFn chooseSavePath;
  ErrorBoxFn showErrorBox;
};

class TForm1 : public QWidget, public FormControls {
  Q_OBJECT

 public:
  // The endpoints (and, for tests, the trust file) are fixed here for the window's life.
  explicit TForm1(FormSettings settings, WindowSeams seams = {});
  ~TForm1() override;

  UpoForm& Form() { return form_; }

  // FormControls
  std::string IdxText() const override;
  int BramkaIndex() const override;
  int LanguageIndex() const override;
  std::string LanguageText() const override;
  std::string StatusOpisText() const override;
  void SetRequestButtonsEnabled(bool enabled) override;
  void SetSaveUpoEnabled(bool enabled) override;
  void SetStatusText(const std::string& text) override;
  void SetStatusOpisText(const std::string& text) override;
  void SetMemoText(const std::string& text) override;
  void AppendMemoLine(const std::string& line) override;
  void ProcessPendingEvents() override;
  void RestoreDefaultCursor() override;

 protected:
  void resizeEvent(QResizeEvent* event) override;
  void showEvent(QShowEvent* event) override;

 private:
  struct Placement {
    QWidget* widget;
    QRect designed;
    Anchors anchors;
  };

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
  // `SaveDialog1`'s proposed file name: "UPO.XML", then the path last chosen in this run for the
  // UPO's XML.
  std::string saveDialogFileName_;
  // Whether the memo holds a line; an empty document cannot tell "no line" from "one empty line".
  bool memoHasLines_ = false;
  bool shownBefore_ = false;
};

}  // namespace app
