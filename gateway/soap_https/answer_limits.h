#pragma once
// How much of an answer the client takes in. A server past these is broken or hostile; stopping
// keeps the memory of the process bounded whatever the server sends.

#include <cstddef>
#include <cstdint>
#include <string>

namespace gate::https {

// The body as it comes off the connection: chunk framing and trailers included, nothing decoded.
inline constexpr std::size_t kMaxAnswerBodyBytes = 268435456;  // 256 MiB
// The body once every transfer coding and the content coding are undone, and each stage on the way.
inline constexpr std::size_t kMaxDecodedBodyBytes = 268435456;  // 256 MiB
// Status lines and headers of one answer, its interim answers and its chunked trailers together.
inline constexpr std::size_t kMaxHeadBytes = 256 * 1024;

struct AnswerLimits {
  std::size_t maxHeadBytes = kMaxHeadBytes;
  std::size_t maxBodyBytes = kMaxAnswerBodyBytes;
  std::size_t maxDecodedBytes = kMaxDecodedBodyBytes;
};

// EElHTTPSClientError (100363) naming the limit that was passed.
[[noreturn]] void ThrowBodyTooLarge(std::size_t limit);
[[noreturn]] void ThrowDecodedBodyTooLarge(std::size_t limit);

// Makes room for `extra` more bytes in `buffer` by the usual doubling, but never reserving past
// `ceiling`: a body just under a limit must not cost twice the limit. The caller has made sure
// that the size after the append stays within `ceiling`.
void ReserveWithin(std::string& buffer, std::size_t extra, std::size_t ceiling);

}  // namespace gate::https
