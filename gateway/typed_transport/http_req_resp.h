#pragma once
// The typed proxy's HTTP transport: one POST per call to the endpoint URL, over TLS for https,
// handing back the raw body of the answer or raising ESOAPHTTPException (gateway/base/errors.h).

#include <curl/curl.h>

#include <string>
#include <string_view>

#include "gateway/typed_transport/curl_handles.h"
#include "gateway/typed_transport/http_exchange.h"
#include "gateway/typed_transport/soap_transport.h"
#include "gateway/typed_transport/transport_options.h"

namespace gate {

// The parts of the endpoint URL kept from the moment it is set.
struct EndpointParts {
  std::string scheme;  // "http" or "https"
  std::string host;
  int port = 0;  // the URL's port, else the scheme's default
  std::string path;
};

class THTTPReqResp : public SoapTransport {
 public:
  explicit THTTPReqResp(TransportOptions options = {});
  ~THTTPReqResp() override;
  THTTPReqResp(const THTTPReqResp&) = delete;
  THTTPReqResp& operator=(const THTTPReqResp&) = delete;

  // Refuses a URL that cannot be parsed, whose scheme is neither http nor https, or that holds a
  // user name, a password or a control character; an empty URL clears the endpoint. Either way
  // an open client context is closed.
  void SetURL(const std::string& url) override;
  const std::string& URL() const override { return url_; }
  const EndpointParts& Endpoint() const { return endpoint_; }

  void SetSoapAction(const std::string& action) override { soapAction_ = action; }
  const std::string& SoapAction() const { return soapAction_; }

  void Execute(const std::string& request, std::string& response) override;

  // Of the last answer whose head arrived: its Content-Type and multipart boundary.
  std::string MultipartBoundary() const override { return boundary_; }
  const std::string& ContentType() const { return contentType_; }

  // Whether a client context (and with it any kept-alive connection) is open.
  bool Connected() const { return static_cast<bool>(client_); }

 private:
  void OpenClientContext();
  void CloseClientContext() noexcept;
  void PrepareRequest(const std::string& request);
  void ReadAnswer(CURLcode result, std::string& response);

  template <typename T>
  void SetOption(CURLoption option, T value);

  [[noreturn]] void RaiseTransportError(int code, std::string_view text) const;
  [[noreturn]] void RaiseClientError(CURLcode code) const;
  [[noreturn]] void RaiseStatusError() const;

  TransportOptions options_;
  std::string url_;
  EndpointParts endpoint_;
  std::string soapAction_;
  std::string contentType_;
  std::string boundary_;

  // Declared before the handle, which points into them and is released first.
  HttpExchange exchange_;
  curl::SlistPtr requestHeaders_;
  curl::EasyPtr client_;
};

}  // namespace gate
