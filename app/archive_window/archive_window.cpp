/*
 * Drives one window over an archive of filings: filters feed a table model, the current row fills
 * a detail pane, and buttons save, check or ask again. Archive work goes through WithArchive,
 * which on an archive fault shows a box and lets the archive go until it is opened again. An ask
 * runs on its own thread and comes back as a queued call to FinishAsk, which records the outcome
 * on the window's thread. After a write the table is read again, and that resets the selection, so
 * handlers copy the filing's id first and select it again afterwards.
 */
#include "app/archive_window/archive_window.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDateTime>
#include <QFileDialog>
#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QMenu>
#include <QMessageBox>
#include <QProgressDialog>
#include <QSplitter>
#include <QVBoxLayout>

#include <chrono>
#include <sstream>

#include "app/archive_window/archive_window_texts.h"
#include "app/core/error_display.h"
#include "app/upo_digest/sha256_hex.h"
#include "app/upo_document/replacing_file.h"
#include "app/upo_pdf/upo_pdf.h"
#include "app/window/message_boxes.h"
#include "archive/core/archive_error.h"
#include "archive/core/file_import.h"
#include "archive/core/text_fill.h"
#include "archive/core/upkeep.h"
#include "cli/archive_module.h"
#include "cli/fetch_archiving.h"
#include "cli/signature_checker.h"
#include "cli/signature_report.h"

namespace app {
namespace {

namespace texts = archive_texts;

// The archive the window reads and records into when nothing else names one.
constexpr std::string_view kFallbackArchive = "default";

// Passes the length explicitly, since a string_view need not end in a null character.
QString Q(std::string_view utf8) {
  return QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()));
}

std::string Filled(std::string_view pattern, std::string_view first, std::string_view second = {}) {
  return archive::Filled(pattern, first, second);
}

// Formats in the machine's local time zone: 90000 reads 1970-01-01 00:01:30 where local time is
// UTC.
std::string TimeText(std::int64_t millis) {
  return QDateTime::fromMSecsSinceEpoch(millis).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")).toStdString();
}

// Uses Qt's own dialog in save mode, which accepts a name that does not exist yet and asks before
// one that does. No default suffix is set, so a name typed without an extension comes back without
// one.
std::optional<std::string> RealSavePath(QWidget* parent, const std::string& title,
                                        const std::string& proposed, const std::string& filter) {
  QFileDialog dialog(parent, QString::fromStdString(title));
  dialog.setOption(QFileDialog::DontUseNativeDialog);
  dialog.setAcceptMode(QFileDialog::AcceptSave);
  dialog.setFileMode(QFileDialog::AnyFile);
  dialog.setNameFilter(QString::fromStdString(filter));
  dialog.selectFile(QString::fromStdString(proposed));
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return std::nullopt;
  return dialog.selectedFiles().first().toStdString();
}

// A folder choice gives at most one path, a file choice any number. Cancelling either gives an
// empty vector, which OnImport takes as nothing to do.
std::vector<std::string> RealImportChoice(QWidget* parent, bool folder) {
  std::vector<std::string> chosen;
  if (folder) {
    const QString path = QFileDialog::getExistingDirectory(parent, Q(texts::kImportFolderTitle), QString(),
                                                           QFileDialog::DontUseNativeDialog);
    if (!path.isEmpty()) chosen.push_back(path.toStdString());
    return chosen;
  }
  const QStringList files = QFileDialog::getOpenFileNames(
      parent, Q(texts::kImportFilesTitle), QString(), QString(), nullptr, QFileDialog::DontUseNativeDialog);
  for (const QString& file : files) chosen.push_back(file.toStdString());
  return chosen;
}

void RealMessage(const std::string& text, bool error) {
  if (error) {
    ShowErrorBox(ThisApplicationTitle(), text);
  } else {
    ShowMessage(text);
  }
}

// What the error box says of a failure (nothing for a silent abort).
std::string ErrorText(std::exception_ptr error) { return ErrorDisplayText(std::move(error)).value_or(""); }

// The position of the gateway the archive names, or none for an endpoint asked in its place.
std::optional<int> GatewayPosition(const std::string& name) { return PositionOf(kGatewayItems, name); }

}  // namespace

// Empty seams are filled first, because Refresh at the end may already need the environment and
// the message box. Controls are filled before the handlers are bound, so adding combo box items
// does not set off ApplyFilter; the handlers are bound before Refresh, so the first read already
// reaches the detail pane.
ArchiveWindow::ArchiveWindow(ArchiveWindowSettings settings, ArchiveWindowSeams seams)
    : settings_(std::move(settings)), seams_(std::move(seams)) {
  if (!seams_.ask) seams_.ask = CommandAsk(settings_.caFile);
  if (!seams_.chooseSavePath) seams_.chooseSavePath = RealSavePath;
  if (!seams_.chooseImport) seams_.chooseImport = RealImportChoice;
  if (!seams_.showMessage) seams_.showMessage = RealMessage;
  if (!seams_.environment) seams_.environment = archive::ProcessEnvironment();
  setObjectName(QStringLiteral("ArchiveWindow"));
  setWindowTitle(Q(texts::kCaption));
  SetUpControls();
  BindHandlers();
  Refresh();
}

