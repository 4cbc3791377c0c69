#pragma once

#include <libxml/tree.h>

namespace gate {

// Raises the SOAP 1.1 Fault element `fault` as ERemotableException, or EXMLDocError when its
// faultstring is not a single text node.
[[noreturn]] void RaiseSoapFault(xmlDoc* doc, xmlNode* fault);

}  // namespace gate
