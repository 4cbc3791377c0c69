#pragma once

#include "archive/core/database.h"

namespace archive {

// A write transaction that rolls back unless committed.
class WriteTransaction {
 public:
  explicit WriteTransaction(Connection& db) : db_(db) { db_.BeginWrite(); }
  ~WriteTransaction() {
    if (open_) db_.Rollback();
  }
  WriteTransaction(const WriteTransaction&) = delete;
  WriteTransaction& operator=(const WriteTransaction&) = delete;

  void Commit() {
    db_.Commit();
    open_ = false;
  }

 private:
  Connection& db_;
  bool open_ = true;
};

}  // namespace archive
