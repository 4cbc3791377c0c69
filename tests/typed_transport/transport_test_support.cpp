#include "tests/typed_transport/transport_test_support.h"

#include <cstdlib>

#include "tests/support/test_gateway.h"

namespace transport_test {

gate::TransportOptions TestOptions() {
  gate::TransportOptions options;
  options.caFile = testgw::TestPki::Get().rootCaFile;
  options.connectTimeout = kTestConnectTimeout;
  options.receiveTimeout = kTestReceiveTimeout;
  return options;
}

std::string XmlAnswer(int status, const std::string& reason, const std::string& body,
                      const std::string& contentType) {
  return testgw::HttpAnswer(status, reason, {"Content-Type: " + contentType}, body);
}

std::string Replace(std::string text, const std::string& what, const std::string& with) {
  for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + with.size())) {
    text.replace(at, what.size(), with);
  }
  return text;
}

void KeepLoopbackDirect() {
  ::setenv("no_proxy", "127.0.0.1,localhost", 1);
  ::setenv("NO_PROXY", "127.0.0.1,localhost", 1);
}

}  // namespace transport_test
