/*
 * Lets libcurl's own URL parser decide whether a URL or a resolved redirect target carries
 * credentials, so the verdict follows the client's reading.
 */
#include "gateway/typed_transport/url_checks.h"

#include "gateway/typed_transport/curl_handles.h"

namespace gate {
namespace {

// How the client itself reads a Location it follows: blanks and other raw bytes are encoded,
// not refused.
constexpr unsigned int kRedirectParsing = CURLU_URLENCODE | CURLU_ALLOW_SPACE;

bool HasPart(CURLU* url, CURLUPart part) {
  char* raw = nullptr;
  const CURLUcode result = curl::Curl().urlGet(url, part, &raw, 0);
  curl::CharsPtr owned(raw);
  return result == CURLUE_OK;
}

bool HasUserInfo(CURLU* url) { return HasPart(url, CURLUPART_USER) || HasPart(url, CURLUPART_PASSWORD); }

}  // namespace

bool HoldsUserInfo(const std::string& url) {
  curl::UrlPtr parsed(curl::Curl().url());
  if (parsed && curl::Curl().urlSet(parsed.get(), CURLUPART_URL, url.c_str(), 0) == CURLUE_OK) {
    return HasUserInfo(parsed.get());
  }
  return AuthorityHoldsUserInfo(url);
}

bool RedirectHoldsUserInfo(const std::string& base, const std::string& location) {
  curl::UrlPtr resolved(curl::Curl().url());
  if (!resolved || curl::Curl().urlSet(resolved.get(), CURLUPART_URL, base.c_str(), 0) != CURLUE_OK ||
      curl::Curl().urlSet(resolved.get(), CURLUPART_URL, location.c_str(), kRedirectParsing) != CURLUE_OK) {
    return false;
  }
  return HasUserInfo(resolved.get());
}

}  // namespace gate
