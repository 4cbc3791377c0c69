#pragma once
// What a signature verifier looks at in a UPO: the canonical form of its signed object.

#include <string>

namespace testgw {

// The inclusive canonical form (C14N 1.0, no comments) of the ds:Object of the XML signature in
// `xml`, parsed by libxml2 on its defaults, independently of the code under test.
std::string CanonicalSignedObject(const std::string& xml);

}  // namespace testgw
