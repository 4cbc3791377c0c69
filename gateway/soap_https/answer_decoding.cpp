/*
 * Undoes the codings of an HTTP answer body in the reverse of the order in which they are listed:
 * transfer codings from last to first, then one content coding. Each decoding stage turns the
 * whole body into a new string under the same size limit. Corrupt data raises a different
 * exception type for a transfer coding than for a content coding.
 */
#include "gateway/soap_https/answer_decoding.h"

#include <utility>

#include "foundation/ascii.h"
#include "gateway/base/errors.h"
#include "gateway/soap_https/chunked_decoder.h"
#include "gateway/soap_https/https_errors.h"
#include "gateway/soap_https/inflate.h"

namespace gate::https {

namespace {

[[noreturn]] void TransferCodingError() {
  throw EElHTTPSClientError(std::string(kTextTransferEncoding), kCodeTransferEncoding);
}

// Anything but "gzip" goes to Inflate, so callers must pass only "gzip" or "deflate".
InflateStatus RunInflater(const std::string& coding, std::string_view coded, std::string& decoded,
                          std::size_t limit) {
  return coding == "gzip" ? Gunzip(coded, decoded, limit) : Inflate(coded, decoded, limit);
}

void CheckTransferDecoding(InflateStatus status, std::size_t limit) {
  if (status == InflateStatus::TooLarge) ThrowDecodedBodyTooLarge(limit);
  if (status != InflateStatus::Ok) TransferCodingError();
}

void CheckContentDecoding(InflateStatus status, std::size_t limit) {
  switch (status) {
    case InflateStatus::Ok:
      return;
    case InflateStatus::TooLarge:
      // This call must not return: the case has no break, and control would run on into the header
      // error.
      ThrowDecodedBodyTooLarge(limit);
    case InflateStatus::BadGzipHeader:
      throw EElHTTPSCompressionError(std::string(kTextInvalidGzipHeader), kCodeCompression);
    case InflateStatus::Corrupt:
      throw EElHTTPSCompressionError(std::string(kTextCannotInflate), kCodeCompression);
  }
}

// The content coding to undo: gzip or deflate when the header names either, else none.
std::string ContentCoding(const HttpAnswerHead& head) {
  // Lower-casing makes "GZIP" match, and the substring search also accepts "x-gzip". When both
  // codings are named, gzip wins.
  const std::string named = base::ascii::Lower(head.Header("Content-Encoding").value_or(""));
  if (named.find("gzip") != std::string::npos) return "gzip";
  if (named.find("deflate") != std::string::npos) return "deflate";
  return {};
}

}  // namespace

std::string DecodeAnswerBody(const HttpAnswerHead& head, const BodyPlan& plan, std::string body,
                             std::size_t maxDecodedBytes) {
  std::vector<std::string> codings = head.TransferCodings();
  // Under chunked framing the last listed coding is taken as already undone: "gzip, chunked"
  // leaves only gzip for the loop. pop_back needs a non-empty list, so the plan must belong to
  // this head.
  if (plan.framing == BodyFraming::Chunked) codings.pop_back();
  for (auto coding = codings.rbegin(); coding != codings.rend(); ++coding) {
    std::string decoded;
    if (*coding == "chunked") {
      switch (ChunkedDecoder::DecodeAll(body, decoded, maxDecodedBytes)) {
        case ChunkedDecoder::Status::Done:
          break;
        case ChunkedDecoder::Status::TooLarge:
          ThrowDecodedBodyTooLarge(maxDecodedBytes);
        default:
          TransferCodingError();
      }
    } else if (*coding == "gzip" || *coding == "deflate") {
      CheckTransferDecoding(RunInflater(*coding, body, decoded, maxDecodedBytes), maxDecodedBytes);
    } else {
      // Skipping the rest of the pass matters, since the move below would replace the body with
      // the empty decoded string.
      continue;  // unknown codings are passed through
    }
    // The coded stage is released here, before the next one is decoded.
    body = std::move(decoded);
  }

  std::string contentCoding = ContentCoding(head);
  if (contentCoding.empty()) {
    // The decoders receive the limit themselves; this check covers a body that passed through none
    // of them.
    if (body.size() > maxDecodedBytes) ThrowDecodedBodyTooLarge(maxDecodedBytes);
    return body;
  }
  std::string decoded;
  CheckContentDecoding(RunInflater(contentCoding, body, decoded, maxDecodedBytes), maxDecodedBytes);
  return decoded;
}

}  // namespace gate::https
