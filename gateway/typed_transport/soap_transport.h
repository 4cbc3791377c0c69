#pragma once
// What the typed proxy needs of its HTTP transport. The curl transport implements it; tests of
// the proxy put a scripted one in its place.

#include <functional>
#include <memory>
#include <string>

namespace gate {

class SoapTransport {
 public:
  virtual ~SoapTransport() = default;
  // Checks and parses the endpoint URL and closes an open client context.
  virtual void SetURL(const std::string& url) = 0;
  virtual const std::string& URL() const = 0;
  // The SOAPAction value of the calls to come (sent in double quotes).
  virtual void SetSoapAction(const std::string& action) = 0;
  // Posts `request` unchanged; `response` receives the whole body of an answer with status
  // 200 to 299 or 500. Every other outcome raises.
  virtual void Execute(const std::string& request, std::string& response) = 0;
  // The multipart boundary of the last answer; empty unless it was multipart/related.
  virtual std::string MultipartBoundary() const = 0;
};

// Makes the transport of one proxy; it may raise gate::Exception or give nothing.
using SoapTransportFactory = std::function<std::unique_ptr<SoapTransport>()>;

}  // namespace gate
