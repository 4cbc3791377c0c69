#pragma once
// The port types known to the SOAP runtime, looked up by interface identifier. Filled at start,
// read only afterwards.

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "gateway/contract/invokable_info.h"

namespace gate {

class InvokableRegistry {
 public:
  // `portType` comes with its name, identifier, namespace, encoding and operations; the steps
  // below add to it. Raises gate::Exception for an identifier already registered.
  void RegisterInterface(PortTypeInfo portType);
  void RegisterDefaultSOAPAction(std::string_view iid, std::string action);
  void RegisterInvokeOptions(std::string_view iid, InvokeOption option);
  void RegisterParamInfo(std::string_view iid, std::string_view operationName, std::string paramName,
                         std::string externalParamName);

  // Nothing when no port type has that identifier.
  const PortTypeInfo* FindByIID(std::string_view iid) const;
  std::vector<const PortTypeInfo*> PortTypes() const;

 private:
  PortTypeInfo& Registered(std::string_view iid);

  std::vector<std::unique_ptr<PortTypeInfo>> portTypes_;
};

// The program's one registry.
InvokableRegistry& InvRegistry();

}  // namespace gate
