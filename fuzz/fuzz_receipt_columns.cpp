// The columns the archive reads from a receipt: read while parsing, they must be what the reading
// over the whole tree gives, value for value, and a text one refuses the other refuses alike.

#include <string>

#include "archive/core/archive_error.h"
#include "archive/core/receipt_columns.h"
#include "fuzz/fuzz_support.h"

namespace {

// Every column of `columns`, or the refusal, as one text to compare.
std::string Described(std::string_view bytes, archive::ReceiptColumns (*read)(std::string_view)) {
  try {
    const archive::ReceiptColumns columns = read(bytes);
    std::string text;
    const auto add = [&text](const std::optional<std::string>& value) {
      text += value ? "=" + *value : "-";
      text += '\n';
    };
    add(columns.refId);
    add(columns.receivingEntity);
    add(columns.timeStamp);
    for (const archive::ReceiptDocument& d : columns.documents) {
      for (const auto* value : {&d.nip, &d.form, &d.systemCode, &d.year, &d.purpose, &d.documentRefId,
                                &d.receivedAt, &d.officeCode, &d.officeName})
        add(*value);
    }
    return text;
  } catch (const archive::ArchiveError& error) {
    return std::string("refused: ") + error.what();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes = fuzz::AsText(data, size);
  if (Described(bytes, archive::ReadReceiptColumns) != Described(bytes, archive::ReadReceiptColumnsFromTree))
    fuzz::BrokenPromise("the columns read while parsing are those read from the tree");
  return 0;
}
