#pragma once

#include "gateway/contract/send_response_fields.h"

namespace gate {

// The gateway's answer to sendDocument.
class sendDocumentResponse : public SendResponseFields {};

}  // namespace gate
