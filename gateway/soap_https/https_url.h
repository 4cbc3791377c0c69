#pragma once
// The parts of a request URL the HTTPS client works with, and how a redirection's Location is
// resolved against the URL it answered.
//
// Parsed here rather than by the URL parser of the typed road's client library, which cannot keep
// this road's request-line bytes: resolving a relative Location it encodes blanks, in the query as
// "+" ("/y z?q r" goes out as "/y%20z?q+r", and a "+" of the Location cannot be told apart
// afterwards); it resolves "#f" to the root instead of the current path; and it takes "https:///x"
// for host "x" and port 0 for a port.

#include <cstdint>
#include <string>
#include <string_view>

namespace gate::https {

struct HttpsUrl {
  std::string scheme;  // lower case: http, https, ws or wss
  std::string host;    // without the brackets of an IPv6 literal
  std::uint16_t port = 0;
  std::string path;   // never empty
  std::string query;  // with its leading '?', or empty
  bool tls = false;

  bool HostIsIpv6Literal() const;
  bool HostIsIpLiteral() const;
  // The Host header value: the port only when it is not the scheme's usual one.
  std::string HostHeader() const;
  // Path and query as the request line carries them: spaces as "%20", nothing else escaped.
  std::string Target() const;
};

// Raises EElHTTPSClientError (100355) for a control character (U+0000-U+001F, U+007F) anywhere in
// the URL, for a scheme other than http, https, ws and wss, and for user information (a user name
// or password, even an empty one) in the authority; EElHTTPSConnectionShutdownError when the URL
// names no host or port to connect to.
HttpsUrl ParseUrl(std::string_view url);

// `reference` (a Location value) made absolute against `base`; the fragment is dropped.
std::string ResolveReference(const HttpsUrl& base, std::string_view reference);

// Where a redirection from `current` to `location` leads, when the client may follow it. Raises
// EElHTTPSClientError (100355) for a Location holding a control character, for one that leaves
// https, and for everything ParseUrl refuses.
HttpsUrl ParseRedirection(const HttpsUrl& current, std::string_view location);

}  // namespace gate::https
