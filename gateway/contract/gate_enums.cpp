/*
 * Translates between enumerators and wire values through the descriptions in GateServiceTypeTable,
 * using the enumerator's integer value as the ordinal. Both directions read the same table, so a
 * change to an enumeration must be matched there.
 */
#include "gateway/contract/gate_enums.h"

#include "gateway/contract/gate_service_types.h"

namespace gate {
namespace {

// An ordinal without an entry gives an empty view instead of an error.
template <typename E>
std::string_view Wire(const EnumInfo& info, E member) {
  return info.WireOf(static_cast<int>(member)).value_or(std::string_view());
}

template <typename E>
std::optional<E> Member(const EnumInfo& info, std::string_view wire) {
  std::optional<int> ordinal = info.OrdinalOf(wire);
  if (!ordinal) return std::nullopt;
  return static_cast<E>(*ordinal);
}

}  // namespace

std::string_view WireValue(language member) { return Wire(GateServiceTypeTable().languageInfo, member); }
std::string_view WireValue(signatureType member) {
  return Wire(GateServiceTypeTable().signatureTypeInfo, member);
}
std::string_view WireValue(language2 member) { return Wire(GateServiceTypeTable().language2Info, member); }

template <>
std::optional<language> FromWireValue<language>(std::string_view wire) {
  return Member<language>(GateServiceTypeTable().languageInfo, wire);
}
template <>
std::optional<signatureType> FromWireValue<signatureType>(std::string_view wire) {
  return Member<signatureType>(GateServiceTypeTable().signatureTypeInfo, wire);
}
// The template argument decides the result, since both language enumerations share their wire
// values: "en" gives language2::en2 here and language::en above.
template <>
std::optional<language2> FromWireValue<language2>(std::string_view wire) {
  return Member<language2>(GateServiceTypeTable().language2Info, wire);
}

}  // namespace gate
