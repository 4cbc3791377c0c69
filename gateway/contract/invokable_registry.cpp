/*
 * Keeps one description per interface identifier and finds it by a linear, case-sensitive
 * comparison.
 */
#include "gateway/contract/invokable_registry.h"

#include "gateway/base/errors.h"
#include "gateway/base/text_format.h"
#include "gateway/contract/contract_messages.h"

namespace gate {

void InvokableRegistry::RegisterInterface(PortTypeInfo portType) {
  // Checked before the move, so a duplicate raises with the registry unchanged.
  if (FindByIID(portType.iid)) {
    throw Exception(FormatMessage(contract_messages::kDuplicateInterface, {portType.iid}));
  }
  // Each description has its own allocation, so pointers from FindByIID stay valid when the vector
  // grows.
  portTypes_.push_back(std::make_unique<PortTypeInfo>(std::move(portType)));
}

const PortTypeInfo* InvokableRegistry::FindByIID(std::string_view iid) const {
  for (const auto& portType : portTypes_) {
    if (portType->iid == iid) return portType.get();
  }
  return nullptr;
}

InvokableRegistry& InvRegistry() {
  static InvokableRegistry registry;
  return registry;
}

}  // namespace gate
