#pragma once
// The UPO's serialisation written while the text is parsed, with no tree in between: for a
// collective UPO of some ten thousand entries the tree is several times the text, and building,
// walking and freeing it took most of a request's time.

#include <string>
#include <string_view>

namespace app {

// Appends to `out` exactly what WriteTree (TreeEncoding::kUtf8) writes after the declaration line
// for the tree that gate::xml::ParseDocument builds from `text` with kUpoParseOptions: every
// top-level node, each followed by a line break. Returns false when the text is not one that
// ParseDocument accepts, or holds something that only the tree's own serialiser writes right; `out`
// then holds an unfinished part, and the caller goes the tree's way for the result or the error.
bool SerialiseWhileParsing(std::string_view text, std::string& out);

}  // namespace app
