#pragma once
// Every value reaches a statement as a bound parameter, never as text pasted into the SQL.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>

#include "archive/core/database.h"

namespace archive {

// Bytes kept as they are (a UPO file), bound as a blob rather than as text.
struct Bytes {
  std::string_view bytes;
};

inline void BindOne(Statement& statement, int index, std::string_view text) {
  statement.BindText(index, text);
}
inline void BindOne(Statement& statement, int index, const std::string& text) {
  statement.BindText(index, text);
}
inline void BindOne(Statement& statement, int index, const char* text) { statement.BindText(index, text); }
inline void BindOne(Statement& statement, int index, Bytes blob) { statement.BindBlob(index, blob.bytes); }
inline void BindOne(Statement& statement, int index, std::nullopt_t) { statement.BindNull(index); }

template <typename Number>
requires std::is_integral_v<Number>
void BindOne(Statement& statement, int index, Number number) {
  statement.BindInteger(index, static_cast<std::int64_t>(number));
}

template <typename Value>
void BindOne(Statement& statement, int index, const std::optional<Value>& value) {
  if (value) {
    BindOne(statement, index, *value);
  } else {
    statement.BindNull(index);
  }
}

// Binds `values` to the parameters from `first` on, in order.
template <typename... Values>
void BindFrom(Statement& statement, int first, const Values&... values) {
  int index = first - 1;
  (BindOne(statement, ++index, values), ...);
}

// Resets `statement` and binds `values` to its parameters 1, 2, ... in order.
template <typename... Values>
Statement& Bound(Statement& statement, const Values&... values) {
  statement.Reset();
  int index = 0;
  (BindOne(statement, ++index, values), ...);
  return statement;
}

inline std::optional<std::string> OptionalText(const Statement& row, int column) {
  return row.IsNull(column) ? std::nullopt : std::optional<std::string>(row.Text(column));
}

inline std::optional<std::int64_t> OptionalInteger(const Statement& row, int column) {
  return row.IsNull(column) ? std::nullopt : std::optional<std::int64_t>(row.Integer(column));
}

}  // namespace archive
