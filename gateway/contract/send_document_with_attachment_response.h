#pragma once

#include "gateway/contract/send_response_fields.h"

namespace gate {

// The gateway's answer to sendDocumentWithAttachment.
class sendDocumentWithAttachmentResponse : public SendResponseFields {};

}  // namespace gate
