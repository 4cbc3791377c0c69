#pragma once
// Reads HTTP answers off a connection: status line and headers, then the body as it is framed.

#include <string>

#include "gateway/https/byte_source.h"
#include "gateway/https/http_answer.h"

namespace gate::https {

class HttpAnswerReader {
 public:
  explicit HttpAnswerReader(ByteSource& source) : source_(source) {}

  // The head of the next final answer; interim answers (1xx but 101) are read and dropped.
  // Raises EElHTTPSClientError (invalid response) for a status line that is not HTTP/1.0 or 1.1,
  // EElHTTPSConnectionShutdownError (100354) when the peer closes before a status line.
  HttpAnswerHead ReadHead();

  // The body as framed; a chunked framing is undone. Raises EElSSLClientConnectionLostError when
  // the peer closes before the framing's end, EElHTTPSClientError (transfer coding) for broken chunks.
  std::string ReadBody(const BodyPlan& plan);

  // Bytes read past the end of the last answer.
  bool HasSurplus() const { return position_ < buffer_.size(); }

 private:
  // Reads more from the source; false when the peer has closed.
  bool Fill();
  // The next line without its line end (LF, or CR LF); false at a close before its end.
  bool ReadLine(std::string& line, bool statusLine);
  void Compact();

  ByteSource& source_;
  std::string buffer_;
  std::size_t position_ = 0;
  std::size_t headBytes_ = 0;
};

}  // namespace gate::https
