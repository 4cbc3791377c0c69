#pragma once
// Reads the body of an answer into a new object of the operation's result class.

#include <memory>
#include <string_view>

#include "gateway/contract/remotable.h"
#include "gateway/contract/type_info.h"

namespace gate {

// Nothing when the envelope has no Body, or its Body holds no single response element, or that
// element is marked nil. Raises EDOMParseError for text that is not well-formed XML (or holds a
// document type declaration), ESOAPDomConvertError for XML that is not a SOAP envelope,
// ERemotableException for a Fault or a header entry that must be understood, EXMLDocError for a
// faultstring that is not text, and EConvertError for a value that does not fit its property.
std::unique_ptr<TRemotable> ReadAnswer(const ClassInfo& resultClass, std::string_view body);

}  // namespace gate
