#pragma once
// GateServicePortType bound to a remote-invocation object.

#include <memory>
#include <string>

#include "gateway/contract/gate_service_port_type.h"
#include "gateway/contract/invokable_registry.h"
#include "gateway/contract/remotable_class_registry.h"
#include "gateway/typed_proxy/http_rio.h"

namespace gate {

class GateServiceProxy final : public GateServicePortType {
 public:
  // Binds by the port type's interface identifier: the registries must supply the port type,
  // its four operations and their message classes, else "Interface not supported" is raised.
  GateServiceProxy(std::unique_ptr<THTTPRIO> rio, const InvokableRegistry& invokables,
                   const RemotableClassRegistry& classes);

  std::unique_ptr<gate::sendDocumentResponse> sendDocument(const gate::sendDocument& part1) override;
  std::unique_ptr<gate::sendUnsignDocumentResponse> sendUnsignDocument(
      const gate::sendUnsignDocument& part1) override;
  std::unique_ptr<gate::sendDocumentWithAttachmentResponse> sendDocumentWithAttachment(
      const gate::sendDocumentWithAttachment& part1) override;
  std::unique_ptr<gate::requestUPOResponse> requestUPO(const gate::requestUPO& part1) override;

  THTTPRIO& RIO() { return *rio_; }

 private:
  struct BoundOperation {
    const ClassInfo* requestClass = nullptr;
    const ClassInfo* resultClass = nullptr;
    std::string soapAction;
  };
  static BoundOperation Bind(const PortTypeInfo& portType, const char* operationName,
                             const RemotableClassRegistry& classes);
  template <class Result>
  std::unique_ptr<Result> Call(const BoundOperation& operation, const TRemotable& part1);

  std::unique_ptr<THTTPRIO> rio_;
  BoundOperation sendDocument_;
  BoundOperation sendUnsignDocument_;
  BoundOperation sendDocumentWithAttachment_;
  BoundOperation requestUPO_;
};

}  // namespace gate
