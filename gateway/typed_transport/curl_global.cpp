/*
 * Runs curl_global_init on the first call, hands its stored result to later calls, and cleans up
 * at process exit only if the initialisation succeeded.
 */
#include "gateway/typed_transport/curl_global.h"

namespace gate::curl {
namespace {

class GlobalInit {
 public:
  GlobalInit() : result_(curl_global_init(CURL_GLOBAL_DEFAULT)) {}
  ~GlobalInit() {
    if (result_ == CURLE_OK) curl_global_cleanup();
  }
  GlobalInit(const GlobalInit&) = delete;
  GlobalInit& operator=(const GlobalInit&) = delete;
  CURLcode Result() const { return result_; }

 private:
  CURLcode result_;
};

}  // namespace

CURLcode EnsureGlobalInit() {
  static const GlobalInit init;
  return init.Result();
}

}  // namespace gate::curl
