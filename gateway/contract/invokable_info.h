#pragma once
// Description of a port type as registered: its operations and the rules of its binding.

#include <string>
#include <string_view>
#include <typeindex>
#include <vector>

namespace gate {

enum class InvokeOption { DocumentStyle, LiteralUse };
enum class SoapVersion { Soap11 };

struct OperationInfo {
  std::string name;
  std::type_index requestType;
  std::type_index responseType;
  std::string paramName;          // the parameter's name in code
  std::string externalParamName;  // its name in messages (written nowhere in document style)
};

struct PortTypeInfo {
  std::string name;
  std::string iid;
  std::string ns;  // the service namespace
  std::string encoding;
  std::string defaultSoapAction;
  std::vector<InvokeOption> options;  // in the order they were added
  SoapVersion soapVersion = SoapVersion::Soap11;
  std::vector<OperationInfo> operations;  // in slot order

  bool HasOption(InvokeOption option) const;
  const OperationInfo* FindOperation(std::string_view operationName) const;
  // The default action with "%operationName%" replaced by the operation's name.
  std::string SoapActionOf(const OperationInfo& operation) const;
};

}  // namespace gate
