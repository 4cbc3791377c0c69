#pragma once
// A SoapTransport that records what the proxy hands it and answers from a script. The proxy owns
// the transport, so the test keeps the script.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "gateway/base/errors.h"
#include "gateway/typed_transport/soap_transport.h"

namespace gate::testing_support {

struct TransportScript {
  // The answer body of every call; `reply`, when set, is asked instead (and may raise).
  std::string answer;
  std::function<std::string(const std::string& request)> reply;
  std::string multipartBoundary;
  // A URL that SetURL refuses as the real transport does.
  std::string refusedUrl;

  std::vector<std::string> urls;
  std::vector<std::string> requests;
  std::vector<std::string> actions;  // the SoapAction in force at each Execute
};

class ScriptedTransport : public SoapTransport {
 public:
  explicit ScriptedTransport(std::shared_ptr<TransportScript> script) : script_(std::move(script)) {}

  void SetURL(const std::string& url) override {
    if (!script_->refusedUrl.empty() && url == script_->refusedUrl) {
      throw ESOAPHTTPException("Invalid url '" + url + "' - only supports 'http' and 'https' schemes", 0);
    }
    url_ = url;
    script_->urls.push_back(url);
  }
  const std::string& URL() const override { return url_; }
  void SetSoapAction(const std::string& action) override { action_ = action; }
  void Execute(const std::string& request, std::string& response) override {
    script_->requests.push_back(request);
    script_->actions.push_back(action_);
    response = script_->reply ? script_->reply(request) : script_->answer;
  }
  std::string MultipartBoundary() const override { return script_->multipartBoundary; }

 private:
  std::shared_ptr<TransportScript> script_;
  std::string url_;
  std::string action_;
};

}  // namespace gate::testing_support
