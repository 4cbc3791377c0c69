#pragma once
// The enumerations of the gateway contract. A member travels as its wire value, never as its name.

#include <optional>
#include <string_view>

namespace gate {

enum class language { de, en, pl };
enum class signatureType { PIT, MPO };
// A second enumeration of the XML type "language"; its members drop the "2" on the wire.
enum class language2 { de2, en2, pl2 };

std::string_view WireValue(language member);
std::string_view WireValue(signatureType member);
std::string_view WireValue(language2 member);

// The member that a wire value stands for; nothing for a text that is no wire value of E.
template <typename E>
std::optional<E> FromWireValue(std::string_view wire);

template <>
std::optional<language> FromWireValue<language>(std::string_view wire);
template <>
std::optional<signatureType> FromWireValue<signatureType>(std::string_view wire);
template <>
std::optional<language2> FromWireValue<language2>(std::string_view wire);

}  // namespace gate
