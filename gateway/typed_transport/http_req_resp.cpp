/*
 * Posts a SOAP request through libcurl and returns the answer body or raises an exception. SetURL
 * checks and splits the endpoint and must come before Execute, which opens a handle if there is
 * none, prepares the request, performs the transfer and lets ReadAnswer sort the outcome. The
 * handle stays open after a success, so its connection can be reused, and a failure during the
 * exchange closes it. Options set in OpenClientContext last as long as the handle; those in
 * PrepareRequest are set again for each request.
 */
#include "gateway/typed_transport/http_req_resp.h"

#include <charconv>
#include <optional>

#include "foundation/ascii.h"
#include "gateway/base/errors.h"
#include "gateway/base/http_status.h"
#include "gateway/base/text_format.h"
#include "gateway/typed_transport/answer_headers.h"
#include "gateway/typed_transport/curl_library.h"
#include "gateway/typed_transport/transport_messages.h"
#include "gateway/typed_transport/transport_settings.h"
#include "gateway/typed_transport/url_checks.h"

namespace gate {
namespace msg = transport_messages;

namespace {

constexpr std::string_view kHttps = "https";
constexpr std::string_view kHttp = "http";
// With 2, libcurl requires the certificate to name the host that was asked for.
constexpr long kVerifyHostName = 2;

// The system may be asked whether a connection can be attempted at all; here it always can
// (an offline machine fails at connecting, with the client's own text).
bool SystemAllowsConnection() { return true; }

std::optional<std::string> UrlPart(CURLU* url, CURLUPart part, unsigned int flags = 0) {
  char* raw = nullptr;
  if (curl::Curl().urlGet(url, part, &raw, flags) != CURLUE_OK || raw == nullptr) return std::nullopt;
  // Owned before the copy is made, so libcurl's string is freed even if the copy throws.
  curl::CharsPtr owned(raw);
  return std::string(owned.get());
}

std::optional<EndpointParts> ParseEndpoint(const std::string& text) {
  curl::UrlPtr url(curl::Curl().url());
  if (!url || curl::Curl().urlSet(url.get(), CURLUPART_URL, text.c_str(), 0) != CURLUE_OK)
    return std::nullopt;
  auto scheme = UrlPart(url.get(), CURLUPART_SCHEME);
  auto host = UrlPart(url.get(), CURLUPART_HOST);
  auto port = UrlPart(url.get(), CURLUPART_PORT, CURLU_DEFAULT_PORT);
  auto path = UrlPart(url.get(), CURLUPART_PATH);
  if (!scheme || !host || host->empty() || !port || !path) return std::nullopt;
  EndpointParts parts;
  if (EqualsIgnoreCase(*scheme, kHttps)) {
    // Stores the constant's spelling, so OpenClientContext can compare the scheme exactly.
    parts.scheme = kHttps;
  } else if (EqualsIgnoreCase(*scheme, kHttp)) {
    parts.scheme = kHttp;
  } else {
    return std::nullopt;
  }
  auto [end, error] = std::from_chars(port->data(), port->data() + port->size(), parts.port);
  if (error != std::errc{} || end != port->data() + port->size()) return std::nullopt;
  parts.host = std::move(*host);
  parts.path = std::move(*path);
  return parts;
}

std::string RequestHeader(std::string_view name, std::string_view value) {
  std::string header(name);
  header += ": ";
  header += value;
  return header;
}

}  // namespace

THTTPReqResp::THTTPReqResp(TransportOptions options) : options_(std::move(options)) {}

THTTPReqResp::~THTTPReqResp() { CloseClientContext(); }

// The members are assigned only after the checks have passed, so a refused URL leaves the previous
// endpoint in use. The client is closed because its protocol options were chosen for the old
// scheme. An empty URL clears the endpoint, and Execute then refuses to run.
void THTTPReqResp::SetURL(const std::string& url) {
  if (url.empty()) {
    url_.clear();
    endpoint_ = {};
  } else {
    // Checked before parsing, whose refusal would repeat the URL.
    if (HoldsControlCharacter(url)) throw ESOAPHTTPException(std::string(msg::kUrlWithControlCharacter), 0);
    if (HoldsUserInfo(url)) throw ESOAPHTTPException(std::string(msg::kUrlWithCredentials), 0);
    auto parts = ParseEndpoint(url);
    if (!parts) throw ESOAPHTTPException(FormatMessage(msg::kInvalidUrl, {url}), 0);
    url_ = url;
    endpoint_ = std::move(*parts);
  }
  CloseClientContext();
}

void THTTPReqResp::Execute(const std::string& request, std::string& response) {
  if (url_.empty()) throw ESOAPHTTPException(std::string(msg::kNoUrl), 0);
  contentType_.clear();
  boundary_.clear();
  try {
    // Comes before the client is opened, so that an error while opening finds an empty error
    // buffer and not the text of an earlier call.
    exchange_.Begin(request, options_.receiveTimeout, options_.maxAnswerBody, options_.stopRequest);
    OpenClientContext();
    PrepareRequest(request);
    CURLcode result = curl::Curl().easyPerform(client_.get());
    ReadAnswer(result, response);
    exchange_.End();
  } catch (...) {
    exchange_.End();
    // The next call starts with a new handle and does not reuse a connection that may have been
    // left in the middle of an answer.
    CloseClientContext();
    throw;
  }
}

template <typename T>
void THTTPReqResp::SetOption(CURLoption option, T value) {
  CURLcode result = curl::Curl().easySetopt(client_.get(), option, value);
  if (result != CURLE_OK) RaiseClientError(result);
}

void THTTPReqResp::OpenClientContext() {
  if (client_) return;
  if (!SystemAllowsConnection()) throw EAbort();
  try {
    // A failure to load leaves Curl() as a plain Exception; it is turned into a transport error
    // that carries the URL and the SOAPAction.
    curl::Curl();
  } catch (const Exception& unavailable) {
    RaiseTransportError(CURLE_FAILED_INIT, unavailable.what());
  }
  client_.reset(curl::Curl().easyInit());
  if (!client_) RaiseClientError(CURLE_FAILED_INIT);
  // The callbacks go in before the other options, so a failure of one of those already has the
  // error buffer to write its detail to.
  if (CURLcode attached = exchange_.Attach(client_.get()); attached != CURLE_OK) RaiseClientError(attached);

  const bool https = endpoint_.scheme == kHttps;
  // Keeps libcurl from using signals for timeouts, which would disturb a program with several
  // threads.
  SetOption(CURLOPT_NOSIGNAL, 1L);
  // The temporary string may die after this statement because libcurl copies string options;
  // CURLOPT_POSTFIELDS is an exception.
  SetOption(CURLOPT_USERAGENT, std::string(kTransportAgent).c_str());
  SetOption(CURLOPT_HTTP_VERSION, static_cast<long>(CURL_HTTP_VERSION_1_1));
  SetOption(CURLOPT_PROTOCOLS_STR, https ? kProtocolsForHttps : kProtocolsForHttp);
  // The list chosen by the endpoint's scheme also binds redirects, not just the first request.
  SetOption(CURLOPT_REDIR_PROTOCOLS_STR, https ? kProtocolsForHttps : kProtocolsForHttp);
  SetOption(CURLOPT_FOLLOWLOCATION, 1L);
  SetOption(CURLOPT_MAXREDIRS, options_.maxRedirects);
  // The body is handed back as received; chunked framing is still undone by the client.
  SetOption(CURLOPT_HTTP_CONTENT_DECODING, 0L);
  // Only the answers of the endpoint reach the header callback, not those of a proxy tunnel.
  SetOption(CURLOPT_SUPPRESS_CONNECT_HEADERS, 1L);
  SetOption(CURLOPT_SSL_VERIFYPEER, 1L);
  SetOption(CURLOPT_SSL_VERIFYHOST, kVerifyHostName);
  // A trusted intermediate is no anchor: chains must end at a root.
  SetOption(CURLOPT_SSL_OPTIONS, static_cast<long>(CURLSSLOPT_NO_PARTIALCHAIN));
  if (!options_.caFile.empty()) {
    SetOption(CURLOPT_CAINFO, options_.caFile.c_str());
    // Cleared so that a default certificate directory adds no anchors to those in the given file.
    SetOption(CURLOPT_CAPATH, static_cast<const char*>(nullptr));
  }
  SetOption(CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(options_.connectTimeout.count()));
  // To libcurl 0 means no overall deadline, whereas 0 for the connect timeout above selects its
  // built-in default.
  SetOption(CURLOPT_TIMEOUT_MS, static_cast<long>(options_.requestDeadline.count()));
  SetOption(CURLOPT_UPLOAD_BUFFERSIZE, static_cast<long>(kMaxSinglePostSize));
}

void THTTPReqResp::CloseClientContext() noexcept {
  // The handle goes first: libcurl keeps only a pointer to the header list, which must outlive its
  // use.
  client_.reset();
  requestHeaders_.reset();
}

void THTTPReqResp::PrepareRequest(const std::string& request) {
  SetOption(CURLOPT_URL, url_.c_str());

  // The SOAPAction value is put in double quotes, so an empty action is sent as "". A name with
  // nothing after its colon tells libcurl to leave that header out.
  const std::string headerLines[] = {
      RequestHeader("SOAPAction", "\"" + soapAction_ + "\""),
      RequestHeader("Content-Type", kRequestContentType),
      // Headers the client would add by itself that this transport does not send.
      "Accept:",
      "Expect:",
  };
  curl::SlistPtr headers;
  for (const auto& line : headerLines) {
    curl_slist* appended = curl::Curl().slistAppend(headers.get(), line.c_str());
    // After a failed append the old list is unchanged and still owned by headers, which frees it
    // as the exception passes.
    if (appended == nullptr) RaiseClientError(CURLE_OUT_OF_MEMORY);
    (void)headers.release();
    // The append returns the head of the same list, so the old pointer is released first; a plain
    // reset would free the list just extended.
    headers.reset(appended);
  }
  SetOption(CURLOPT_HTTPHEADER, headers.get());
  // Frees the list of the previous request, and only now, when the handle already points to the
  // new one.
  requestHeaders_ = std::move(headers);

  SetOption(CURLOPT_POST, 1L);
  // The size is given explicitly, so the body is not measured as a C string. libcurl does not copy
  // the body, so the request must stay alive until the transfer ends.
  SetOption(CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(request.size()));
  // A small body leaves with the headers; a larger one is pulled through the read callback in
  // pieces of at most kMaxSinglePostSize.
  SetOption(CURLOPT_POSTFIELDS, request.size() <= kMaxSinglePostSize ? request.data() : nullptr);
}

// Looks at the transport's own stop reason before the client's result, because a stopped callback
// shows there only as a general write, read or abort error. The stop cases end in a throw, so none
// falls into the next. The response is touched only once the checks have passed.
void THTTPReqResp::ReadAnswer(CURLcode result, std::string& response) {
  switch (exchange_.Stopped()) {
    case HttpExchange::Stop::StatusError:
      RaiseStatusError();
    case HttpExchange::Stop::NoContentType:
      RaiseTransportError(kHeaderNotFoundError, msg::kHeaderNotFound);
    case HttpExchange::Stop::Silence:
      RaiseTransportError(
          CURLE_OPERATION_TIMEDOUT,
          FormatMessage(msg::kSilenceTimeout, {std::to_string(options_.receiveTimeout.count())}));
    case HttpExchange::Stop::EmptyStream:
      throw ESOAPHTTPException(std::string(msg::kEmptyRequestStream), 0);
    case HttpExchange::Stop::BodyTooLarge:
      RaiseTransportError(CURLE_FILESIZE_EXCEEDED,
                          FormatMessage(msg::kAnswerBodyTooLarge, {std::to_string(options_.maxAnswerBody)}));
    case HttpExchange::Stop::RedirectWithCredentials:
      RaiseTransportError(kRedirectRefusedError, msg::kRedirectWithCredentials);
    case HttpExchange::Stop::StopRequested:
      throw EAbort();
    case HttpExchange::Stop::None:
      break;
  }
  const int status = exchange_.Status().code;
  // A redirect the client refused to follow (to a protocol it may not use) reaches us as its 3xx.
  if (result == CURLE_UNSUPPORTED_PROTOCOL && http_status::IsRedirection(status)) RaiseStatusError();
  if (result != CURLE_OK) RaiseClientError(result);
  // Catches a 3xx that the client handed back as a success, for example one without a Location. A
  // 500 goes on, so that the caller gets the fault in its body.
  if (status >= http_status::kFirstRedirection && status != http_status::kInternalServerError) {
    RaiseStatusError();
  }

  const auto& contentType = exchange_.ContentType();
  if (!contentType) RaiseTransportError(kHeaderNotFoundError, msg::kHeaderNotFound);
  contentType_ = *contentType;
  boundary_ = MultipartBoundaryOf(contentType_);
  if (IsRefusedContentType(contentType_)) {
    throw ESOAPHTTPException(FormatMessage(msg::kInvalidContentType, {contentType_}), 0);
  }
  // Swapping spares a copy of a large body; text already in the response is kept and the answer is
  // added behind it.
  if (response.empty()) {
    response.swap(exchange_.Body());
  } else {
    response.append(exchange_.Body());
  }
}

void THTTPReqResp::RaiseTransportError(int code, std::string_view text) const {
  std::string_view systemText = base::ascii::TrimEnd(text, base::ascii::kLineBreaks);
  // Trimmed a second time because the cut to the maximum length may fall just behind a line break
  // inside the text.
  systemText = base::ascii::TrimEnd(systemText.substr(0, kMaxErrorTextLength), base::ascii::kLineBreaks);
  std::string action = soapAction_.empty() ? std::string(msg::kEmptySoapAction) : soapAction_;
  throw ESOAPHTTPException(FormatMessage(msg::kTransportError, {std::string(systemText), url_, action}),
                           code);
}

void THTTPReqResp::RaiseClientError(CURLcode code) const {
  // The client's detailed text is preferred; Begin emptied the buffer, so an empty one means that
  // this transfer left none, and the general text for the code is used.
  const char* detail = exchange_.ErrorText();
  RaiseTransportError(static_cast<int>(code), *detail != '\0' ? detail : curl::Curl().easyStrerror(code));
}

// Passes the code, Content-Type and Retry-After along with the message, so a caller can act on a
// 503 without parsing text.
void THTTPReqResp::RaiseStatusError() const {
  const StatusLine& status = exchange_.Status();
  throw ESOAPHTTPException(
      FormatMessage(msg::kStatusError, {status.reason, std::to_string(status.code), url_}),
      SeenAnswer{status.code, exchange_.ContentType(), exchange_.RetryAfter()});
}

}  // namespace gate
