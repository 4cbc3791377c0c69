#pragma once
// A UPO's bytes as the archive keeps them: deflated (zlib's format), which takes XML receipts to
// about a third of their size, and given back exactly as they came.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace archive {

// Keeps zlib's state from one UPO to the next: made anew for each, it would cost more than the
// compression of a receipt of a few kilobytes.
class Deflater {
 public:
  Deflater();
  ~Deflater();
  Deflater(const Deflater&) = delete;
  Deflater& operator=(const Deflater&) = delete;

  std::string Deflate(std::string_view bytes);

 private:
  struct Stream;
  std::unique_ptr<Stream> stream_;
};

// As a Deflater of its own does.
std::string Deflated(std::string_view bytes);
// The `size` bytes `stored` holds; raises ArchiveError (FaultKind::Corrupt) when they cannot be
// had back.
std::string Inflated(std::string_view stored, std::int64_t size, const std::string& archiveName);

}  // namespace archive
