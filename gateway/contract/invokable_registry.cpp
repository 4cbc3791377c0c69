#include "gateway/contract/invokable_registry.h"

#include "gateway/base/errors.h"
#include "gateway/base/text_format.h"
#include "gateway/contract/contract_messages.h"

namespace gate {

void InvokableRegistry::RegisterInterface(PortTypeInfo portType) {
  if (FindByIID(portType.iid)) {
    throw Exception(FormatMessage(contract_messages::kDuplicateInterface, {portType.iid}));
  }
  portTypes_.push_back(std::make_unique<PortTypeInfo>(std::move(portType)));
}

void InvokableRegistry::RegisterDefaultSOAPAction(std::string_view iid, std::string action) {
  Registered(iid).defaultSoapAction = std::move(action);
}

void InvokableRegistry::RegisterInvokeOptions(std::string_view iid, InvokeOption option) {
  PortTypeInfo& portType = Registered(iid);
  if (!portType.HasOption(option)) portType.options.push_back(option);
}

void InvokableRegistry::RegisterParamInfo(std::string_view iid, std::string_view operationName,
                                          std::string paramName, std::string externalParamName) {
  PortTypeInfo& portType = Registered(iid);
  for (auto& operation : portType.operations) {
    if (operation.name == operationName) {
      operation.paramName = std::move(paramName);
      operation.externalParamName = std::move(externalParamName);
      return;
    }
  }
  throw Exception(
      FormatMessage(contract_messages::kUnknownOperation, {std::string(operationName), portType.name}));
}

const PortTypeInfo* InvokableRegistry::FindByIID(std::string_view iid) const {
  for (const auto& portType : portTypes_) {
    if (portType->iid == iid) return portType.get();
  }
  return nullptr;
}

std::vector<const PortTypeInfo*> InvokableRegistry::PortTypes() const {
  std::vector<const PortTypeInfo*> all;
  for (const auto& portType : portTypes_) all.push_back(portType.get());
  return all;
}

PortTypeInfo& InvokableRegistry::Registered(std::string_view iid) {
  for (auto& portType : portTypes_) {
    if (portType->iid == iid) return *portType;
  }
  throw Exception(FormatMessage(contract_messages::kUnknownInterface, {std::string(iid)}));
}

InvokableRegistry& InvRegistry() {
  static InvokableRegistry registry;
  return registry;
}

}  // namespace gate