// The ask's thread reads stopAsk_ through this, so it must end before any member goes; destroying
// a thread that is still joinable would also terminate the program. Closing therefore waits until
// the running ask notices the flag and returns.
ArchiveWindow::~ArchiveWindow() {
  stopAsk_ = true;
  if (asker_.joinable()) asker_.join();
}

// The field must have its object name by now, since the label's name is built from it: "refId"
// gives "Label_refId". The buddy link lets a mnemonic in the label move the focus to the field.
QLabel* ArchiveWindow::Labelled(QWidget& field, std::string_view text) {
  auto* label = new QLabel(Q(text), this);  // owned by the window, as every child widget
  label->setObjectName(QStringLiteral("Label_") + field.objectName());
  label->setBuddy(&field);
  field.setAccessibleName(Q(text));
  return label;
}

// Runs once, from the constructor. The order inside matters: object names come before the labels
// built from them, and the model is set before the header and columns are arranged.
void ArchiveWindow::SetUpControls() {
  const auto name = [](QWidget& widget, const char* objectName) {
    widget.setObjectName(QString::fromLatin1(objectName));
  };
  name(refId_, "refId");
  name(gateway_, "gateway");
  name(language_, "language");
  name(road_, "road");
  name(ask_, "ask");
  name(cancelAsk_, "cancelAsk");
  name(busy_, "busy");
  name(askStatus_, "askStatus");
  name(search_, "search");
  name(statusFilter_, "statusFilter");
  name(yearFilter_, "yearFilter");
  name(gatewayFilter_, "gatewayFilter");
  name(refresh_, "refresh");
  name(import_, "import");
  name(table_, "filings");
  name(xml_, "xml");
  name(saveUpo_, "saveUpo");
  name(savePdf_, "savePdf");
  name(checkSignature_, "checkSignature");
  name(askAgain_, "askAgain");
  name(verdict_, "verdict");
  name(history_, "history");

  // Items go in table order, so the combo box's index is also the position in kGatewayItems that
  // OnAsk puts into the order. The languages below work the same way.
  for (const GatewayItem& item : kGatewayItems) gateway_.addItem(Q(item.caption));
  gateway_.setCurrentIndex(kProductionGateway);
  for (const LanguageItem& item : kLanguageItems) language_.addItem(Q(item.name));
  language_.setCurrentIndex(kDefaultLanguage);
  // OnAsk reads index 1 as Soap and anything else as Rio, so these two must keep their order.
  road_.addItems({Q(texts::kRoadRio), Q(texts::kRoadSoap)});
  ask_.setText(Q(texts::kAsk));
  cancelAsk_.setText(Q(texts::kCancelAsk));
  cancelAsk_.setEnabled(false);
  // An empty range makes the bar a moving busy sign, as an ask has no measurable progress.
  busy_.setRange(0, 0);
  busy_.setVisible(false);
  busy_.setAccessibleName(Q(texts::kBusyLabel));
  askStatus_.setReadOnly(true);

  // CurrentFilter maps these by position, with index 0 meaning no restriction. A change of order
  // here needs the same change in its kStatuses.
  statusFilter_.addItems(
      {Q(texts::kAny), Q(texts::kStatusReceived), Q(texts::kStatusPending), Q(texts::kStatusFailed)});
  refresh_.setText(Q(texts::kRefresh));
  import_.setText(Q(texts::kImport));
  auto* importMenu = new QMenu(&import_);
  importMenu->setObjectName(QStringLiteral("importMenu"));
  QAction* files = importMenu->addAction(Q(texts::kImportFiles));
  files->setObjectName(QStringLiteral("importFiles"));
  QAction* folder = importMenu->addAction(Q(texts::kImportFolder));
  folder->setObjectName(QStringLiteral("importFolder"));
  connect(files, &QAction::triggered, this, [this] { OnImport(false); });
  connect(folder, &QAction::triggered, this, [this] { OnImport(true); });
  import_.setMenu(importMenu);

  // setModel also creates the selection model that BindHandlers connects to, so a later change of
  // model would leave that connection on the old one.
  table_.setModel(&model_);
  table_.setSelectionBehavior(QAbstractItemView::SelectRows);
  table_.setSelectionMode(QAbstractItemView::SingleSelection);
  table_.setEditTriggers(QAbstractItemView::NoEditTriggers);
  table_.verticalHeader()->setVisible(false);
  // Every row the same height: the view then never measures the rows it does not show.
  table_.verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
  // Must come before setSortingEnabled, which sorts at once by whatever the indicator shows; this
  // is what makes the latest asked filings come first.
  table_.horizontalHeader()->setSortIndicator(static_cast<int>(archive::FilingColumn::LastAsked),
                                              Qt::DescendingOrder);
  // The view hands each header click to the model, which has the database sort.
  table_.setSortingEnabled(true);
  table_.setAccessibleName(Q(texts::kTableLabel));
  // Wide enough for a reference number of the gateway's 32 hex digits; the rest as the header says.
  table_.setColumnWidth(
      static_cast<int>(archive::FilingColumn::RefId),
      table_.fontMetrics().horizontalAdvance(QStringLiteral("0123456789abcdef0123456789abcdef  ")));

  xml_.setReadOnly(true);
  xml_.setLineWrapMode(QPlainTextEdit::NoWrap);
  // Tab moves on to the next control instead of typing into the text; the two tables get the same
  // behaviour from setTabKeyNavigation(false).
  xml_.setTabChangesFocus(true);
  saveUpo_.setText(Q(texts::kSaveUpo));
  savePdf_.setText(Q(texts::kSavePdf));
  checkSignature_.setText(Q(texts::kCheckSignature));
  askAgain_.setText(Q(texts::kAskAgain));
  verdict_.setReadOnly(true);
  // ShowFiling writes its values by position into these columns, so kHistoryColumns and its values
  // array must agree in number and order.
  history_.setColumnCount(static_cast<int>(std::size(texts::kHistoryColumns)));
  QStringList historyHeader;
  for (std::string_view column : texts::kHistoryColumns) historyHeader << Q(column);
  history_.setHorizontalHeaderLabels(historyHeader);
  history_.setEditTriggers(QAbstractItemView::NoEditTriggers);
  history_.verticalHeader()->setVisible(false);
  history_.horizontalHeader()->setStretchLastSection(true);
  history_.setTabKeyNavigation(false);
  table_.setTabKeyNavigation(false);

  // Each field sits in row 1 under its label in row 0; the status line takes rows 2 and 3 and
  // spans the four field columns. Column 0 takes the spare width, so the reference number field
  // grows with the window.
  auto* askRow = new QGridLayout;
  askRow->addWidget(Labelled(refId_, texts::kRefIdLabel), 0, 0);
  askRow->addWidget(&refId_, 1, 0);
  askRow->addWidget(Labelled(gateway_, texts::kGatewayLabel), 0, 1);
  askRow->addWidget(&gateway_, 1, 1);
  askRow->addWidget(Labelled(language_, texts::kLanguageLabel), 0, 2);
  askRow->addWidget(&language_, 1, 2);
  askRow->addWidget(Labelled(road_, texts::kRoadLabel), 0, 3);
  askRow->addWidget(&road_, 1, 3);
  askRow->addWidget(&ask_, 1, 4);
  askRow->addWidget(&cancelAsk_, 1, 5);
  askRow->addWidget(Labelled(askStatus_, texts::kAskStatusLabel), 2, 0);
  askRow->addWidget(&askStatus_, 3, 0, 1, 4);
  askRow->addWidget(&busy_, 3, 4, 1, 2);
  askRow->setColumnStretch(0, 1);

  auto* findRow = new QGridLayout;
  findRow->addWidget(Labelled(search_, texts::kSearchLabel), 0, 0);
  findRow->addWidget(&search_, 1, 0);
  findRow->addWidget(Labelled(statusFilter_, texts::kStatusFilterLabel), 0, 1);
  findRow->addWidget(&statusFilter_, 1, 1);
  findRow->addWidget(Labelled(yearFilter_, texts::kYearFilterLabel), 0, 2);
  findRow->addWidget(&yearFilter_, 1, 2);
  findRow->addWidget(Labelled(gatewayFilter_, texts::kGatewayFilterLabel), 0, 3);
  findRow->addWidget(&gatewayFilter_, 1, 3);
  findRow->addWidget(&refresh_, 1, 4);
  findRow->addWidget(&import_, 1, 5);
  findRow->setColumnStretch(0, 1);

  // Adding member widgets to a pane's layout makes the pane their parent. Members are destroyed
  // before the QWidget base deletes the panes, so each has left its pane by then and is not
  // deleted twice.
  auto* tablePane = new QWidget(this);
  auto* tableLayout = new QVBoxLayout(tablePane);
  tableLayout->setContentsMargins(0, 0, 0, 0);
  QLabel* tableLabel = Labelled(table_, texts::kTableLabel);
  tableLayout->addWidget(tableLabel);
  tableLayout->addWidget(&table_);

  auto* detailPane = new QWidget(this);
  auto* detail = new QVBoxLayout(detailPane);
  detail->setContentsMargins(0, 0, 0, 0);
  detail->addWidget(Labelled(xml_, texts::kXmlLabel));
  detail->addWidget(&xml_, 3);
  auto* buttons = new QHBoxLayout;
  for (QPushButton* button : {&saveUpo_, &savePdf_, &checkSignature_, &askAgain_}) buttons->addWidget(button);
  buttons->addStretch();
  detail->addLayout(buttons);
  detail->addWidget(Labelled(verdict_, texts::kVerdictLabel));
  detail->addWidget(&verdict_);
  detail->addWidget(Labelled(history_, texts::kHistoryLabel));
  detail->addWidget(&history_, 2);

  auto* split = new QSplitter(Qt::Horizontal, this);
  split->setObjectName(QStringLiteral("split"));
  split->addWidget(tablePane);
  split->addWidget(detailPane);
  split->setStretchFactor(0, 3);
  split->setStretchFactor(1, 2);

  auto* layout = new QVBoxLayout(this);
  layout->addLayout(askRow);
  layout->addLayout(findRow);
  layout->addWidget(split, 1);

  for (QPushButton* button :
       {&ask_, &cancelAsk_, &refresh_, &import_, &saveUpo_, &savePdf_, &checkSignature_, &askAgain_}) {
    button->setAutoDefault(false);
  }
  QWidget* tabOrder[] = {
      &refId_,  &gateway_,      &language_,   &road_,           &ask_,      &cancelAsk_, &askStatus_,
      &search_, &statusFilter_, &yearFilter_, &gatewayFilter_,  &refresh_,  &import_,    &table_,
      &xml_,    &saveUpo_,      &savePdf_,    &checkSignature_, &askAgain_, &verdict_,   &history_};
  // Links neighbours pairwise, so 21 widgets take 20 calls. A new control has to be put into the
  // array at its place, or it stays outside this chain.
  for (std::size_t i = 1; i < std::size(tabOrder); ++i) QWidget::setTabOrder(tabOrder[i - 1], tabOrder[i]);
  resize(1100, 700);
  // Starts with an empty detail pane and its four buttons disabled, before any archive has been
  // opened.
  ShowFiling(nullptr);
}

