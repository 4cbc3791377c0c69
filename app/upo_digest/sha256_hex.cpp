/*
 * Hashes the bytes with one OpenSSL call and writes the digest out as hexadecimal text, raising
 * base::Exception when OpenSSL reports failure.
 */
#include "app/upo_digest/sha256_hex.h"

#include <openssl/evp.h>

#include <array>

#include "foundation/exception.h"

namespace app {

std::string Sha256Hex(std::string_view bytes) {
  std::array<unsigned char, EVP_MAX_MD_SIZE> digest{};
  unsigned int length = 0;
  if (EVP_Digest(bytes.data(), bytes.size(), digest.data(), &length, EVP_sha256(), nullptr) != 1) {
    throw base::Exception("SHA-256 cannot be computed");
  }
  constexpr char kDigits[] = "0123456789abcdef";
  constexpr unsigned kNibbleBits = 4;
  constexpr unsigned kNibbleMask = 0xF;
  std::string hex;
  hex.reserve(2 * length);
  for (unsigned int i = 0; i < length; ++i) {
    // High half first: byte 0x3A gives "3", then "a", so 32 bytes become 64 digits.
    hex += kDigits[digest[i] >> kNibbleBits];
    hex += kDigits[digest[i] & kNibbleMask];
  }
  return hex;
}

}  // namespace app
