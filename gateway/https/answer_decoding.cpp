/*
 * Turns a body as read off the connection into its plain content. Transfer codings are undone
 * first, from the last listed to the first, and then the content coding, because the transfer
 * codings wrap the already encoded content. Failures in the first stage raise a transfer coding
 * error, those in the second a compression error.
 */
#include "gateway/https/answer_decoding.h"

#include <algorithm>
#include <cctype>

#include "gateway/base/errors.h"
#include "gateway/https/chunked_decoder.h"
#include "gateway/https/https_errors.h"
#include "gateway/https/inflate.h"

namespace gate::https {

namespace {

[[noreturn]] void TransferCodingError() {
  throw EElHTTPSClientError(std::string(kTextTransferEncoding), kCodeTransferEncoding);
}

void CheckContentDecoding(InflateStatus status) {
  if (status == InflateStatus::BadGzipHeader) {
    throw EElHTTPSCompressionError(std::string(kTextInvalidGzipHeader), kCodeCompression);
  }
  if (status == InflateStatus::Corrupt) {
    throw EElHTTPSCompressionError(std::string(kTextCannotInflate), kCodeCompression);
  }
}

}  // namespace

std::string DecodeAnswerBody(const HttpAnswerHead& head, const BodyPlan& plan, std::string body) {
  std::vector<std::string> codings = head.TransferCodings();
  // The body reader has already removed the chunked framing, so that coding must not be undone
  // again. This relies on a chunked plan coming with a non-empty list that ends in it.
  if (plan.framing == BodyFraming::Chunked) codings.pop_back();
  for (auto coding = codings.rbegin(); coding != codings.rend(); ++coding) {
    std::string decoded;
    if (*coding == "chunked") {
      if (!ChunkedDecoder::DecodeAll(body, decoded)) TransferCodingError();
    } else if (*coding == "gzip") {
      if (Gunzip(body, decoded) != InflateStatus::Ok) TransferCodingError();
    } else if (*coding == "deflate") {
      if (Inflate(body, decoded) != InflateStatus::Ok) TransferCodingError();
    } else {
      continue;  // unknown codings are passed through
    }
    body = std::move(decoded);
  }

  std::string contentCoding = head.Header("Content-Encoding").value_or("");
  std::transform(contentCoding.begin(), contentCoding.end(), contentCoding.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  std::string decoded;
  // Matched as a lower-cased substring, so "GZIP" and "x-gzip" are both taken as gzip.
  if (contentCoding.find("gzip") != std::string::npos) {
    CheckContentDecoding(Gunzip(body, decoded));
  } else if (contentCoding.find("deflate") != std::string::npos) {
    CheckContentDecoding(Inflate(body, decoded));
  } else {
    return body;
  }
  return decoded;
}

}  // namespace gate::https
