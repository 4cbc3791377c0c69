#pragma once
// The gateway's port type. The operation names equal their message class names, so inside this
// class the classes are always named with gate::.

#include <memory>
#include <string_view>

#include "gateway/contract/request_upo.h"
#include "gateway/contract/request_upo_response.h"
#include "gateway/contract/send_document.h"
#include "gateway/contract/send_document_response.h"
#include "gateway/contract/send_document_with_attachment.h"
#include "gateway/contract/send_document_with_attachment_response.h"
#include "gateway/contract/send_unsign_document.h"
#include "gateway/contract/send_unsign_document_response.h"

namespace gate {

class GateServicePortType {
 public:
  static constexpr std::string_view kIID = "{58886444-F106-2A9D-2B76-CAAFE9477074}";

  virtual ~GateServicePortType() = default;

  // Each operation reads part1 and keeps nothing of it. It returns a new response object, or
  // nothing when the answer holds no response element; a failed exchange raises.
  virtual std::unique_ptr<gate::sendDocumentResponse> sendDocument(const gate::sendDocument& part1) = 0;
  virtual std::unique_ptr<gate::sendUnsignDocumentResponse> sendUnsignDocument(
      const gate::sendUnsignDocument& part1) = 0;
  virtual std::unique_ptr<gate::sendDocumentWithAttachmentResponse> sendDocumentWithAttachment(
      const gate::sendDocumentWithAttachment& part1) = 0;
  virtual std::unique_ptr<gate::requestUPOResponse> requestUPO(const gate::requestUPO& part1) = 0;

 protected:
  GateServicePortType() = default;
  GateServicePortType(const GateServicePortType&) = default;
  GateServicePortType& operator=(const GateServicePortType&) = default;
};

}  // namespace gate
