#pragma once
// A UPO's bytes as the archive keeps them: deflated (zlib's format), which takes XML receipts to
// about a third of their size, and given back exactly as they came.

#include <cstdint>
#include <string>
#include <string_view>

namespace archive {

std::string Deflated(std::string_view bytes);
// The `size` bytes `stored` holds; raises ArchiveError (FaultKind::Corrupt) when they cannot be
// had back.
std::string Inflated(std::string_view stored, std::int64_t size, const std::string& archiveName);

}  // namespace archive
