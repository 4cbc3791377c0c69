#pragma once

#include <curl/curl.h>

namespace gate::curl {

// Initialises libcurl once for the process (curl_global_init is not thread safe, so it runs
// under the guard of a function-local static) and cleans it up at exit. Returns the result of
// the initialisation.
CURLcode EnsureGlobalInit();

}  // namespace gate::curl
