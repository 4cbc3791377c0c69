#pragma once
// When a signature says it was made: the XAdES SigningTime among its signed qualifying properties.

#include <libxml/tree.h>

#include <ctime>
#include <optional>
#include <string_view>

#include "app/upo_signature/signed_references.h"

namespace app {

// The SigningTime of `signature`'s XAdES SignedProperties (in any XAdES version's namespace), only
// where XAdES puts it: ds:Object / QualifyingProperties / SignedProperties /
// SignedSignatureProperties / SigningTime, and only from SignedProperties that one of the
// signature's own `references` covers. A time anywhere else is signed by nothing, so it counts for
// nothing. None when there is no such time; raises SignatureFault when its text is no
// xsd:dateTime.
std::optional<std::time_t> SignedSigningTime(const xmlNode& signature, const SignedReferences& references);

// An xsd:dateTime ("2024-03-15T10:42:07.123+01:00"; no zone is read as UTC) as seconds since the
// epoch; none when the text is not one.
std::optional<std::time_t> ParseDateTime(std::string_view text);

}  // namespace app
