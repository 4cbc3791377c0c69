/*
 * Raises the errors for oversized bodies, which share one code but differ in text, and grows
 * buffers without doubling past a ceiling.
 */
#include "gateway/https/answer_limits.h"

#include <algorithm>

#include "gateway/base/errors.h"
#include "gateway/base/text_format.h"
#include "gateway/https/https_errors.h"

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
  // Comparing with half the ceiling avoids overflow in the doubling. With capacity 100 and ceiling
  // 150 it proposes 150; a larger needed size still wins.
  std::size_t doubled = buffer.capacity() > ceiling / 2 ? ceiling : buffer.capacity() * 2;
  buffer.reserve(std::max(needed, doubled));
}

}  // namespace gate::https
