#include "app/upo_pdf/entry_texts.h"

#include <algorithm>
#include <array>

#include "app/upo_pdf/printed_value.h"
#include "app/upo_pdf/upo_labels.h"

namespace app::pdf {
namespace {

constexpr std::string_view kFormCodeColumn = "KodFormularza";
constexpr std::string_view kSystemCode = "kodSystemowy";
// Long values without blanks that identify rather than say something: a reader compares them
// character by character, which a monospaced type helps.
constexpr std::array<std::string_view, 4> kDetailColumns{
    "NumerReferencyjnyDokumentu", "SkrotZlozonejStruktury", "SkrotDokumentu", "NazwaStrukturyLogicznej"};
// The form code's attributes that the heading of its second line names, so that their values stand
// alone; any other is labelled.
constexpr std::array<std::string_view, 3> kNamedFormDetails{"kodPodatku", "rodzajZobowiazania",
                                                            "wersjaSchemy"};
constexpr std::string_view kLabelSeparator = ": ";
constexpr std::string_view kFormDetailSeparator = "·";

template <typename Names>
bool Holds(const Names& names, std::string_view name) {
  return std::ranges::find(names, name) != names.end();
}

void AppendLines(PrintedValue& value, std::string_view text) {
  std::size_t start = 0;
  while (start <= text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    value.NewLine();
    value.Append(text.substr(start, end - start));
    start = end + 1;
  }
}

PrintedValue ComposedField(const EntryField& field) {
  PrintedValue value;
  if (!field.text.empty()) AppendLines(value, field.text);
  for (const FieldDetail& detail : field.details) {
    value.NewLine();
    value.Append(std::string(LabelFor(detail.name)).append(kLabelSeparator).append(detail.value));
  }
  return value;
}

PrintedValue ComposedFormDetails(const EntryField& field) {
  PrintedValue value;
  bool first = true;
  for (const FieldDetail& detail : field.details) {
    if (detail.name == kSystemCode) continue;
    if (!first) value.Append(kFormDetailSeparator);
    first = false;
    if (Holds(kNamedFormDetails, detail.name)) {
      value.Append(detail.value);
    } else {
      value.Append(std::string(LabelFor(detail.name)).append(kLabelSeparator).append(detail.value));
    }
  }
  return value;
}

}  // namespace

ColumnRole RoleOf(std::string_view columnName) {
  if (columnName == kFormCodeColumn) return ColumnRole::kFormCode;
  if (Holds(kDetailColumns, columnName)) return ColumnRole::kDetail;
  return ColumnRole::kPlain;
}

std::string FieldText(const EntryField& field) {
  if (field.details.empty() && field.text.find('\n') == std::string::npos) return field.text;
  return ComposedField(field).Take();
}

bool CellTextCut(const EntryField& field, ColumnRole role) {
  // Bytes are never fewer than characters, and a label with its separator is short: a field
  // this short cannot reach the limit.
  constexpr std::size_t kLabelBytes = 64;
  std::size_t bytes = field.text.size();
  for (const FieldDetail& detail : field.details) bytes += kLabelBytes + detail.value.size();
  if (bytes <= kMaxPrintedValueChars) return false;
  return role == ColumnRole::kFormCode ? ComposedFormDetails(field).Cut() : ComposedField(field).Cut();
}

std::string FormCodeText(const EntryField& field) {
  const auto system = std::ranges::find_if(
      field.details, [](const FieldDetail& detail) { return detail.name == kSystemCode; });
  if (system == field.details.end() || system->value.empty()) return field.text;
  if (system->value.starts_with(field.text)) return system->value;
  return field.text + " (" + system->value + ")";
}

std::string FormDetailsText(const EntryField& field) { return ComposedFormDetails(field).Take(); }

}  // namespace app::pdf
