// URL parsing and the resolution of a redirection's Location. The input is the base URL, a line
// feed, and the Location value.

#include <string>

#include "foundation/exception.h"
#include "fuzz/fuzz_support.h"
#include "gateway/base/url_text.h"
#include "gateway/soap_https/https_url.h"

namespace {

// What goes into the request line and the Host header is what a request is made of.
void UseUrl(const gate::https::HttpsUrl& url) {
  if (url.path.empty()) fuzz::BrokenPromise("a parsed URL's path is never empty");
  std::string target = url.Target();
  std::string host = url.HostHeader();
  if (gate::HoldsControlCharacter(target) || gate::HoldsControlCharacter(host)) {
    fuzz::BrokenPromise("a parsed URL writes no control character into a request");
  }
  if (target.find(' ') != std::string::npos) fuzz::BrokenPromise("a request target holds no blank");
  volatile std::size_t length = gate::https::ResolveReference(url, "").size();
  volatile bool literal = url.HostIsIpLiteral();
  static_cast<void>(length);
  static_cast<void>(literal);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  auto [baseText, location] = fuzz::SplitAt(fuzz::AsText(data, size), '\n');
  gate::https::HttpsUrl base;
  try {
    base = gate::https::ParseUrl(baseText);
  } catch (const base::Exception&) {
    return 0;
  }
  UseUrl(base);
  volatile std::size_t resolved = gate::https::ResolveReference(base, location).size();
  static_cast<void>(resolved);
  try {
    gate::https::HttpsUrl next = gate::https::ParseRedirection(base, location);
    if (base.tls && !next.tls) fuzz::BrokenPromise("a redirection never leaves https");
    UseUrl(next);
  } catch (const base::Exception&) {
    // A Location the client does not follow.
  }
  return 0;
}
