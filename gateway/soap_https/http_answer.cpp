/*
 * Draws conclusions from an answer's status and headers: whether the connection may stay open,
 * whether the answer redirects, and how the end of its body is found. Header joins repeated lines
 * into one value, and the token helpers split such values for the other methods. Nothing is
 * cached, so each call reflects the head as it stands.
 */
#include "gateway/soap_https/http_answer.h"

#include <algorithm>
#include <charconv>

#include "foundation/ascii.h"
#include "gateway/base/errors.h"
#include "gateway/soap_https/https_errors.h"

namespace gate::https {

namespace {

// The comma-separated tokens of a header value, trimmed and in lower case; empty ones dropped.
std::vector<std::string> Tokens(std::string_view value) {
  // "gzip, ,Chunked" gives "gzip" and "chunked".
  std::vector<std::string> tokens;
  while (!value.empty()) {
    std::size_t comma = value.find(',');
    std::string_view token = base::ascii::TrimBlanks(value.substr(0, comma));
    if (!token.empty()) tokens.push_back(base::ascii::Lower(token));
    if (comma == std::string_view::npos) break;
    value.remove_prefix(comma + 1);
  }
  return tokens;
}

// `token` must be given in lower case, since the header's tokens are lowered before comparing. An
// absent header has no tokens.
bool HasToken(const std::optional<std::string>& value, std::string_view token) {
  if (!value) return false;
  auto tokens = Tokens(*value);
  return std::find(tokens.begin(), tokens.end(), token) != tokens.end();
}

}  // namespace

// Repeated lines are joined in the order they came, so "a" and "b" give "a, b". An absent header
// gives nullopt, a present but blank one an empty string.
std::optional<std::string> HttpAnswerHead::Header(std::string_view name) const {
  std::optional<std::string> joined;
  for (const auto& [key, value] : headers) {
    if (!base::ascii::EqualsIgnoreCase(key, name)) continue;
    if (joined) {
      joined->append(", ").append(value);
    } else {
      joined = value;
    }
  }
  return joined;
}

std::vector<std::string> HttpAnswerHead::TransferCodings() const {
  auto value = Header("Transfer-Encoding");
  return value ? Tokens(*value) : std::vector<std::string>{};
}

bool HttpAnswerHead::AllowsKeepAlive() const {
  auto connection = Header("Connection");
  // HTTP/1.0 closes unless told otherwise; later minor versions stay open unless told to close.
  if (minorVersion == 0) return HasToken(connection, "keep-alive");
  return !HasToken(connection, "close");
}

bool HttpAnswerHead::IsRedirection() const {
  using namespace http_status;
  return status == kMovedPermanently || status == kFound || status == kSeeOther ||
         status == kTemporaryRedirect || status == kPermanentRedirect;
}

// The order of the tests matters: a status that excludes a body wins over any header, and chunked
// framing wins over Content-Length.
BodyPlan PlanBody(const HttpAnswerHead& head) {
  using namespace http_status;
  if (IsInformational(head.status) || head.status == kNoContent || head.status == kResetContent ||
      head.status == kNotModified) {
    return {BodyFraming::None, 0};
  }
  auto codings = head.TransferCodings();
  // Only the last coding frames the body: "gzip, chunked" is chunked, while "chunked, gzip" falls
  // through to the tests below.
  if (!codings.empty() && codings.back() == "chunked") return {BodyFraming::Chunked, 0};
  if (auto length = head.Header("Content-Length")) {
    // Repeated lines must agree; "5, 5" is one length.
    auto values = Tokens(*length);
    std::uint64_t parsed = 0;
    for (std::size_t i = 0; i < values.size(); ++i) {
      std::uint64_t value = 0;
      const std::string& text = values[i];
      auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
      // The whole token must be a number that fits 64 bits: "5x", "+5" and an overflowing value
      // all fail, as does the second value of "5, 6".
      if (error != std::errc() || end != text.data() + text.size() || (i > 0 && value != parsed)) {
        throw EElHTTPSClientError(std::string(kTextInvalidResponse), kCodeInvalidResponse);
      }
      parsed = value;
    }
    // A value holding only commas or blanks has no tokens and counts as no length, so the body
    // runs until the close.
    if (!values.empty()) return {BodyFraming::Length, parsed};
  }
  return {BodyFraming::UntilClose, 0};
}

}  // namespace gate::https
