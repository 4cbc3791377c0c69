/*
 * Implements the port type by looking up its four operations once, at construction, and sending
 * every call through the one Call template. Bind turns an operation name into its two classes and
 * its SOAP action; Call hands these to the THTTPRIO and casts the answer to the operation's own
 * result type. The bound records keep plain pointers to class descriptions, which must therefore
 * outlive the proxy.
 */
#include "gateway/typed_proxy/gate_service_proxy.h"

#include "gateway/base/errors.h"
#include "gateway/typed_proxy/proxy_messages.h"

namespace gate {
namespace {

const PortTypeInfo& PortType(const InvokableRegistry& invokables) {
  const PortTypeInfo* portType = invokables.FindByIID(GateServicePortType::kIID);
  if (!portType) throw Exception(proxy_messages::kInterfaceNotSupported);
  return *portType;
}

}  // namespace

// Members are initialised in the order the class declares them, and this body runs last. When both
// the contract and the transport are missing, the contract error is the one raised.
GateServiceProxy::GateServiceProxy(std::unique_ptr<THTTPRIO> rio, const InvokableRegistry& invokables,
                                   const RemotableClassRegistry& classes)
    : rio_(std::move(rio)),
      sendDocument_(Bind(PortType(invokables), "sendDocument", classes)),
      sendUnsignDocument_(Bind(PortType(invokables), "sendUnsignDocument", classes)),
      sendDocumentWithAttachment_(Bind(PortType(invokables), "sendDocumentWithAttachment", classes)),
      requestUPO_(Bind(PortType(invokables), "requestUPO", classes)) {
  if (!rio_) throw Exception(proxy_messages::kNoTransport);
}

GateServiceProxy::BoundOperation GateServiceProxy::Bind(const PortTypeInfo& portType,
                                                        const char* operationName,
                                                        const RemotableClassRegistry& classes) {
  const OperationInfo* operation = portType.FindOperation(operationName);
  BoundOperation bound;
  if (operation) {
    bound.requestClass = classes.FindClass(operation->requestType);
    bound.resultClass = classes.FindClass(operation->responseType);
    bound.soapAction = portType.SoapActionOf(*operation);
  }
  // One test covers an unknown operation and an unregistered message class, since an operation
  // that was not found leaves both pointers null.
  if (!bound.requestClass || !bound.resultClass) throw Exception(proxy_messages::kInterfaceNotSupported);
  return bound;
}

// A null answer passes through as null, so callers must test the result before using it.
template <class Result>
std::unique_ptr<Result> GateServiceProxy::Call(const BoundOperation& operation, const TRemotable& part1) {
  std::unique_ptr<TRemotable> result =
      rio_->Invoke(*operation.requestClass, *operation.resultClass, operation.soapAction, part1);
  if (!result) return nullptr;
  // Checked while result still owns the object, so a mismatch frees it on the way out. Ownership
  // moves only after the cast is known to hold.
  if (!dynamic_cast<Result*>(result.get())) throw Exception(proxy_messages::kUnexpectedResultClass);
  return std::unique_ptr<Result>(static_cast<Result*>(result.release()));
}

// The template argument and the bound record must name the same operation: a mixed pair still
// compiles and shows only at run time. The parameter type needs its gate:: because inside the
// class the plain name means the method.
std::unique_ptr<gate::sendDocumentResponse> GateServiceProxy::sendDocument(const gate::sendDocument& part1) {
  return Call<gate::sendDocumentResponse>(sendDocument_, part1);
}

std::unique_ptr<gate::sendUnsignDocumentResponse> GateServiceProxy::sendUnsignDocument(
    const gate::sendUnsignDocument& part1) {
  return Call<gate::sendUnsignDocumentResponse>(sendUnsignDocument_, part1);
}

std::unique_ptr<gate::sendDocumentWithAttachmentResponse> GateServiceProxy::sendDocumentWithAttachment(
    const gate::sendDocumentWithAttachment& part1) {
  return Call<gate::sendDocumentWithAttachmentResponse>(sendDocumentWithAttachment_, part1);
}

std::unique_ptr<gate::requestUPOResponse> GateServiceProxy::requestUPO(const gate::requestUPO& part1) {
  return Call<gate::requestUPOResponse>(requestUPO_, part1);
}

}  // namespace gate
