#pragma once
// Owning handles for libcurl objects.

#include <curl/curl.h>

#include <memory>

namespace gate::curl {

struct EasyDeleter {
  void operator()(CURL* handle) const noexcept { curl_easy_cleanup(handle); }
};
using EasyPtr = std::unique_ptr<CURL, EasyDeleter>;

struct SlistDeleter {
  void operator()(curl_slist* list) const noexcept { curl_slist_free_all(list); }
};
using SlistPtr = std::unique_ptr<curl_slist, SlistDeleter>;

struct UrlDeleter {
  void operator()(CURLU* url) const noexcept { curl_url_cleanup(url); }
};
using UrlPtr = std::unique_ptr<CURLU, UrlDeleter>;

struct CharsDeleter {
  void operator()(char* text) const noexcept { curl_free(text); }
};
using CharsPtr = std::unique_ptr<char, CharsDeleter>;

}  // namespace gate::curl
