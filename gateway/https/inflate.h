#pragma once
// gzip (RFC 1952) and deflate (RFC 1950, or bare RFC 1951 data as some servers send) decoding.

#include <string>
#include <string_view>

namespace gate::https {

enum class InflateStatus { Ok, BadGzipHeader, Corrupt };

// Appends the decompressed bytes to `out`. Empty input decodes to nothing.
InflateStatus Gunzip(std::string_view compressed, std::string& out);
InflateStatus Inflate(std::string_view compressed, std::string& out);

}  // namespace gate::https
