#pragma once
// The port types known to the SOAP runtime, looked up by interface identifier. Filled at start,
// read only afterwards.

#include <memory>
#include <string_view>
#include <vector>

#include "gateway/contract/invokable_info.h"

namespace gate {

class InvokableRegistry {
 public:
  // Raises gate::Exception for an identifier already registered.
  void RegisterInterface(PortTypeInfo portType);

  // Nothing when no port type has that identifier.
  const PortTypeInfo* FindByIID(std::string_view iid) const;

 private:
  std::vector<std::unique_ptr<PortTypeInfo>> portTypes_;
};

// The program's one registry.
InvokableRegistry& InvRegistry();

}  // namespace gate
