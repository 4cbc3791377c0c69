#pragma once

#include "gateway/contract/send_response_fields.h"

namespace gate {

// The gateway's answer to sendUnsignDocument.
class sendUnsignDocumentResponse : public SendResponseFields {};

}  // namespace gate
