#include "gateway/contract/gate_service_registration.h"

#include <mutex>
#include <string>
#include <typeindex>

#include "gateway/base/gateway_hosts.h"
#include "gateway/contract/gate_service_port_type.h"
#include "gateway/contract/gate_service_types.h"

namespace gate {
namespace {

constexpr const char* kPortTypeName = "GateServicePortType";
constexpr const char* kContractEncoding = "UTF-8";
constexpr const char* kDefaultSoapAction = "urn:%operationName%";
constexpr const char* kParamName = "part1";

// The operations as the port type declares them, in slot order.
std::vector<OperationInfo> DeclaredOperations() {
  auto operation = [](const char* name, std::type_index request, std::type_index response) {
    return OperationInfo{name, request, response, {}, {}};
  };
  return {operation("sendDocument", typeid(sendDocument), typeid(sendDocumentResponse)),
          operation("sendUnsignDocument", typeid(sendUnsignDocument), typeid(sendUnsignDocumentResponse)),
          operation("sendDocumentWithAttachment", typeid(sendDocumentWithAttachment),
                    typeid(sendDocumentWithAttachmentResponse)),
          operation("requestUPO", typeid(requestUPO), typeid(requestUPOResponse))};
}

}  // namespace

void RegisterGateService(InvokableRegistry& invokables, RemotableClassRegistry& classes) {
  const std::string iid(GateServicePortType::kIID);
  PortTypeInfo portType;
  portType.name = kPortTypeName;
  portType.iid = iid;
  portType.ns = ServiceNamespace();
  portType.encoding = kContractEncoding;
  portType.soapVersion = SoapVersion::Soap11;
  portType.operations = DeclaredOperations();
  invokables.RegisterInterface(std::move(portType));
  invokables.RegisterDefaultSOAPAction(iid, kDefaultSoapAction);
  invokables.RegisterInvokeOptions(iid, InvokeOption::DocumentStyle);
  invokables.RegisterInvokeOptions(iid, InvokeOption::LiteralUse);
  for (const char* operation :
       {"sendDocument", "sendUnsignDocument", "sendDocumentWithAttachment", "requestUPO"}) {
    invokables.RegisterParamInfo(iid, operation, kParamName, kParamName);
  }

  const GateServiceTypes& types = GateServiceTypeTable();
  auto literalClass = [&classes](const ClassInfo& info) {
    classes.RegisterXSClass(info);
    classes.RegisterSerializeOptions(info.type, true);
  };
  literalClass(types.sendDocumentInfo);
  literalClass(types.sendDocumentResponseInfo);
  classes.RegisterXSInfo(types.languageInfo);
  classes.RegisterXSInfo(types.signatureTypeInfo);
  literalClass(types.sendUnsignDocumentInfo);
  literalClass(types.sendUnsignDocumentResponseInfo);
  literalClass(types.sendDocumentWithAttachmentInfo);
  literalClass(types.sendDocumentWithAttachmentResponseInfo);
  classes.RegisterXSInfo(types.language2Info);
  literalClass(types.requestUPOInfo);
  literalClass(types.requestUPOResponseInfo);
}

void RegisterGateService() {
  static std::once_flag once;
  std::call_once(once, [] { RegisterGateService(InvRegistry(), RemClassRegistry()); });
}

}  // namespace gate
