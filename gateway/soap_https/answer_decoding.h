#pragma once
// Undoing an answer's transfer codings and content coding.

#include <cstddef>
#include <string>

#include "gateway/soap_https/answer_limits.h"
#include "gateway/soap_https/http_answer.h"

namespace gate::https {

// `body` as read with `plan` (chunk framing already undone when chunked was the last transfer
// coding). The remaining transfer codings are undone from the last to the first: chunked, gzip and
// deflate are decoded, any other passes unchanged; EElHTTPSClientError (100362) when one cannot
// be decoded. Then a Content-Encoding naming gzip or deflate is decompressed;
// EElHTTPSCompressionError (100357) when that fails. Every stage stops as soon as its output would
// pass `maxDecodedBytes`: EElHTTPSClientError (100363). `body` is handed back, not copied, when no
// coding applies.
std::string DecodeAnswerBody(const HttpAnswerHead& head, const BodyPlan& plan, std::string body,
                             std::size_t maxDecodedBytes = kMaxDecodedBodyBytes);

}  // namespace gate::https
