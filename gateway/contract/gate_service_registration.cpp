#include "gateway/contract/gate_service_registration.h"

#include <mutex>
#include <string>
#include <typeindex>

#include "gateway/contract/gate_service_port_type.h"
#include "gateway/contract/gate_service_types.h"

namespace gate {
namespace {

constexpr const char* kDefaultSoapAction = "urn:%operationName%";

// The operations as the port type declares them, in slot order.
std::vector<OperationInfo> DeclaredOperations() {
  auto operation = [](const char* name, std::type_index request, std::type_index response) {
    return OperationInfo{name, request, response};
  };
  return {operation("sendDocument", typeid(sendDocument), typeid(sendDocumentResponse)),
          operation("sendUnsignDocument", typeid(sendUnsignDocument), typeid(sendUnsignDocumentResponse)),
          operation("sendDocumentWithAttachment", typeid(sendDocumentWithAttachment),
                    typeid(sendDocumentWithAttachmentResponse)),
          operation("requestUPO", typeid(requestUPO), typeid(requestUPOResponse))};
}

}  // namespace

void RegisterGateService(InvokableRegistry& invokables, RemotableClassRegistry& classes) {
  // Document style with literal use is what the request writer and the answer reader do; the
  // enumerations travel inside the classes' property descriptions.
  invokables.RegisterInterface(
      {std::string(GateServicePortType::kIID), kDefaultSoapAction, DeclaredOperations()});

  const GateServiceTypes& types = GateServiceTypeTable();
  for (const ClassInfo* info :
       {&types.sendDocumentInfo, &types.sendDocumentResponseInfo, &types.sendUnsignDocumentInfo,
        &types.sendUnsignDocumentResponseInfo, &types.sendDocumentWithAttachmentInfo,
        &types.sendDocumentWithAttachmentResponseInfo, &types.requestUPOInfo,
        &types.requestUPOResponseInfo}) {
    classes.RegisterXSClass(*info);
  }
}

void RegisterGateService() {
  static std::once_flag once;
  std::call_once(once, [] { RegisterGateService(InvRegistry(), RemClassRegistry()); });
}

}  // namespace gate
