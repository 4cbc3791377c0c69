#include "archive/core/stored_bytes.h"

#include <zlib.h>

#include "archive/core/archive_error.h"
#include "gateway/soap_https/inflate.h"

namespace archive {
namespace {

// Fast rather than smallest: recording must stay a small part of an ask.
constexpr int kDeflateLevel = 1;

}  // namespace

std::string Deflated(std::string_view bytes) {
  uLongf size = compressBound(static_cast<uLong>(bytes.size()));
  std::string deflated(size, '\0');
  const int status = compress2(reinterpret_cast<Bytef*>(deflated.data()), &size,
                               reinterpret_cast<const Bytef*>(bytes.data()), static_cast<uLong>(bytes.size()),
                               kDeflateLevel);
  if (status != Z_OK) throw ArchiveError(FaultKind::Other, "a UPO cannot be compressed");
  deflated.resize(size);
  return deflated;
}

std::string Inflated(std::string_view stored, std::int64_t size, const std::string& archiveName) {
  std::string bytes;
  bytes.reserve(static_cast<std::size_t>(size));
  const gate::https::InflateStatus status = gate::https::Inflate(stored, bytes, static_cast<std::size_t>(size));
  if (status != gate::https::InflateStatus::Ok || bytes.size() != static_cast<std::size_t>(size)) {
    throw ArchiveError(FaultKind::Corrupt, archiveName + ": a stored UPO is damaged (corrupted)");
  }
  return bytes;
}

}  // namespace archive