void ArchiveWindow::BindHandlers() {
  connect(&ask_, &QPushButton::clicked, this, [this] { OnAsk(); });
  // Return starts an ask just as the button does, but the signal comes even while the button is
  // disabled, so the button's state is checked here.
  connect(&refId_, &QLineEdit::returnPressed, this, [this] {
    if (ask_.isEnabled()) OnAsk();
  });
  connect(&cancelAsk_, &QPushButton::clicked, this, [this] { OnCancelAsk(); });
  connect(&askAgain_, &QPushButton::clicked, this, [this] { OnAskAgain(); });
  connect(&refresh_, &QPushButton::clicked, this, [this] { Refresh(); });
  connect(&saveUpo_, &QPushButton::clicked, this, [this] { OnSaveUpo(); });
  connect(&savePdf_, &QPushButton::clicked, this, [this] { OnSavePdf(); });
  connect(&checkSignature_, &QPushButton::clicked, this, [this] { OnCheckSignature(); });
  // Fires on each change of the text, so the filter is applied while the user types, without a
  // button.
  connect(&search_, &QLineEdit::textChanged, this, [this] { ApplyFilter(); });
  for (QComboBox* filter : {&statusFilter_, &yearFilter_, &gatewayFilter_}) {
    connect(filter, &QComboBox::currentIndexChanged, this, [this] { ApplyFilter(); });
  }
  // Needs the selection model made by setModel in SetUpControls. It covers moves within the rows;
  // a reset of the model is handled by the next connection.
  connect(table_.selectionModel(), &QItemSelectionModel::currentRowChanged, this,
          [this] { OnSelectionChanged(); });
  // A selection model drops its current index on a reset without signalling it, so without this
  // the pane would go on showing a filing that is no longer selected.
  connect(&model_, &QAbstractItemModel::modelReset, this, [this] { OnSelectionChanged(); });
  // Reads the model makes on its own, outside WithArchive, report their faults here and end in the
  // same box and the same closing of the archive.
  model_.SetFaultHandler([this](std::exception_ptr fault) { ShowFault(fault); });
}

