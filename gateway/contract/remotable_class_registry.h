#pragma once
// The message classes known to the SOAP runtime. Filled at start, read only afterwards. It refers
// to descriptions that live as long as the program.

#include <typeindex>
#include <vector>

#include "gateway/contract/type_info.h"

namespace gate {

class RemotableClassRegistry {
 public:
  // Raises gate::Exception for a class already registered.
  void RegisterXSClass(const ClassInfo& info);

  // Nothing for a class not registered.
  const ClassInfo* FindClass(std::type_index type) const;

 private:
  std::vector<const ClassInfo*> classes_;
};

// The program's one registry.
RemotableClassRegistry& RemClassRegistry();

}  // namespace gate
