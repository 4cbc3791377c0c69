#pragma once
// A saved UPO file's bytes exactly as they are on disk: what its printout's hash and its signature
// check are taken over.

#include <string>

namespace cli {

// Raises base::Exception "cannot read PATH: WHY" when the file cannot be opened or read.
std::string ReadSavedFileBytes(const std::string& path);

}  // namespace cli