// ---- the archive ------------------------------------------------------------------------------

void ArchiveWindow::Message(const std::string& text, bool error) { seams_.showMessage(text, error); }

// Rethrows the captured exception to pick a text by its type, then appends the error's own words.
// Handlers are tried in order, so the newer-archive case stands ahead of the general archive
// error.
void ArchiveWindow::ShowFault(std::exception_ptr fault) {
  std::string text;
  try {
    std::rethrow_exception(fault);
  } catch (const archive::NewerArchiveError& error) {
    text = std::string(texts::kArchiveNewer) + error.what();
  } catch (const archive::ArchiveError& error) {
    switch (error.Kind()) {
      case archive::FaultKind::CannotOpen:
        text = std::string(texts::kArchiveUnreachable) + error.what();
        break;
      case archive::FaultKind::Busy:
        text = std::string(texts::kArchiveLocked) + error.what();
        break;
      default:
        text = std::string(texts::kArchiveFault) + error.what();
        break;
    }
  } catch (...) {
    text = std::string(texts::kArchiveFault) + ErrorText(std::current_exception());
  }
  // The archive is let go before the box opens: a modal box runs its own event loop, and handlers
  // called from it then find no archive instead of the one that failed.
  CloseArchive();
  Message(text, true);
}

// True means the work ran to its end. With no archive open it returns false without a message, so
// callers need no check of their own. Only archive errors are caught; other exceptions pass on to
// the caller.
bool ArchiveWindow::WithArchive(const std::function<void()>& work) {
  if (!archive_) return false;
  try {
    work();
    return true;
  } catch (const archive::ArchiveError&) {
    ShowFault(std::current_exception());
  }
  return false;
}

