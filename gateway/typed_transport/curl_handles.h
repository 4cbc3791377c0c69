#pragma once
// Owning handles for libcurl objects.

#include <curl/curl.h>

#include "foundation/owned.h"

namespace gate::curl {

using EasyPtr = base::Owned<CURL, curl_easy_cleanup>;
using SlistPtr = base::Owned<curl_slist, curl_slist_free_all>;
using UrlPtr = base::Owned<CURLU, curl_url_cleanup>;
using CharsPtr = base::Owned<char, curl_free>;

}  // namespace gate::curl
