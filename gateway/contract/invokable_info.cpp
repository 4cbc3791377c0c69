/*
 * Looks up a port type's operations by exact name and derives each SOAP action from the shared
 * default.
 */
#include "gateway/contract/invokable_info.h"

namespace gate {
namespace {
constexpr std::string_view kOperationNamePlaceholder = "%operationName%";
}

// The result points into `operations` and is valid only while that vector is unchanged.
const OperationInfo* PortTypeInfo::FindOperation(std::string_view operationName) const {
  for (const auto& operation : operations) {
    if (operation.name == operationName) return &operation;
  }
  return nullptr;
}

std::string PortTypeInfo::SoapActionOf(const OperationInfo& operation) const {
  std::string action = defaultSoapAction;
  // The search resumes behind the inserted name, so a name holding the placeholder can't loop
  // forever. "urn:%operationName%" becomes "urn:requestUPO" for requestUPO.
  for (std::size_t at = action.find(kOperationNamePlaceholder); at != std::string::npos;
       at = action.find(kOperationNamePlaceholder, at + operation.name.size())) {
    action.replace(at, kOperationNamePlaceholder.size(), operation.name);
  }
  return action;
}

}  // namespace gate
