#pragma once
// Texts and formats of the contract's errors, as the SOAP runtime words them.

#include <string_view>

namespace gate::contract_messages {

inline constexpr std::string_view kInvalidInteger = "'%s' is not a valid integer value";
inline constexpr std::string_view kInvalidEnumValue = "'%s' is not a valid value of the enumeration %s";
inline constexpr std::string_view kInvalidBase64 = "Invalid Base64 text at position %d";
inline constexpr std::string_view kDuplicateInterface = "Interface %s is already registered";
inline constexpr std::string_view kDuplicateType = "Type %s is already registered";

}  // namespace gate::contract_messages
