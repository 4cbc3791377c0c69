/*
 * Splits a URL into the parts a connection and a request line need, and turns a redirection's
 * location into such a URL. A location is first resolved as text against the current URL, then
 * parsed by the same function as a first URL, so both meet the same checks. Hosts are kept without
 * IPv6 brackets and queries with their question mark; the functions that rebuild text rely on
 * both.
 */
#include "gateway/soap_https/https_url.h"

#include <arpa/inet.h>

#include <charconv>

#include "foundation/ascii.h"
#include "gateway/base/errors.h"
#include "gateway/base/text_format.h"
#include "gateway/base/url_text.h"
#include "gateway/soap_https/https_errors.h"

namespace gate::https {

namespace {

constexpr std::uint16_t kHttpPort = 80;
constexpr std::uint16_t kHttpsPort = 443;

// The scheme of an absolute URL or reference ("" when there is none).
std::string_view SchemeOf(std::string_view text) {
  std::size_t colon = text.find(':');
  // Only the first colon counts, and all before it must fit a scheme: "a/b:c" has none because of
  // the slash, while "localhost:8080" yields "localhost".
  if (colon == std::string_view::npos || colon == 0) return {};
  if (!base::ascii::IsAlpha(text[0])) return {};
  for (std::size_t i = 1; i < colon; ++i) {
    const char c = text[i];
    if (!base::ascii::IsAlpha(c) && !base::ascii::IsDigit(c) && c != '+' && c != '-' && c != '.') return {};
  }
  return text.substr(0, colon);
}

[[noreturn]] void RefuseUrl(std::string_view text) {
  throw EElHTTPSClientError(std::string(text), kCodeRefusedUrl);
}

[[noreturn]] void NoEndpoint() {
  // Same type and code as a failed connect, so a caller cannot tell the two apart by them.
  throw EElHTTPSConnectionShutdownError(std::string(kTextConnectionLost), kCodeConnectFailed);
}

// Moves the path to the output segment by segment, and ".." takes the last one back. For
// "/a/b/../c" the output grows to "/a/b", is cut to "/a", and ends as "/a/c".
std::string RemoveDotSegments(std::string_view path) {
  std::string out;
  while (!path.empty()) {
    if (path.starts_with("../")) {
      path.remove_prefix(3);
    } else if (path.starts_with("./")) {
      path.remove_prefix(2);
    } else if (path.starts_with("/./")) {
      // Leaves the second slash in place, as it begins the next segment: "/./x" becomes "/x".
      path.remove_prefix(2);
    } else if (path == "/.") {
      path = "/";
    } else if (path.starts_with("/../") || path == "/..") {
      path = path.size() == 3 ? std::string_view("/") : path.substr(3);
      std::size_t cut = out.rfind('/');
      // Above the root there is nothing to take back: "/../x" gives "/x".
      out.erase(cut == std::string::npos ? 0 : cut);
    } else if (path == "." || path == "..") {
      path = {};
    } else {
      // Searching from 1 skips the segment's own leading slash, so at least one character is
      // consumed and the loop ends.
      std::size_t next = path.find('/', 1);
      if (next == std::string_view::npos) next = path.size();
      out.append(path.substr(0, next));
      path.remove_prefix(next);
    }
  }
  return out;
}

}  // namespace

// A colon can come only from the bracketed form, as ParseUrl cuts other hosts at their first
// colon.
bool HttpsUrl::HostIsIpv6Literal() const { return host.find(':') != std::string::npos; }

bool HttpsUrl::HostIsIpLiteral() const {
  unsigned char buffer[sizeof(in6_addr)];
  return inet_pton(AF_INET, host.c_str(), buffer) == 1 || inet_pton(AF_INET6, host.c_str(), buffer) == 1;
}

std::string HttpsUrl::HostHeader() const {
  // Puts back the brackets ParseUrl removed: "::1" on port 8443 gives "[::1]:8443". The port is
  // left out only when it is the default for this scheme.
  std::string out = HostIsIpv6Literal() ? "[" + host + "]" : host;
  if (port != (tls ? kHttpsPort : kHttpPort)) out += ":" + std::to_string(port);
  return out;
}

std::string HttpsUrl::Target() const {
  std::string out;
  out.reserve(path.size() + query.size());
  for (char c : path + query) {
    // A raw space would end the target early in the request line. Other characters pass unchanged,
    // so an existing "%20" is not encoded twice.
    if (c == ' ') {
      out += "%20";
    } else {
      out += c;
    }
  }
  return out;
}

HttpsUrl ParseUrl(std::string_view url) {
  if (HoldsControlCharacter(url)) RefuseUrl(kTextControlCharacterInUrl);
  HttpsUrl out;
  std::string_view scheme = SchemeOf(url);
  out.scheme = base::ascii::Lower(scheme);
  if (out.scheme == "https" || out.scheme == "wss") {
    out.tls = true;
    out.port = kHttpsPort;
  } else if (out.scheme == "http" || out.scheme == "ws") {
    out.port = kHttpPort;
  } else {
    throw EElHTTPSClientError(FormatMessage(kFormatUnsupportedProtocol, {std::string(scheme)}),
                              kCodeUnsupportedProtocol);
  }

  std::string_view rest = url.substr(scheme.size() + 1);
  // Cut before the host is looked for, so that nothing after the hash can count as part of it.
  if (std::size_t hash = rest.find('#'); hash != std::string_view::npos) rest = rest.substr(0, hash);
  if (!rest.starts_with("//")) NoEndpoint();
  rest.remove_prefix(2);

  std::size_t authorityEnd = rest.find_first_of("/?");
  if (authorityEnd == std::string_view::npos) authorityEnd = rest.size();
  std::string_view authority = rest.substr(0, authorityEnd);
  std::string_view pathAndQuery = rest.substr(authorityEnd);

  // No credentials are ever sent, so a URL carrying some cannot mean what its writer meant.
  if (authority.find('@') != std::string_view::npos) RefuseUrl(kTextCredentialsInUrl);

  std::string_view portText;
  if (authority.starts_with("[")) {
    std::size_t close = authority.find(']');
    if (close == std::string_view::npos) NoEndpoint();
    out.host = std::string(authority.substr(1, close - 1));
    std::string_view after = authority.substr(close + 1);
    if (!after.empty()) {
      if (after[0] != ':') NoEndpoint();
      portText = after.substr(1);
    }
  } else {
    std::size_t colon = authority.find(':');
    out.host = std::string(authority.substr(0, colon));
    if (colon != std::string_view::npos) portText = authority.substr(colon + 1);
  }
  if (out.host.empty()) NoEndpoint();
  // An empty port, as in "host:", keeps the scheme's default.
  if (!portText.empty()) {
    unsigned value = 0;
    auto [end, error] = std::from_chars(portText.data(), portText.data() + portText.size(), value);
    // The end check refuses "80x", and the range check comes before the cast, which would turn
    // 65537 into 1.
    if (error != std::errc() || end != portText.data() + portText.size() || value == 0 || value > 65535) {
      NoEndpoint();
    }
    out.port = static_cast<std::uint16_t>(value);
  }

  std::size_t question = pathAndQuery.find('?');
  out.path = std::string(pathAndQuery.substr(0, question));
  if (question != std::string_view::npos) out.query = std::string(pathAndQuery.substr(question));
  if (out.path.empty()) out.path = "/";
  return out;
}

// Returns text that is not yet checked; the caller must parse it. An absolute reference comes back
// as it is, apart from its fragment.
std::string ResolveReference(const HttpsUrl& base, std::string_view reference) {
  if (std::size_t hash = reference.find('#'); hash != std::string_view::npos) {
    reference = reference.substr(0, hash);
  }
  if (!SchemeOf(reference).empty()) return std::string(reference);
  if (reference.starts_with("//")) return base.scheme + ":" + std::string(reference);

  std::string origin = base.scheme + "://" + base.HostHeader();
  // Reached for a bare fragment too, and keeps the current query; a reference starting with "?"
  // replaces it.
  if (reference.empty()) return origin + base.path + base.query;
  if (reference.starts_with("?")) return origin + base.path + std::string(reference);

  // The query is set aside first, so dots and slashes in it are not taken for path segments.
  std::size_t question = reference.find('?');
  std::string_view refPath = reference.substr(0, question);
  std::string_view refQuery =
      question == std::string_view::npos ? std::string_view() : reference.substr(question);
  std::string merged;
  if (refPath.starts_with("/")) {
    merged = std::string(refPath);
  } else {
    // The last segment of the current path is replaced: from "/a/b", "c" gives "/a/c" and "../d"
    // gives "/d".
    std::size_t slash = base.path.rfind('/');
    merged = base.path.substr(0, slash == std::string::npos ? 0 : slash + 1) + std::string(refPath);
  }
  return origin + RemoveDotSegments(merged) + std::string(refQuery);
}

HttpsUrl ParseRedirection(const HttpsUrl& current, std::string_view location) {
  if (HoldsControlCharacter(location)) RefuseUrl(kTextRedirectionControlCharacter);
  // Resolved before the scheme is checked, because a relative location takes its scheme from the
  // current URL.
  std::string resolved = ResolveReference(current, location);
  // Leaving TLS would hand the next request to anyone on the path.
  if (current.tls && !base::ascii::EqualsIgnoreCase(SchemeOf(resolved), "https"))
    RefuseUrl(kTextRedirectionNotHttps);
  return ParseUrl(resolved);
}

}  // namespace gate::https
