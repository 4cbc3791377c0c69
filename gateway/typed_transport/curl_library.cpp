/*
 * Opens libcurl at run time, fills a table of function pointers from it and initialises it, all in
 * the constructor of one function-local static. The first Curl() call does this work. A failure is
 * stored as text instead of being thrown by the constructor, so the static counts as built and
 * later calls raise the same text rather than try again.
 */
#include "gateway/typed_transport/curl_library.h"

#include <dlfcn.h>

#include <optional>
#include <string>

#include "gateway/base/errors.h"

namespace gate::curl {
namespace {

// The soname the package depends on (libcurl4, built on OpenSSL), looked up the way the dynamic
// linker looks up a library a program is linked with.
constexpr char kLibrary[] = "libcurl.so.4";

template <typename Function>
void Resolve(void* library, const char* name, Function& function, std::optional<std::string>& missing) {
  function = reinterpret_cast<Function>(::dlsym(library, name));
  // Lookups go on after a failure, so only the first missing name is kept for the message.
  if (function == nullptr && !missing) missing = name;
}

class Loaded {
 public:
  Loaded() {
    // Never closed: libcurl keeps threads and handlers that must outlive every handle.
    void* library = ::dlopen(kLibrary, RTLD_NOW | RTLD_LOCAL);
    if (library == nullptr) {
      // dlerror may return null, and a std::string must not be built from that, so the library
      // name stands in.
      const char* why = ::dlerror();
      failure_ = std::string("libcurl cannot be loaded: ") + (why != nullptr ? why : kLibrary);
      return;
    }
    std::optional<std::string> missing;
    Resolve(library, "curl_global_init", api_.globalInit, missing);
    Resolve(library, "curl_global_cleanup", api_.globalCleanup, missing);
    Resolve(library, "curl_easy_init", api_.easyInit, missing);
    Resolve(library, "curl_easy_cleanup", api_.easyCleanup, missing);
    Resolve(library, "curl_easy_setopt", api_.easySetopt, missing);
    Resolve(library, "curl_easy_getinfo", api_.easyGetinfo, missing);
    Resolve(library, "curl_easy_perform", api_.easyPerform, missing);
    Resolve(library, "curl_easy_strerror", api_.easyStrerror, missing);
    Resolve(library, "curl_slist_append", api_.slistAppend, missing);
    Resolve(library, "curl_slist_free_all", api_.slistFreeAll, missing);
    Resolve(library, "curl_url", api_.url, missing);
    Resolve(library, "curl_url_cleanup", api_.urlCleanup, missing);
    Resolve(library, "curl_url_get", api_.urlGet, missing);
    Resolve(library, "curl_url_set", api_.urlSet, missing);
    Resolve(library, "curl_free", api_.free, missing);
    if (missing) {
      failure_ = std::string(kLibrary) + " lacks " + *missing;
      return;
    }
    // Comes after the check for missing functions, because both this call and the error text below
    // go through the resolved pointers.
    if (const CURLcode init = api_.globalInit(CURL_GLOBAL_DEFAULT); init != CURLE_OK) {
      failure_ = std::string("libcurl cannot be initialised: ") + api_.easyStrerror(init);
      return;
    }
    initialised_ = true;
  }
  ~Loaded() {
    // Cleanup pairs only with an initialisation that succeeded; after a failed load the pointer
    // may be null.
    if (initialised_) api_.globalCleanup();
  }
  Loaded(const Loaded&) = delete;
  Loaded& operator=(const Loaded&) = delete;

  const Api& Get() const {
    if (!initialised_) throw Exception(failure_);
    return api_;
  }

 private:
  Api api_{};
  bool initialised_ = false;
  std::string failure_;
};

}  // namespace

const Api& Curl() {
  static const Loaded loaded;
  return loaded.Get();
}

}  // namespace gate::curl
