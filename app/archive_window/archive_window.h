#pragma once
// `requestupo-archive`'s window: asks a gateway as the main window does and records the outcome,
// and finds, shows, saves, checks and imports the archive's UPOs. Everything that touches the
// archive runs on this thread; only the ask itself runs on one of its own.

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTableView>
#include <QTableWidget>
#include <QWidget>

#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "app/archive_window/filing_model.h"
#include "app/archive_window/gateway_ask.h"
#include "archive/core/archive.h"
#include "archive/core/archive_name.h"
#include "archive/core/catalogue.h"
#include "archive/core/filing_table.h"

namespace cli {
class VerifyModule;
}

namespace app {

// Fixed when the window is made (requestupo-archive's options).
struct ArchiveWindowSettings {
  std::optional<std::string> archive;  // --archive; else UPO_ARCHIVE, the configuration file, "default"
  std::string signerCaFile;            // --signer-ca: the root a signature is checked up to
  std::string caFile;                  // --ca-file: roots trusted for the gateway's certificate
  std::optional<std::string> url;      // --url: an endpoint asked in place of the gateway's own
};

// What the window uses outside itself; empty members mean the real dialogs, boxes and commands.
struct ArchiveWindowSeams {
  AskFn ask;
  // The path chosen in a save dialog titled `title` proposing `proposed`; none when cancelled.
  std::function<std::optional<std::string>(QWidget* parent, const std::string& title,
                                           const std::string& proposed, const std::string& filter)>
      chooseSavePath;
  // Files, or (`folder`) one folder, to import; empty when cancelled.
  std::function<std::vector<std::string>(QWidget* parent, bool folder)> chooseImport;
  // A box with the window's title: a fault when `error`, else a plain message.
  std::function<void(const std::string& text, bool error)> showMessage;
  archive::Environment environment;
};

class ArchiveWindow : public QWidget {
  Q_OBJECT

 public:
  explicit ArchiveWindow(ArchiveWindowSettings settings, ArchiveWindowSeams seams = {});
  ~ArchiveWindow() override;

  // Whether an ask is under way.
  bool Asking() const { return asking_; }
  FilingModel& Model() { return model_; }
  // Opens the archive (again) and reads the table from its first page; a fault is shown in a box.
  void Refresh();
  // The import behind "Importuj", for the paths given.
  void ImportPaths(const std::vector<std::string>& paths);

 signals:
  // An ask ended and its outcome is shown (and recorded, when the archive is open).
  void AskFinished();

 private:
  void SetUpControls();
  QLabel* Labelled(QWidget& field, std::string_view text);
  void BindHandlers();
  bool OpenArchive();
  void CloseArchive();
  void ReloadFilters();
  archive::TableFilter CurrentFilter() const;
  void ApplyFilter();
  void ReloadAfterWrite();
  void SelectFiling(std::int64_t id);
  // Runs `work` on the archive; a fault is shown in a box that says which, and the archive is let
  // go until "Odśwież".
  bool WithArchive(const std::function<void()>& work);
  void ShowFault(std::exception_ptr fault);
  void Message(const std::string& text, bool error);

  void StartAsk(const AskOrder& order);
  void FinishAsk(const AskOrder& order, std::shared_ptr<AskAnswer> answer, std::exception_ptr failure);
  void OnAsk();
  void OnCancelAsk();
  void OnAskAgain();
  void OnSelectionChanged();
  void ShowFiling(const archive::FilingRow* row);
  void OnSaveUpo();
  void OnSavePdf();
  void OnCheckSignature();
  void OnImport(bool folder);

  ArchiveWindowSettings settings_;
  ArchiveWindowSeams seams_;

  // Asking.
  QLineEdit refId_{this};
  QComboBox gateway_{this};
  QComboBox language_{this};
  QComboBox road_{this};
  QPushButton ask_{this};
  QPushButton cancelAsk_{this};
  QProgressBar busy_{this};
  QLineEdit askStatus_{this};
  // Finding.
  QLineEdit search_{this};
  QComboBox statusFilter_{this};
  QComboBox yearFilter_{this};
  QComboBox gatewayFilter_{this};
  QPushButton refresh_{this};
  QPushButton import_{this};
  QTableView table_{this};
  // The selected filing.
  QPlainTextEdit xml_{this};
  QPushButton saveUpo_{this};
  QPushButton savePdf_{this};
  QPushButton checkSignature_{this};
  QPushButton askAgain_{this};
  QLineEdit verdict_{this};
  QTableWidget history_{this};

  FilingModel model_;
  std::unique_ptr<archive::Archive> archive_;
  std::unique_ptr<archive::FilingTable> filings_;
  std::optional<archive::FilingRow> selected_;
  std::optional<archive::StoredUpo> selectedUpo_;
  std::vector<archive::AskEntry> selectedAsks_;
  std::unique_ptr<cli::VerifyModule> signatureCheck_;

  std::atomic<bool> stopAsk_{false};
  bool asking_ = false;
  std::thread asker_;
};

}  // namespace app
