#pragma once
// One INSERT for many rows: on a database server every statement is a round trip, and even in an
// embedded database a statement run once for many rows costs far less than one run for each.

#include <algorithm>
#include <cstddef>
#include <map>
#include <memory>
#include <string>

#include "archive/core/database.h"

namespace archive {

class MultiRowInsert {
 public:
  // `head` is the statement up to its rows ("INSERT INTO t (a, b) VALUES "), `tail` what follows
  // them (" ON CONFLICT ... RETURNING ..."); each row has `columns` parameters. A statement takes
  // at most `rowsAtOnce` rows.
  MultiRowInsert(Connection& db, std::string head, int columns, std::string tail, std::size_t rowsAtOnce);

  // Inserts `count` rows, in as few statements as the limit allows. `bind(statement, first, row)`
  // binds row `row` (counted from 0 over all statements) from parameter `first` on;
  // `returned(statement)` reads each row the statements give back.
  template <typename Bind, typename Returned>
  void Run(std::size_t count, Bind bind, Returned returned) {
    for (std::size_t done = 0; done < count;) {
      const std::size_t rows = std::min(rowsAtOnce_, count - done);
      Statement& statement = For(rows);
      for (std::size_t row = 0; row < rows; ++row)
        bind(statement, static_cast<int>(row) * columns_ + 1, done + row);
      while (statement.Step()) returned(statement);
      done += rows;
    }
  }
  template <typename Bind>
  void Run(std::size_t count, Bind bind) {
    Run(count, bind, [](const Statement&) {});
  }

 private:
  // The statement for `rows` rows, prepared when first asked for, reset.
  Statement& For(std::size_t rows);

  Connection& db_;
  const std::string head_;
  const int columns_;
  const std::string tail_;
  const std::size_t rowsAtOnce_;
  std::map<std::size_t, std::unique_ptr<Statement>> prepared_;
};

}  // namespace archive
