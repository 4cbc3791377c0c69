#pragma once
// The descriptions of the gateway contract's enumerations and message classes.

#include "gateway/contract/type_info.h"

namespace gate {

struct GateServiceTypes {
  EnumInfo languageInfo;
  EnumInfo signatureTypeInfo;
  EnumInfo language2Info;
  ClassInfo sendDocumentInfo;
  ClassInfo sendDocumentResponseInfo;
  ClassInfo sendUnsignDocumentInfo;
  ClassInfo sendUnsignDocumentResponseInfo;
  ClassInfo sendDocumentWithAttachmentInfo;
  ClassInfo sendDocumentWithAttachmentResponseInfo;
  ClassInfo requestUPOInfo;
  ClassInfo requestUPOResponseInfo;
};

// Built once, on first use; lives as long as the program.
const GateServiceTypes& GateServiceTypeTable();

}  // namespace gate
