#pragma once
// libcurl, opened when the typed road first needs it rather than at every start: it brings two
// dozen libraries of its own (HTTP/2, SSH, LDAP, Kerberos, IDN), whose loading would otherwise
// cost every run of the generic road more than its whole exchange.

#include <curl/curl.h>

namespace gate::curl {

// The functions of libcurl the typed road calls, as the library gives them.
struct Api {
  decltype(&::curl_global_init) globalInit;
  decltype(&::curl_global_cleanup) globalCleanup;
  decltype(&::curl_easy_init) easyInit;
  decltype(&::curl_easy_cleanup) easyCleanup;
  decltype(&::curl_easy_setopt) easySetopt;
  decltype(&::curl_easy_getinfo) easyGetinfo;
  decltype(&::curl_easy_perform) easyPerform;
  decltype(&::curl_easy_strerror) easyStrerror;
  decltype(&::curl_slist_append) slistAppend;
  decltype(&::curl_slist_free_all) slistFreeAll;
  decltype(&::curl_url) url;
  decltype(&::curl_url_cleanup) urlCleanup;
  decltype(&::curl_url_get) urlGet;
  decltype(&::curl_url_set) urlSet;
  decltype(&::curl_free) free;
};

// libcurl, loaded and initialised once for the process (curl_global_init is not thread safe, so
// it runs under the guard of a function-local static) and cleaned up at exit. Raises
// gate::Exception naming the cause when the library cannot be loaded, lacks one of the functions
// or fails to initialise; every later call raises the same.
const Api& Curl();

}  // namespace gate::curl