// Leaves archive_ and filings_ both set on success and both empty on failure, with the user
// already told. The model is not touched; Refresh hands it the table.
bool ArchiveWindow::OpenArchive() {
  try {
    // The name is chosen anew at each opening, from the option, the environment and the fallback,
    // so Refresh does not rely on an earlier choice.
    const archive::ArchiveName name =
        archive::ChooseArchive(settings_.archive, kFallbackArchive, seams_.environment);
    if (name.kind == archive::ArchiveKind::Off) {
      Message(std::string(texts::kArchiveOff), true);
      return false;
    }
    // archive_ is stored before the table is built over it. Should the table's constructor throw,
    // ShowFault closes the archive again, so no half-open state remains.
    archive_ = std::make_unique<archive::Archive>(
        cli::OpenArchiveConnection(name, archive::OpenMode::CreateIfMissing));
    filings_ = std::make_unique<archive::FilingTable>(*archive_);
    return true;
  } catch (...) {
    ShowFault(std::current_exception());
    return false;
  }
}

void ArchiveWindow::CloseArchive() {
  // The filing table was built over the archive, so it goes first. With nothing open both resets
  // do nothing.
  filings_.reset();
  archive_.reset();
  try {
    model_.SetTable(nullptr);
  } catch (...) {  // an empty table reads nothing
  }
}

// Starts from a closed archive, so pressing it after a fault is a fresh attempt. If opening fails,
// the box has been shown and the window stays usable for asks, whose outcomes are then shown but
// not recorded.
void ArchiveWindow::Refresh() {
  CloseArchive();
  if (!OpenArchive()) return;
  WithArchive([&] {
    ReloadFilters();
    model_.SetFilter(CurrentFilter());  // no table yet: reads nothing
    model_.SetTable(filings_.get());
  });
}

void ArchiveWindow::ReloadFilters() {
  // Clearing and refilling would otherwise emit currentIndexChanged and run ApplyFilter on
  // half-filled lists. Callers set the filter themselves afterwards.
  const QSignalBlocker blockYears(yearFilter_);
  const QSignalBlocker blockGateways(gatewayFilter_);
  const QString year = yearFilter_.currentIndex() > 0 ? yearFilter_.currentText() : QString();
  const QString gateway = gatewayFilter_.currentIndex() > 0 ? gatewayFilter_.currentText() : QString();
  yearFilter_.clear();
  gatewayFilter_.clear();
  yearFilter_.addItem(Q(texts::kAny));
  gatewayFilter_.addItem(Q(texts::kAny));
  for (const std::string& value : filings_->Years()) yearFilter_.addItem(QString::fromStdString(value));
  for (const std::string& value : filings_->Gateways()) gatewayFilter_.addItem(QString::fromStdString(value));
  // The choice is restored by text, as its position may have moved. With "2023" chosen and a new
  // list of any, 2024, 2023, findText gives 2; if 2023 is gone it gives -1, which max turns into
  // 0, no restriction.
  yearFilter_.setCurrentIndex(year.isEmpty() ? 0 : std::max(0, yearFilter_.findText(year)));
  gatewayFilter_.setCurrentIndex(gateway.isEmpty() ? 0 : std::max(0, gatewayFilter_.findText(gateway)));
}

archive::TableFilter ArchiveWindow::CurrentFilter() const {
  archive::TableFilter filter;
  filter.search = search_.text().toStdString();
  constexpr archive::FilingStatus kStatuses[] = {
      archive::FilingStatus::Received, archive::FilingStatus::Pending, archive::FilingStatus::Failed};
  // Index 0 is "any" and leaves the status unset; the rest are shifted by one, so index 2 picks
  // kStatuses[1], Pending.
  if (statusFilter_.currentIndex() > 0) filter.status = kStatuses[statusFilter_.currentIndex() - 1];
  if (yearFilter_.currentIndex() > 0) filter.year = yearFilter_.currentText().toStdString();
  if (gatewayFilter_.currentIndex() > 0) filter.gateway = gatewayFilter_.currentText().toStdString();
  return filter;
}

void ArchiveWindow::ApplyFilter() {
  const archive::TableFilter filter = CurrentFilter();
  // Filter changes made while the archive is closed are not lost: Refresh reads the controls again
  // through CurrentFilter.
  if (!filings_) return;
  WithArchive([&] { model_.SetFilter(filter); });
}

// After a write: the table and the filters' lists read again, the selected filing kept in view
// when it still passes the filter.
void ArchiveWindow::ReloadAfterWrite() {
  WithArchive([&] {
    // The lists come first, since a year or gateway no longer present falls back to "any" there
    // and CurrentFilter must see that.
    ReloadFilters();
    model_.SetFilter(CurrentFilter());
  });
}

// ---- the selected filing ----------------------------------------------------------------------

void ArchiveWindow::OnSelectionChanged() {
  // Asks the selection model instead of taking the signal's arguments, so one handler serves both
  // a row change and a model reset. After a reset there is no current index and the pane is
  // emptied.
  const QModelIndex current = table_.selectionModel()->currentIndex();
  ShowFiling(current.isValid() ? model_.RowAt(current.row()) : nullptr);
}

