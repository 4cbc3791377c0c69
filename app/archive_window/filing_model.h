#pragma once
// The table of filings over the archive library: the database sorts and filters, and the model
// holds only the pages the view has scrolled through, each read after the last row of the one
// before. Sorting or a new filter starts again from the first page.

#include <QAbstractTableModel>

#include <functional>
#include <optional>
#include <vector>

#include "archive/core/filing_table.h"

namespace app {

class FilingModel : public QAbstractTableModel {
  Q_OBJECT

 public:
  // Rows read at a time: a screenful several times over.
  static constexpr int kPageRows = 200;

  explicit FilingModel(QObject* parent = nullptr);

  // The table to read, or none (no archive open); reads the first page again. An archive fault
  // escapes as archive::ArchiveError, with the model left empty.
  void SetTable(archive::FilingTable* table);
  void SetFilter(const archive::TableFilter& filter);
  const archive::TableFilter& Filter() const { return filter_; }
  const archive::TableOrder& Order() const { return order_; }
  // Reads the first page again, keeping filter and order.
  void Reload();
  const archive::FilingRow* RowAt(int row) const;

  // What a page read that failed raised; the view's scrolling cannot carry it.
  void SetFaultHandler(std::function<void(std::exception_ptr)> handler) { onFault_ = std::move(handler); }

  int rowCount(const QModelIndex& parent = QModelIndex()) const override;
  int columnCount(const QModelIndex& parent = QModelIndex()) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
  bool canFetchMore(const QModelIndex& parent) const override;
  void fetchMore(const QModelIndex& parent) override;
  void sort(int column, Qt::SortOrder order) override;

 private:
  archive::FilingTable* table_ = nullptr;
  archive::TableFilter filter_;
  archive::TableOrder order_;
  std::vector<archive::FilingRow> rows_;
  bool complete_ = true;
  std::function<void(std::exception_ptr)> onFault_;
};

// The texts the table shows for a status and a verdict.
QString StatusText(archive::FilingStatus status);
QString VerdictText(archive::VerdictCode verdict);

}  // namespace app
