#pragma once
// Description of a port type as registered: what a proxy needs to bind its operations.

#include <string>
#include <string_view>
#include <typeindex>
#include <vector>

namespace gate {

struct OperationInfo {
  std::string name;
  std::type_index requestType;
  std::type_index responseType;
};

struct PortTypeInfo {
  std::string iid;
  std::string defaultSoapAction;
  std::vector<OperationInfo> operations;  // in slot order

  const OperationInfo* FindOperation(std::string_view operationName) const;
  // The default action with "%operationName%" replaced by the operation's name.
  std::string SoapActionOf(const OperationInfo& operation) const;
};

}  // namespace gate
