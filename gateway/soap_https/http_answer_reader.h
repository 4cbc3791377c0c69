#pragma once
// Reads HTTP answers off a connection: status line and headers, then the body as it is framed.

#include <string>

#include "gateway/soap_https/answer_limits.h"
#include "gateway/soap_https/byte_source.h"
#include "gateway/soap_https/http_answer.h"

namespace gate::https {

class HttpAnswerReader {
 public:
  explicit HttpAnswerReader(ByteSource& source, AnswerLimits limits = {})
      : source_(source), limits_(limits) {}

  // The head of the next final answer; interim answers (1xx but 101) are read and dropped.
  // Raises EElHTTPSClientError (invalid response) for a status line that is not HTTP/1.0 or 1.1,
  // and when the status lines and headers of the answer and its interim answers together pass the
  // head limit; EElHTTPSConnectionShutdownError (100354) when the peer closes before a status line.
  HttpAnswerHead ReadHead();

  // The body as framed; a chunked framing is undone. Raises EElSSLClientConnectionLostError when
  // the peer closes before the framing's end, EElHTTPSClientError (transfer coding) for broken chunks,
  // EElHTTPSClientError (100363) as soon as the body passes the body limit (a Content-Length past it
  // before any body byte is read), and (invalid response) when the chunked trailers take the head
  // past the head limit.
  std::string ReadBody(const BodyPlan& plan);

  // Bytes read past the end of the last answer.
  bool HasSurplus() const { return position_ < buffer_.size(); }

 private:
  // Reads more from the source; false when the peer has closed.
  bool Fill();
  // The next line without its line end (LF, or CR LF); false at a close before its end.
  bool ReadLine(std::string& line, bool statusLine);
  void Compact();
  void ReadLengthBody(std::uint64_t length, std::string& body);
  void ReadChunkedBody(std::string& body);
  void ReadBodyUntilClose(std::string& body);

  ByteSource& source_;
  AnswerLimits limits_;
  std::string buffer_;
  std::size_t position_ = 0;
  std::size_t headBytes_ = 0;  // of the answer being read, interim answers and trailers included
};

}  // namespace gate::https
