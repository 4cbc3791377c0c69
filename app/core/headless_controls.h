#pragma once
// The main window's controls held as plain values: the console tool's stand-in for the window,
// so upo-fetch (and the tests) run the very code of the window's buttons.

#include <iosfwd>
#include <string>
#include <string_view>
#include <vector>

#include "app/core/form_controls.h"
#include "app/core/form_lists.h"

namespace app {

class HeadlessControls : public FormControls {
 public:
  // `log`, when given, also receives every line the commands write into the memo, as the memo
  // holds it but with its control characters escaped (gate::EscapedControls); the UPO document's
  // text, which replaces the log on success, is not repeated there.
  explicit HeadlessControls(std::ostream* log = nullptr) : log_(log) {}

  void SetIdxText(std::string text) { idx_ = std::move(text); }
  void SetBramkaIndex(int index) { bramka_ = index; }
  void SetLanguage(int index, std::string text) {
    language_ = index;
    languageText_ = std::move(text);
  }

  std::string IdxText() const override { return idx_; }
  int BramkaIndex() const override { return bramka_; }
  int LanguageIndex() const override { return language_; }
  std::string LanguageText() const override { return languageText_; }
  std::string StatusOpisText() const override { return statusOpis_; }

  void SetRequestButtonsEnabled(bool enabled) override { requestButtonsEnabled_ = enabled; }
  void SetSaveUpoEnabled(bool enabled) override { saveUpoEnabled_ = enabled; }
  void SetStatusText(const std::string& text) override { status_ = text; }
  void SetStatusOpisText(const std::string& text) override { statusOpis_ = text; }
  void SetMemoText(const std::string& text) override;
  void AppendMemoLine(const std::string& line) override;
  void SetMemoDocumentText(const std::string& text) override;
  void ProcessPendingEvents() override {}
  void RestoreDefaultCursor() override {}

  // The UPO-received state is the one in which "Save UPO" is enabled.
  bool UpoReceived() const { return saveUpoEnabled_; }
  // Whether "requestUPO / RIO" and "requestUPO / Soap" could be pressed: the ready state.
  bool RequestButtonsEnabled() const { return requestButtonsEnabled_; }
  const std::string& StatusText() const { return status_; }
  std::vector<std::string> MemoLines() const;
  // The memo's lines joined by "\n", without a line break after the last.
  std::string MemoText() const;
  // MemoText handed over rather than copied, leaving the memo empty: a received UPO of many
  // megabytes is read once, by a caller that is done with this press.
  std::string TakeMemoText();

 private:
  std::ostream* log_;
  std::string idx_;
  int bramka_ = kProductionGateway;
  int language_ = kDefaultLanguage;
  std::string languageText_{kLanguageItems[kDefaultLanguage].name};
  bool requestButtonsEnabled_ = true;
  bool saveUpoEnabled_ = false;
  std::string status_;
  std::string statusOpis_;
  void AppendLines(std::string_view text);
  void EchoFrom(std::size_t start) const;

  std::string memo_;  // every line followed by "\n"
};

}  // namespace app
