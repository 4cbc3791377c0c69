#pragma once
// Bodies in HTTP's chunked transfer coding, as a server sends them.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace testgw {

// One chunk per piece, then the last chunk without trailer fields.
std::string Chunked(const std::vector<std::string>& pieces);

// `plain` in chunks of `piece` bytes (the last may be shorter), with what a decoder must skip: a
// chunk extension on the first chunk and a trailer field after the last.
std::string ChunkedWithExtras(std::string_view plain, std::size_t piece);

}  // namespace testgw
