#pragma once
// The message classes and enumerations known to the SOAP runtime. Filled at start, read only
// afterwards. It refers to descriptions that live as long as the program.

#include <string>
#include <string_view>
#include <typeindex>
#include <vector>

#include "gateway/contract/type_info.h"

namespace gate {

class RemotableClassRegistry {
 public:
  // Raise gate::Exception for a type already registered.
  void RegisterXSClass(const ClassInfo& info);
  void RegisterXSInfo(const EnumInfo& info);
  // A literal object is written as the message element itself.
  void RegisterSerializeOptions(std::type_index type, bool serializeLiteral);

  const ClassInfo* FindClass(std::type_index type) const;
  const ClassInfo* FindClass(std::string_view ns, std::string_view elementName) const;
  const EnumInfo* FindEnum(std::type_index type) const;
  // Two enumerations may share one XML type name; the first registered answers.
  const EnumInfo* FindEnum(std::string_view ns, std::string_view xmlTypeName) const;
  bool IsSerializeLiteral(std::type_index type) const;

  // The names in code of everything registered, in registration order.
  std::vector<std::string> RegistrationOrder() const;

 private:
  struct Entry {
    const ClassInfo* classInfo = nullptr;
    const EnumInfo* enumInfo = nullptr;
    std::type_index Type() const { return classInfo ? classInfo->type : enumInfo->type; }
  };
  bool Contains(std::type_index type) const;

  std::vector<Entry> entries_;
  std::vector<std::type_index> literal_;
};

// The program's one registry.
RemotableClassRegistry& RemClassRegistry();

}  // namespace gate
