/*
 * Feeds a Qt table view from archive::FilingTable in pages, turning each stored row into display
 * text on request. Reload replaces all rows with the first page; fetchMore then appends pages,
 * passing the last held row as the place to continue from. Both set complete_, which canFetchMore
 * reads to tell the view whether to ask again. Faults leave SetTable, SetFilter and Reload as
 * exceptions, but sort and fetchMore, which the view calls, hand them to onFault_.
 */
#include "app/archive_window/filing_model.h"

#include <QDateTime>

#include "app/archive_window/archive_window_texts.h"

namespace app {
namespace {

// Passes the length along, since a string_view need not end in a null character.
QString Q(std::string_view utf8) {
  return QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()));
}

// Milliseconds since 1970 UTC, shown in local time: 1000 gives "1970-01-01 01:00:01" in a zone one
// hour ahead of UTC.
QString TimeText(std::int64_t millis) {
  if (millis == 0) return Q(archive_texts::kNeverAsked);
  return QDateTime::fromMSecsSinceEpoch(millis).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

}  // namespace

// With no default case, a compiler can warn when a new status is left out here.
QString StatusText(archive::FilingStatus status) {
  switch (status) {
    case archive::FilingStatus::Received:
      return Q(archive_texts::kStatusReceived);
    case archive::FilingStatus::Pending:
      return Q(archive_texts::kStatusPending);
    case archive::FilingStatus::Failed:
      break;
  }
  return Q(archive_texts::kStatusFailed);
}

QString VerdictText(archive::VerdictCode verdict) {
  switch (verdict) {
    case archive::VerdictCode::Invalid:
      return Q(archive_texts::kVerdictInvalid);
    case archive::VerdictCode::OwnCertificate:
      return Q(archive_texts::kVerdictOwnCertificate);
    case archive::VerdictCode::Trusted:
      return Q(archive_texts::kVerdictTrusted);
    case archive::VerdictCode::Unchecked:
      break;
  }
  return Q(archive_texts::kVerdictUnchecked);
}

FilingModel::FilingModel(QObject* parent) : QAbstractTableModel(parent) {}

// The table is borrowed, not owned: it must outlive its use here or be replaced by null first.
void FilingModel::SetTable(archive::FilingTable* table) {
  table_ = table;
  Reload();
}

void FilingModel::SetFilter(const archive::TableFilter& filter) {
  filter_ = filter;
  Reload();
}

void FilingModel::Reload() {
  beginResetModel();
  rows_.clear();
  // Without a table there is nothing to fetch, so the empty model already counts as complete.
  complete_ = table_ == nullptr;
  try {
    if (table_ != nullptr) {
      rows_ = table_->Page(filter_, order_, std::nullopt, kPageRows);
      // A page shorter than kPageRows is the last: 137 rows end the table. Exactly 200 leave it
      // open, and the next read may come back empty.
      complete_ = rows_.size() < static_cast<std::size_t>(kPageRows);
    }
  } catch (...) {
    rows_.clear();
    complete_ = true;
    // The reset must be closed before the error goes on, or attached views would stay in the
    // middle of it.
    endResetModel();
    throw;
  }
  endResetModel();
}

// The pointer goes into rows_, so a reload or a further page can invalidate it.
const archive::FilingRow* FilingModel::RowAt(int row) const {
  return row >= 0 && static_cast<std::size_t>(row) < rows_.size() ? &rows_[static_cast<std::size_t>(row)]
                                                                  : nullptr;
}

int FilingModel::rowCount(const QModelIndex& parent) const {
  // A valid parent is a cell, and cells of a flat table have no children.
  return parent.isValid() ? 0 : static_cast<int>(rows_.size());
}

int FilingModel::columnCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : archive::kFilingColumnCount;
}

QVariant FilingModel::data(const QModelIndex& index, int role) const {
  const archive::FilingRow* row = RowAt(index.row());
  if (row == nullptr || (role != Qt::DisplayRole && role != Qt::ToolTipRole)) return {};
  switch (static_cast<archive::FilingColumn>(index.column())) {
    case archive::FilingColumn::RefId:
      return QString::fromStdString(row->refId);
    case archive::FilingColumn::Gateway:
      return QString::fromStdString(row->gateway);
    case archive::FilingColumn::Nip:
      return QString::fromStdString(row->nip);
    case archive::FilingColumn::Form:
      return QString::fromStdString(row->form);
    case archive::FilingColumn::Year:
      return QString::fromStdString(row->year);
    case archive::FilingColumn::Received:
      // Keeps the first ten characters, the date of a text such as "2024-03-05T10:15:00"; a
      // shorter text is shown whole.
      return QString::fromStdString(row->receivedOn.substr(0, 10));
    case archive::FilingColumn::Status:
      return StatusText(row->status);
    case archive::FilingColumn::Verdict:
      return VerdictText(row->verdict);
    case archive::FilingColumn::LastAsked:
      return TimeText(row->lastAsked);
  }
  return {};
}

QVariant FilingModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0 ||
      section >= archive::kFilingColumnCount)
    return QAbstractTableModel::headerData(section, orientation, role);
  return Q(archive_texts::kColumns[section]);
}

bool FilingModel::canFetchMore(const QModelIndex& parent) const { return !parent.isValid() && !complete_; }

void FilingModel::fetchMore(const QModelIndex& parent) {
  if (parent.isValid() || complete_ || table_ == nullptr || rows_.empty()) return;
  std::vector<archive::FilingRow> page;
  try {
    // Read before the insertion is announced, so a failed read leaves no insertion open.
    page = table_->Page(filter_, order_, rows_.back(), kPageRows);
  } catch (...) {
    // Stops the view from repeating the failing read as it scrolls; the next Reload decides
    // afresh.
    complete_ = true;
    if (onFault_) onFault_(std::current_exception());
    return;
  }
  complete_ = page.size() < static_cast<std::size_t>(kPageRows);
  if (page.empty()) return;
  const int first = static_cast<int>(rows_.size());
  // Qt wants the inclusive range before the rows change: 200 held and 37 new give 200 to 236.
  beginInsertRows(QModelIndex(), first, first + static_cast<int>(page.size()) - 1);
  rows_.insert(rows_.end(), std::make_move_iterator(page.begin()), std::make_move_iterator(page.end()));
  endInsertRows();
}

void FilingModel::sort(int column, Qt::SortOrder order) {
  if (column < 0 || column >= archive::kFilingColumnCount) return;
  // Stored before the reload, so later pages follow the same order as the first.
  order_ = archive::TableOrder{static_cast<archive::FilingColumn>(column), order == Qt::DescendingOrder};
  try {
    Reload();
  } catch (...) {
    if (onFault_) onFault_(std::current_exception());
  }
}

}  // namespace app
