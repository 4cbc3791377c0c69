#include "archive/core/stored_bytes.h"

#include <zlib.h>

#include <algorithm>

#include "archive/core/archive_error.h"
#include "gateway/soap_https/inflate.h"

namespace archive {
namespace {

// Fast rather than smallest: recording must stay a small part of an ask.
constexpr int kDeflateLevel = 1;
constexpr std::size_t kLargestPiece = 1U << 30;
constexpr char kCannotCompress[] = "a UPO cannot be compressed";

}  // namespace

struct Deflater::Stream {
  z_stream z{};
};

Deflater::Deflater() : stream_(std::make_unique<Stream>()) {
  if (deflateInit(&stream_->z, kDeflateLevel) != Z_OK) throw ArchiveError(FaultKind::Other, kCannotCompress);
}

Deflater::~Deflater() { deflateEnd(&stream_->z); }

std::string Deflater::Deflate(std::string_view bytes) {
  z_stream& z = stream_->z;
  if (deflateReset(&z) != Z_OK) throw ArchiveError(FaultKind::Other, kCannotCompress);
  std::string deflated(deflateBound(&z, static_cast<uLong>(bytes.size())), '\0');
  // zlib counts in 32 bits; a UPO larger than that goes in as several inputs.
  std::size_t given = 0;
  z.next_out = reinterpret_cast<Bytef*>(deflated.data());
  z.avail_out = static_cast<uInt>(deflated.size());
  int status = Z_OK;
  // Bounded: each round hands zlib the next piece of the input, or finishes.
  while (status == Z_OK) {
    const std::size_t piece = std::min<std::size_t>(bytes.size() - given, kLargestPiece);
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(bytes.data() + given));
    z.avail_in = static_cast<uInt>(piece);
    given += piece;
    status = deflate(&z, given == bytes.size() ? Z_FINISH : Z_NO_FLUSH);
    if (status == Z_BUF_ERROR) status = Z_OK;  // no progress possible until more input comes
  }
  if (status != Z_STREAM_END) throw ArchiveError(FaultKind::Other, kCannotCompress);
  deflated.resize(z.total_out);
  return deflated;
}

std::string Deflated(std::string_view bytes) { return Deflater().Deflate(bytes); }

std::string Inflated(std::string_view stored, std::int64_t size, const std::string& archiveName) {
  std::string bytes;
  bytes.reserve(static_cast<std::size_t>(size));
  const gate::https::InflateStatus status =
      gate::https::Inflate(stored, bytes, static_cast<std::size_t>(size));
  if (status != gate::https::InflateStatus::Ok || bytes.size() != static_cast<std::size_t>(size)) {
    throw ArchiveError(FaultKind::Corrupt, archiveName + ": a stored UPO is damaged (corrupted)");
  }
  return bytes;
}

}  // namespace archive
