/*
 * Builds an INSERT's text for a given row count and keeps the prepared statement under that count,
 * so full batches share one.
 */
#include "archive/core/multi_row_insert.h"

#include <utility>

namespace archive {

MultiRowInsert::MultiRowInsert(Connection& db, std::string head, int columns, std::string tail,
                               std::size_t rowsAtOnce)
    : db_(db), head_(std::move(head)), columns_(columns), tail_(std::move(tail)), rowsAtOnce_(rowsAtOnce) {}

Statement& MultiRowInsert::For(std::size_t rows) {
  std::unique_ptr<Statement>& statement = prepared_[rows];
  if (!statement) {
    // Two rows of three columns give "(?, ?, ?), (?, ?, ?)"; the second row's parameters start at
    // 4, as Run counts them.
    std::string row = "(";
    for (int column = 0; column < columns_; ++column) row += column == 0 ? "?" : ", ?";
    row += ")";
    std::string sql = head_;
    for (std::size_t i = 0; i < rows; ++i) sql += (i == 0 ? "" : ", ") + row;
    sql += tail_;
    statement = db_.Prepare(sql);
  }
  // A kept statement was stepped by its last use, so it is rewound before Run binds new rows.
  statement->Reset();
  return *statement;
}

}  // namespace archive
