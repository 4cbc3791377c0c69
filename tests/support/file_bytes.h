#pragma once
// Whole files as bytes, for the tests that save and compare.

#include <string>

namespace testgw {

// The file's bytes; empty when it cannot be read.
std::string ReadFileBytes(const std::string& path);
// Replaces the file's content with `bytes`.
void WriteFileBytes(const std::string& path, const std::string& bytes);

}  // namespace testgw