// Everything about the old filing is cleared before anything is read, so a fault while reading
// leaves no mix of two filings. A null row just empties the pane.
void ArchiveWindow::ShowFiling(const archive::FilingRow* row) {
  selected_.reset();
  selectedUpo_.reset();
  selectedAsks_.clear();
  xml_.clear();
  verdict_.clear();
  history_.setRowCount(0);
  if (row != nullptr) {
    // A copy, because the row belongs to the model and need not outlive its next reload.
    selected_ = *row;
    WithArchive([&] {
      std::vector<archive::StoredUpo> upos =
          archive::Catalogue(*archive_).FindUpos(row->refId, row->gateway, {});
      // Only the first of the UPOs found is shown, saved and checked; none found leaves
      // selectedUpo_ empty.
      if (!upos.empty()) selectedUpo_ = std::move(upos.front());
      selectedAsks_ = filings_->Asks(row->id);
    });
  }
  if (selectedUpo_) {
    xml_.setPlainText(
        QString::fromUtf8(selectedUpo_->bytes.data(), static_cast<qsizetype>(selectedUpo_->bytes.size())));
  } else if (selected_) {
    xml_.setPlainText(Q(texts::kNoUpoHeld));
  }
  if (selected_) verdict_.setText(VerdictText(selected_->verdict));
  history_.setRowCount(static_cast<int>(selectedAsks_.size()));
  for (std::size_t i = 0; i < selectedAsks_.size(); ++i) {
    const archive::AskEntry& entry = selectedAsks_[i];
    // The order follows kHistoryColumns. An ask that failed shows its failure in the last column,
    // in place of the gateway's description.
    const std::string values[] = {TimeText(entry.askedAt), entry.road, entry.language, entry.gatewayStatus,
                                  entry.failure ? *entry.failure : entry.statusOpis};
    for (int column = 0; column < static_cast<int>(std::size(values)); ++column) {
      // The table widget takes ownership of each item and deletes it when the row count is set
      // back to 0 for the next filing.
      history_.setItem(static_cast<int>(i), column,
                       new QTableWidgetItem(QString::fromStdString(values[column])));
    }
  }
  const bool upo = selectedUpo_.has_value();
  saveUpo_.setEnabled(upo);
  savePdf_.setEnabled(upo);
  checkSignature_.setEnabled(upo);
  // Depends on asking_ as well, so selecting another pending filing during an ask does not enable
  // the button; FinishAsk clears asking_ before it reloads.
  askAgain_.setEnabled(selected_ && selected_->status == archive::FilingStatus::Pending && !asking_);
}

void ArchiveWindow::OnSaveUpo() {
  if (!selectedUpo_) return;
  const std::optional<std::string> path = seams_.chooseSavePath(
      this, std::string(texts::kSaveUpoTitle), selectedUpo_->refId + ".xml", std::string(texts::kXmlFilter));
  // No path means the dialog was cancelled, and nothing is written or said.
  if (!path) return;
  try {
    // The bytes exactly as archived: those "Save UPO" wrote when the UPO came.
    ReplacingFile file(*path);
    if (!file.Write(selectedUpo_->bytes)) file.RaiseWriteFailure();
    file.Commit();
  } catch (...) {
    Message(ErrorText(std::current_exception()), true);
  }
}

void ArchiveWindow::OnSavePdf() {
  if (!selectedUpo_) return;
  const std::optional<std::string> path = seams_.chooseSavePath(
      this, std::string(texts::kSavePdfTitle), selectedUpo_->refId + ".pdf", std::string(texts::kPdfFilter));
  if (!path) return;
  try {
    WriteUpoPdf(PdfRenderInput{selectedUpo_->bytes, std::nullopt}, *path);
  } catch (...) {
    Message(ErrorText(std::current_exception()), true);
  }
}

// Compares the stored hash first, then checks the signature, shows the verdict and records it
// under the UPO's hash. An exception while checking is shown in a box and nothing is recorded, so
// the earlier verdict stands.
void ArchiveWindow::OnCheckSignature() {
  if (!selectedUpo_) return;
  app::SignatureVerdict verdict;
  try {
    // Bytes that no longer match their stored hash are reported as damaged without running the
    // signature check; the verdict is then shown and recorded as not valid.
    if (Sha256Hex(selectedUpo_->bytes) != selectedUpo_->sha256) {
      verdict.error = std::string(texts::kStoredUpoDamaged);
    } else {
      // Made at the first check and kept, which works because the root file is fixed for the
      // window's life. If making it throws, the pointer stays empty and the next check tries
      // again.
      if (!signatureCheck_) signatureCheck_ = std::make_unique<cli::VerifyModule>(settings_.signerCaFile);
      verdict = cli::CheckSignature(*signatureCheck_, selectedUpo_->bytes);
    }
  } catch (...) {
    Message(ErrorText(std::current_exception()), true);
    return;
  }
  const std::string signer = verdict.signer.value_or("");
  // Three outcomes: not valid, with the reason; valid and leading to the given root; valid but not
  // tied to a root, naming the signer alone.
  if (!verdict.valid) {
    verdict_.setText(QString::fromStdString(Filled(texts::kSignatureInvalid, verdict.error.value_or(""))));
  } else if (verdict.trusted) {
    verdict_.setText(
        QString::fromStdString(Filled(texts::kSignatureTrusted, settings_.signerCaFile, signer)));
  } else {
    verdict_.setText(QString::fromStdString(Filled(texts::kSignatureOwn, signer)));
  }
  // setText leaves the cursor at the end, which would scroll a long verdict so that its beginning
  // is hidden.
  verdict_.setCursorPosition(0);
  const std::string sha256 = selectedUpo_->sha256;
  // The last value tells whether a root was given for this check, so a verdict without one can be
  // told apart from one that failed to reach it.
  const archive::SignatureRecord record{verdict.valid, verdict.signer, verdict.error,
                                        !settings_.signerCaFile.empty()};
  // The reload below runs ShowFiling, which replaces this text with the one built from the
  // archived verdict; the fuller wording is kept here and put back afterwards.
  const QString shown = verdict_.text();
  if (WithArchive([&] { archive::Upkeep(*archive_).SetSignature(sha256, record); })) {
    // Copied before the reload, which resets selected_.
    const std::int64_t id = selected_->id;
    ReloadAfterWrite();
    SelectFiling(id);
    verdict_.setText(shown);
    verdict_.setCursorPosition(0);
  }
}

