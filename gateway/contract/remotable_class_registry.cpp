/*
 * Maps a C++ message class to its description by a linear search on the type, keeping pointers and
 * no copies.
 */
#include "gateway/contract/remotable_class_registry.h"

#include "gateway/base/errors.h"
#include "gateway/base/text_format.h"
#include "gateway/contract/contract_messages.h"

namespace gate {

void RemotableClassRegistry::RegisterXSClass(const ClassInfo& info) {
  // The type decides what is a duplicate; the element name only appears in the message.
  if (FindClass(info.type)) {
    throw Exception(FormatMessage(contract_messages::kDuplicateType, {info.elementName}));
  }
  // The caller keeps ownership, so `info` must outlive the registry's use of it.
  classes_.push_back(&info);
}

const ClassInfo* RemotableClassRegistry::FindClass(std::type_index type) const {
  for (const ClassInfo* info : classes_) {
    if (info->type == type) return info;
  }
  return nullptr;
}

RemotableClassRegistry& RemClassRegistry() {
  static RemotableClassRegistry registry;
  return registry;
}

}  // namespace gate
