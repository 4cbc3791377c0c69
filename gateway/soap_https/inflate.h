#pragma once
// gzip (RFC 1952) and deflate (RFC 1950, or bare RFC 1951 data as some servers send) decoding.

#include <cstddef>
#include <limits>
#include <string>
#include <string_view>

namespace gate::https {

enum class InflateStatus { Ok, BadGzipHeader, Corrupt, TooLarge };

inline constexpr std::size_t kNoInflateLimit = std::numeric_limits<std::size_t>::max();

// Appends the decompressed bytes to `out`. Empty input decodes to nothing. Inflating stops with
// TooLarge as soon as `out` would pass `outLimit`, so a small bomb never expands in memory.
InflateStatus Gunzip(std::string_view compressed, std::string& out, std::size_t outLimit = kNoInflateLimit);
InflateStatus Inflate(std::string_view compressed, std::string& out, std::size_t outLimit = kNoInflateLimit);

}  // namespace gate::https