// Brings the filing back into view and selects it, when it is among the pages read.
void ArchiveWindow::SelectFiling(std::int64_t id) {
  for (int row = 0; row < model_.rowCount(); ++row) {
    if (model_.RowAt(row)->id == id) {
      // Selecting the row also makes it current, so OnSelectionChanged fills the pane again.
      table_.selectRow(row);
      return;
    }
  }
}

// ---- asking -----------------------------------------------------------------------------------

void ArchiveWindow::OnAsk() {
  AskOrder order;
  // Spaces around a pasted number are dropped, so input of blanks alone counts as empty and gets
  // the message below.
  order.refId = refId_.text().trimmed().toStdString();
  if (order.refId.empty()) {
    Message(std::string(texts::kEmptyRefId), false);
    return;
  }
  order.road = road_.currentIndex() == 1 ? cli::Road::Soap : cli::Road::Rio;
  order.gatewayIndex = gateway_.currentIndex();
  // Set only when --url was given; it then takes the place of the chosen gateway's own endpoint.
  order.url = settings_.url;
  order.languageIndex = language_.currentIndex();
  StartAsk(order);
}

// Rebuilds the order from the filing and its latest ask, not from the controls at the top of the
// window, so the same gateway, road and language are used again.
void ArchiveWindow::OnAskAgain() {
  if (!selected_ || selected_->status != archive::FilingStatus::Pending) {
    Message(std::string(texts::kNotPending), false);
    return;
  }
  AskOrder order;
  order.refId = selected_->refId;
  if (const std::optional<int> position = GatewayPosition(selected_->gateway)) {
    order.gatewayIndex = *position;
    order.url = settings_.url;
  } else {
    // A gateway name not in the list is an endpoint that was asked directly, so it is asked again
    // as a URL and --url does not replace it.
    order.url = selected_->gateway;
  }
  if (!selectedAsks_.empty()) {
    // Takes the first entry as the latest ask, so this relies on FilingTable::Asks giving the
    // newest first.
    const archive::AskEntry& last = selectedAsks_.front();
    order.road = last.road == "soap" ? cli::Road::Soap : cli::Road::Rio;
    order.languageIndex = PositionOf(kLanguageItems, last.language).value_or(kDefaultLanguage);
    if (last.retryAfterSeconds) {
      // The gateway's wait is in seconds and the times are in milliseconds. Asked at 10:00:00 with
      // a wait of 30, notBefore is 10:00:30: a press at 10:00:20 gets only the message, one at
      // 10:00:30 asks.
      const std::int64_t notBefore = last.askedAt + *last.retryAfterSeconds * 1000;
      const std::int64_t now = QDateTime::currentMSecsSinceEpoch();
      if (now < notBefore) {
        Message(Filled(texts::kRetryNotBefore, TimeText(notBefore)), false);
        return;
      }
    }
  }
  StartAsk(order);
}

// Allows one ask at a time; a call during a running one does nothing. Both flags are set before
// the thread starts, so it cannot see a stop left over from the previous ask.
void ArchiveWindow::StartAsk(const AskOrder& order) {
  if (asking_) return;
  // Assigning to a thread that is still joinable terminates the program, so an earlier one is
  // joined first.
  if (asker_.joinable()) asker_.join();
  asking_ = true;
  stopAsk_ = false;
  ask_.setEnabled(false);
  askAgain_.setEnabled(false);
  cancelAsk_.setEnabled(true);
  busy_.setVisible(true);
  askStatus_.setText(QString::fromStdString(Filled(texts::kAsking, order.refId)));
  // The thread gets its own copies of the function and the order. Of the window it uses stopAsk_,
  // which is atomic, and this as the target of the queued call.
  const AskFn ask = seams_.ask;
  asker_ = std::thread([this, ask, order] {
    // Made before the call, so FinishAsk can read it even after a failure. Shared, because the
    // queued call outlives the thread's function.
    auto answer = std::make_shared<AskAnswer>();
    std::exception_ptr failure;
    // An exception leaving a thread's function would terminate the program, so it is carried to
    // the window's thread as a pointer.
    try {
      *answer = ask(order, [this] { return stopAsk_.load(); });
    } catch (...) {
      failure = std::current_exception();
    }
    // Queued to the window's thread; dropped when the window is gone by then.
    QMetaObject::invokeMethod(
        this, [this, order, answer, failure] { FinishAsk(order, answer, failure); }, Qt::QueuedConnection);
  });
}

