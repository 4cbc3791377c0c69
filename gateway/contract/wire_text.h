#pragma once
// How integers and byte sequences are written in messages, and read back.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace gate {

std::string IntToWire(std::int32_t value);
// Decimal digits with an optional sign, nothing else (no blanks), within 32 bits; raises
// EConvertError "'%s' is not a valid integer value" otherwise.
std::int32_t IntFromWire(std::string_view text);

// XML Schema base64Binary.
std::string Base64Encode(const std::vector<std::uint8_t>& bytes);
// Blanks between the characters are allowed, as in base64Binary; raises EConvertError for a
// text that is not Base64.
std::vector<std::uint8_t> Base64Decode(std::string_view text);

}  // namespace gate
