#pragma once
// Owning handles for libcurl objects.

#include "foundation/owned.h"
#include "gateway/typed_transport/curl_library.h"

namespace gate::curl {

// Only what libcurl handed out is ever freed, so the library is loaded by then.
inline void EasyCleanup(CURL* handle) noexcept { Curl().easyCleanup(handle); }
inline void SlistFreeAll(curl_slist* list) noexcept { Curl().slistFreeAll(list); }
inline void UrlCleanup(CURLU* url) noexcept { Curl().urlCleanup(url); }
inline void Free(char* text) noexcept { Curl().free(text); }

using EasyPtr = base::Owned<CURL, EasyCleanup>;
using SlistPtr = base::Owned<curl_slist, SlistFreeAll>;
using UrlPtr = base::Owned<CURLU, UrlCleanup>;
using CharsPtr = base::Owned<char, Free>;

}  // namespace gate::curl
