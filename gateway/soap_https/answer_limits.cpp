#include "gateway/soap_https/answer_limits.h"

#include <algorithm>

#include "gateway/base/errors.h"
#include "gateway/base/text_format.h"
#include "gateway/soap_https/https_errors.h"

namespace gate::https {

void ThrowBodyTooLarge(std::size_t limit) {
  throw EElHTTPSClientError(FormatMessage(kFormatBodyTooLarge, {std::to_string(limit)}), kCodeBodyTooLarge);
}

void ThrowDecodedBodyTooLarge(std::size_t limit) {
  throw EElHTTPSClientError(FormatMessage(kFormatDecodedBodyTooLarge, {std::to_string(limit)}),
                            kCodeBodyTooLarge);
}

void ReserveWithin(std::string& buffer, std::size_t extra, std::size_t ceiling) {
  std::size_t needed = buffer.size() + extra;
  if (needed <= buffer.capacity()) return;
  // Past a quarter of the ceiling the next step goes straight to it: a doubling that stopped just
  // under the ceiling would be followed by a growth that holds two near-full copies at once.
  std::size_t doubled = buffer.capacity() > ceiling / 4 ? ceiling : buffer.capacity() * 2;
  // reserve() on a filled string may round up to twice its capacity, past the ceiling; a fresh
  // string takes exactly what it is asked for.
  std::string grown;
  grown.reserve(std::max(needed, doubled));
  grown.append(buffer);
  buffer.swap(grown);
}

}  // namespace gate::https
