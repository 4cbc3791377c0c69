#pragma once
// The request line and header block, byte for byte as the gateway road fixes them.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "gateway/soap_https/el_https_client.h"
#include "gateway/soap_https/https_url.h"

namespace gate::https {

inline constexpr std::string_view kHttpVersion = "HTTP/1.0";
inline constexpr std::string_view kAcceptEncoding = "gzip, deflate";
inline constexpr std::string_view kConnectionKeepAlive = "keep-alive";

// "<method> <target> HTTP/1.0" and the header lines, each ended by CR LF, then one more CR LF.
// With a body (`contentLength` set) the lines are Content-Type, Host, User-Agent, Accept-Encoding,
// Connection, the custom headers, Content-Length; a request without body has no Content-Type and
// no Content-Length. Lines without a value are left out.
std::string BuildRequestHead(std::string_view method, const HttpsUrl& url, const TElHTTPRequestParams& params,
                             std::optional<std::size_t> contentLength);

}  // namespace gate::https
