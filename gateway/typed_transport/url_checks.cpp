#include "gateway/typed_transport/url_checks.h"

#include "gateway/typed_transport/curl_handles.h"

namespace gate {
namespace {

// How the client itself reads a Location it follows: blanks and other raw bytes are encoded,
// not refused.
constexpr unsigned int kRedirectParsing = CURLU_URLENCODE | CURLU_ALLOW_SPACE;

bool HasPart(CURLU* url, CURLUPart part) {
  char* raw = nullptr;
  const CURLUcode result = curl_url_get(url, part, &raw, 0);
  curl::CharsPtr owned(raw);
  return result == CURLUE_OK;
}

bool HasUserInfo(CURLU* url) { return HasPart(url, CURLUPART_USER) || HasPart(url, CURLUPART_PASSWORD); }

// The authority of URL-like text: after an optional "scheme:" and any slashes, up to the path,
// query or fragment.
std::string_view AuthorityOf(std::string_view text) {
  const std::size_t colon = text.find(':');
  if (colon != std::string_view::npos && colon < text.find_first_of("/\\?#@")) text.remove_prefix(colon + 1);
  while (!text.empty() && (text.front() == '/' || text.front() == '\\')) text.remove_prefix(1);
  return text.substr(0, text.find_first_of("/\\?#"));
}

}  // namespace

bool HoldsUserInfo(const std::string& url) {
  curl::UrlPtr parsed(curl_url());
  if (parsed && curl_url_set(parsed.get(), CURLUPART_URL, url.c_str(), 0) == CURLUE_OK) {
    return HasUserInfo(parsed.get());
  }
  return AuthorityOf(url).find('@') != std::string_view::npos;
}

bool RedirectHoldsUserInfo(const std::string& base, const std::string& location) {
  curl::UrlPtr resolved(curl_url());
  if (!resolved || curl_url_set(resolved.get(), CURLUPART_URL, base.c_str(), 0) != CURLUE_OK ||
      curl_url_set(resolved.get(), CURLUPART_URL, location.c_str(), kRedirectParsing) != CURLUE_OK) {
    return false;
  }
  return HasUserInfo(resolved.get());
}

}  // namespace gate
