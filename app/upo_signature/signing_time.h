#pragma once
// When a signature says it was made: the XAdES SigningTime among its qualifying properties.

#include <libxml/tree.h>

#include <ctime>
#include <optional>
#include <string_view>

namespace app {

// The first element named SigningTime below `signature`, whatever its namespace (XAdES has had
// several); none when there is no such element. Raises SignatureFault when its text is no
// xsd:dateTime.
std::optional<std::time_t> SigningTimeOf(const xmlNode& signature);

// An xsd:dateTime ("2024-03-15T10:42:07.123+01:00"; no zone is read as UTC) as seconds since the
// epoch; none when the text is not one.
std::optional<std::time_t> ParseDateTime(std::string_view text);

}  // namespace app
