#include "tests/support/file_bytes.h"

#include "foundation/file_bytes.h"

#include <fstream>

namespace testgw {

std::string ReadFileBytes(const std::string& path) {
  try {
    return base::ReadFileBytes(path);
  } catch (const base::FileReadError&) {
    return {};
  }
}

void WriteFileBytes(const std::string& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

}  // namespace testgw
