/*
 * Turns OpenSSL's error queue into the message of one exception.
 */
#include "tests/support/openssl_errors.h"

#include <openssl/err.h>

#include <array>
#include <stdexcept>

namespace testgw {
namespace {

// OpenSSL's texts are shorter; ERR_error_string_n cuts longer ones.
constexpr std::size_t kErrorTextCapacity = 256;

}  // namespace

void FailWithOpenSslErrors(const std::string& what) {
  std::string text = what;
  std::array<char, kErrorTextCapacity> buffer{};
  // Each call takes the oldest entry off the calling thread's queue until zero says it is empty;
  // with nothing queued the message is `what` alone.
  while (const unsigned long code = ERR_get_error()) {
    ERR_error_string_n(code, buffer.data(), buffer.size());
    text += "; ";
    text += buffer.data();
  }
  throw std::runtime_error(text);
}

}  // namespace testgw
