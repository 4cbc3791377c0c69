#pragma once
// The SOAP 1.1 request document of one call, document style with literal use.

#include <string>

#include "gateway/contract/remotable.h"
#include "gateway/contract/type_info.h"

namespace gate {

// The request element is the object's own element in its class's namespace, unprefixed with a
// default-namespace declaration, holding one element per property that is required or flagged.
// Byte form: UTF-8 without byte order mark; the declaration `<?xml version="1.0"?>` followed
// directly by the envelope, no line break and no text anywhere between elements; an element
// without content is written `<name/>`; text escapes "&", "<" and ">" only. A text property that
// XML cannot carry raises EInvalidRequestText naming the property (CheckRequestText).
std::string WriteRequest(const ClassInfo& requestClass, const TRemotable& request);

}  // namespace gate
