#pragma once
// How the UPO document reads its text, the same for the tree and for the streamed serialisation.

#include "gateway/xml/xml_parse.h"

namespace app {

// Whitespace-only text is kept: it is part of the content the Ministry signed. The UPO text is
// already-decoded characters, so whatever encoding its declaration names says nothing of its bytes.
inline constexpr gate::xml::ParseOptions kUpoParseOptions{.keepBlankText = true, .textIsUtf8 = true};

}  // namespace app
