#pragma once
// The one check that a text value may go into a request's character data. Both roads run it
// where they build their request, so nothing XML cannot carry (and no byte that is not UTF-8)
// ever reaches a gateway.

#include <string_view>

namespace gate {

// Refuses U+0000-U+0008, U+000B, U+000C, U+000E-U+001F, U+007F, U+FFFE and U+FFFF, and bytes that
// are not well-formed UTF-8 (overlong forms, surrogates and code points past U+10FFFF included).
// TAB, LF and CR pass. Raises EInvalidRequestText naming `fieldName` and the 1-based position,
// in characters, of the first fault.
void CheckRequestText(std::string_view text, std::string_view fieldName);

}  // namespace gate