// Only raises the flag that the ask polls; the controls come back in FinishAsk once the ask has
// returned. A UPO that arrives in the meantime is still kept.
void ArchiveWindow::OnCancelAsk() {
  stopAsk_ = true;
  cancelAsk_.setEnabled(false);
}

// Runs on the window's thread. It restores the controls, picks the status text, records the
// outcome if there is one, and reloads the table before signalling the end.
void ArchiveWindow::FinishAsk(const AskOrder& order, std::shared_ptr<AskAnswer> answer,
                              std::exception_ptr failure) {
  // Posting this call was the thread's last step, so the join hardly waits.
  if (asker_.joinable()) asker_.join();
  asking_ = false;
  busy_.setVisible(false);
  cancelAsk_.setEnabled(false);
  ask_.setEnabled(true);
  const bool cancelled = stopAsk_.load();
  if (answer->proxyNotice) ShowMessage(*answer->proxyNotice);
  cli::FetchResult& result = answer->result;
  std::string shown;
  if (failure) {
    shown = ErrorText(failure);
  } else if (cancelled && !result.upoReceived) {
    shown = std::string(texts::kAskCancelled);
  } else {
    // The usual line is the status and its description, or the error alone when the status is
    // empty. Without a UPO, an error replaces either with the "no UPO yet" text.
    shown = result.status.empty() ? result.error.value_or("") : result.status + " " + result.statusOpis;
    if (!result.upoReceived && result.error) shown = std::string(texts::kNoUpoYet) + *result.error;
  }
  // A failed ask, or one cancelled before a UPO came, is not recorded. A cancelled one that did
  // bring the UPO is recorded like any other.
  if (!failure && !(cancelled && !result.upoReceived)) {
    if (archive_) {
      // FetchArchiving wants a stream to write to; here its text is dropped, and trouble is read
      // from result.archiveError instead.
      std::ostringstream unused;
      const cli::FetchOptions options = OptionsFor(order, settings_.caFile);
      WithArchive(
          [&] { cli::FetchArchiving(*archive_, options, unused).Record(result, answer->upoFileBytes); });
      if (result.archiveError) {
        Message(std::string(texts::kNotRecorded) + *result.archiveError, true);
      } else if (result.upoReceived) {
        shown = std::string(texts::kUpoReceived) + " (" + result.status + ")";
      }
    } else if (result.upoReceived) {
      shown = result.status + " " + result.statusOpis;
    }
  }
  askStatus_.setText(QString::fromStdString(shown));
  askStatus_.setCursorPosition(0);
  // Checked again, because a fault while recording has closed the archive by now.
  if (archive_) {
    std::optional<std::int64_t> keep;
    // The reload resets selected_, so the id is taken out first. SelectFiling finds it again if
    // its page is loaded and it passes the filter.
    if (selected_) keep = selected_->id;
    ReloadAfterWrite();
    if (keep) SelectFiling(*keep);
  }
  // Emitted last, so listeners find the status text, the table and the selection in their final
  // state.
  emit AskFinished();
}

// ---- importing --------------------------------------------------------------------------------

void ArchiveWindow::OnImport(bool folder) {
  const std::vector<std::string> paths = seams_.chooseImport(this, folder);
  if (!paths.empty()) ImportPaths(paths);
}

// Runs on the window's thread and blocks until the import ends. An archive that was let go is
// opened first; if that fails, the user has been told and nothing is imported.
void ArchiveWindow::ImportPaths(const std::vector<std::string>& paths) {
  if (!archive_ && !OpenArchive()) return;
  // With both limits 0 the dialog shows a busy bar until the first progress call sets a total.
  QProgressDialog progress(Q(texts::kImportProgress), Q(texts::kCancelAsk), 0, 0, this);
  progress.setObjectName(QStringLiteral("importProgress"));
  progress.setWindowTitle(Q(texts::kImportTitle));
  progress.setWindowModality(Qt::WindowModal);
  progress.setMinimumDuration(0);
  archive::ImportCallbacks callbacks;
  // After 3 of 12 files the bar stands at 3 with a maximum of 12. Handling events here keeps the
  // dialog painted and lets the press of its cancel button be seen; returning false asks the
  // import to stop.
  callbacks.progress = [&](std::size_t done, std::size_t total) {
    progress.setMaximum(static_cast<int>(total));
    progress.setValue(static_cast<int>(done));
    QCoreApplication::processEvents();
    return !progress.wasCanceled();
  };
  archive::ImportSummary summary;
  const bool imported = WithArchive([&] { summary = archive::ImportUpoFiles(*archive_, paths, callbacks); });
  progress.close();
  // The fault has already been shown by WithArchive, and the summary would hold no usable counts.
  if (!imported) return;
  // Also done after a stopped import, as some files may have been added before the stop.
  ReloadAfterWrite();
  // Each arg() fills the lowest numbered marker left, so the calls must follow the order added,
  // held, not a UPO, unreadable.
  std::string text = Q(texts::kImportSummary)
                         .arg(summary.added)
                         .arg(summary.held)
                         .arg(summary.notUpo)
                         .arg(summary.unreadable)
                         .toStdString();
  if (summary.stopped) text += texts::kImportStopped;
  Message(text, false);
}

}  // namespace app
