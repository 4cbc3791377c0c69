#pragma once
// An HTTP answer's status line and headers, and what the client decides from them.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "gateway/base/http_status.h"

namespace gate::https {

struct HttpAnswerHead {
  int minorVersion = 0;  // HTTP/1.0 or HTTP/1.1
  int status = 0;
  std::string reason;
  std::vector<std::pair<std::string, std::string>> headers;  // in arrival order, values trimmed

  // The values of every header named `name` (any letter case) joined by ", "; none when absent.
  std::optional<std::string> Header(std::string_view name) const;
  // Transfer-Encoding as a list of lower-case codings, in the order listed.
  std::vector<std::string> TransferCodings() const;
  // HTTP/1.0 stays open only with "Connection: keep-alive", HTTP/1.1 unless "Connection: close".
  bool AllowsKeepAlive() const;
  bool IsInterim() const {
    return http_status::IsInformational(status) && status != http_status::kSwitchingProtocols;
  }
  bool IsRedirection() const;
};

enum class BodyFraming { None, Length, Chunked, UntilClose };

struct BodyPlan {
  BodyFraming framing = BodyFraming::None;
  std::uint64_t length = 0;  // with BodyFraming::Length
};

// How the body of an answer ends. Raises EElHTTPSClientError (invalid response) for a
// Content-Length that is not a number.
BodyPlan PlanBody(const HttpAnswerHead& head);

}  // namespace gate::https
