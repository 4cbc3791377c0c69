#pragma once
// Descriptions of message classes and enumerations, as the SOAP runtime looks them up: the
// request writer and the answer reader work from these alone, whatever the class.

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <typeindex>
#include <vector>

#include "gateway/contract/remotable.h"

namespace gate {

struct EnumMember {
  std::string_view name;  // the member's name in code, e.g. "pl2"
  std::string_view wire;  // how it is written in messages, e.g. "pl"
};

struct EnumInfo {
  std::string xmlTypeName;          // two enumerations may share one
  std::vector<EnumMember> members;  // in declaration order: the index is the member's ordinal

  // Nothing for an ordinal outside the members.
  std::optional<std::string_view> WireOf(int ordinal) const;
  std::optional<int> OrdinalOf(std::string_view wire) const;
};

enum class PropertyKind { Text, Int32, Enumeration, Bytes };

struct PropertyInfo {
  std::string name;  // element name, also the name of its getter
  PropertyKind kind = PropertyKind::Text;
  const EnumInfo* enumInfo = nullptr;  // for PropertyKind::Enumeration
  bool required = true;
  std::string flagField;  // the presence flag's field, empty for a required property

  // True for a required property; an optional one answers with its presence flag.
  std::function<bool(const TRemotable&)> isPresent;
  // The value as written in a message (decimal, wire value, Base64).
  std::function<std::string(const TRemotable&)> getWire;
  // Writes through the property's setter (which sets an optional property's flag). The text is
  // moved into a text property. Raises EConvertError for a text that is no value of the type.
  std::function<void(TRemotable&, std::string&&)> setWire;
};

struct ClassInfo {
  std::type_index type;
  std::string elementName;  // the class name
  std::string ns;
  std::function<std::unique_ptr<TRemotable>()> create;
  std::vector<PropertyInfo> properties;  // in declaration order, which is also message order
};

}  // namespace gate
