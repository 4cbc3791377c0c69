#pragma once
// The controls of the main window that the shared code reads and writes. The Qt window and the
// console stand-in each provide them; the state switch and both request commands are written
// once against this view.

#include <string>

namespace app {

class FormControls {
 public:
  virtual ~FormControls() = default;

  // Read by the commands.
  virtual std::string IdxText() const = 0;       // `idx`, exactly as typed
  virtual int BramkaIndex() const = 0;           // `bramka`: 0 "MF", 1 "Test"
  virtual int LanguageIndex() const = 0;         // `language`: 0 "pl", 1 "en", 2 "de"
  virtual std::string LanguageText() const = 0;  // the selected item's text
  virtual std::string StatusOpisText() const = 0;

  // Written by the commands and the state switch.
  virtual void SetRequestButtonsEnabled(bool enabled) = 0;      // `Button_Rio`, `Button_Soap`
  virtual void SetSaveUpoEnabled(bool enabled) = 0;             // `Button_upo`
  virtual void SetStatusText(const std::string& text) = 0;      // `ed_Status`
  virtual void SetStatusOpisText(const std::string& text) = 0;  // `ed_StatusOpis`
  // `Memo1`: the whole text, or one more line at the end. Line breaks inside either text
  // (CR LF, CR or LF) start new lines; a final line break adds no empty line.
  virtual void SetMemoText(const std::string& text) = 0;
  virtual void AppendMemoLine(const std::string& line) = 0;
  // `Memo1` showing the UPO document's text in place of the log; told apart from SetMemoText only
  // where the log is also echoed elsewhere, since the document is no log line.
  virtual void SetMemoDocumentText(const std::string& text) { SetMemoText(text); }

  // Lets waiting window events run once (the console has none).
  virtual void ProcessPendingEvents() = 0;
  // Puts the application's mouse cursor back to the arrow.
  virtual void RestoreDefaultCursor() = 0;
};

}  // namespace app
