#pragma once
// Texts and formats of the contract's errors, as the SOAP runtime words them.

namespace gate::contract_messages {

inline constexpr const char* kInvalidInteger = "'%s' is not a valid integer value";
inline constexpr const char* kInvalidEnumValue = "'%s' is not a valid value of the enumeration %s";
inline constexpr const char* kInvalidBase64 = "Invalid Base64 text at position %d";
inline constexpr const char* kDuplicateInterface = "Interface %s is already registered";
inline constexpr const char* kDuplicateType = "Type %s is already registered";

}  // namespace gate::contract_messages
