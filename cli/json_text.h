#pragma once
// JSON string values written straight into a stream, byte for byte as nlohmann's serializer with
// the replacing error handler writes them, but without its per-byte decoding: a memo holds a whole
// UPO, many megabytes of it.

#include <iosfwd>
#include <string_view>

namespace cli {

// `text` as a JSON string, quotes included. Bytes that are not UTF-8 become U+FFFD.
void WriteJsonString(std::string_view text, std::ostream& out);

}  // namespace cli
