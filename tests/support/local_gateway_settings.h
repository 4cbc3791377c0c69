#pragma once
// Window settings for the local test gateway, shared by the tests and the benchmarks.

#include <string>

#include "app/core/upo_form.h"
#include "tests/support/test_gateway.h"

namespace testgw {

// Window settings that send both gateway choices to `url` and trust the test certificates.
inline app::FormSettings LocalGatewaySettings(const std::string& url) {
  app::FormSettings settings;
  settings.productionUrl = url;
  settings.testUrl = url;
  settings.trustFile = TestPki::Get().rootCaFile;
  return settings;
}

}  // namespace testgw
