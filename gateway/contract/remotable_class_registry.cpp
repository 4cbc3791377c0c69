#include "gateway/contract/remotable_class_registry.h"

#include <algorithm>

#include "gateway/base/errors.h"
#include "gateway/base/text_format.h"
#include "gateway/contract/contract_messages.h"

namespace gate {

void RemotableClassRegistry::RegisterXSClass(const ClassInfo& info) {
  if (Contains(info.type)) {
    throw Exception(FormatMessage(contract_messages::kDuplicateType, {info.elementName}));
  }
  entries_.push_back({&info, nullptr});
}

void RemotableClassRegistry::RegisterXSInfo(const EnumInfo& info) {
  if (Contains(info.type)) {
    throw Exception(FormatMessage(contract_messages::kDuplicateType, {info.typeName}));
  }
  entries_.push_back({nullptr, &info});
}

void RemotableClassRegistry::RegisterSerializeOptions(std::type_index type, bool serializeLiteral) {
  auto at = std::find(literal_.begin(), literal_.end(), type);
  if (serializeLiteral && at == literal_.end()) literal_.push_back(type);
  if (!serializeLiteral && at != literal_.end()) literal_.erase(at);
}

const ClassInfo* RemotableClassRegistry::FindClass(std::type_index type) const {
  for (const auto& entry : entries_) {
    if (entry.classInfo && entry.classInfo->type == type) return entry.classInfo;
  }
  return nullptr;
}

const ClassInfo* RemotableClassRegistry::FindClass(std::string_view ns, std::string_view elementName) const {
  for (const auto& entry : entries_) {
    if (entry.classInfo && entry.classInfo->ns == ns && entry.classInfo->elementName == elementName) {
      return entry.classInfo;
    }
  }
  return nullptr;
}

const EnumInfo* RemotableClassRegistry::FindEnum(std::type_index type) const {
  for (const auto& entry : entries_) {
    if (entry.enumInfo && entry.enumInfo->type == type) return entry.enumInfo;
  }
  return nullptr;
}

const EnumInfo* RemotableClassRegistry::FindEnum(std::string_view ns, std::string_view xmlTypeName) const {
  for (const auto& entry : entries_) {
    if (entry.enumInfo && entry.enumInfo->ns == ns && entry.enumInfo->xmlTypeName == xmlTypeName) {
      return entry.enumInfo;
    }
  }
  return nullptr;
}

bool RemotableClassRegistry::IsSerializeLiteral(std::type_index type) const {
  return std::find(literal_.begin(), literal_.end(), type) != literal_.end();
}

std::vector<std::string> RemotableClassRegistry::RegistrationOrder() const {
  std::vector<std::string> names;
  for (const auto& entry : entries_) {
    names.push_back(entry.classInfo ? entry.classInfo->elementName : entry.enumInfo->typeName);
  }
  return names;
}

bool RemotableClassRegistry::Contains(std::type_index type) const {
  return std::any_of(entries_.begin(), entries_.end(), [type](const Entry& e) { return e.Type() == type; });
}

RemotableClassRegistry& RemClassRegistry() {
  static RemotableClassRegistry registry;
  return registry;
}

}  // namespace gate
