// The typed road's answer reader: answer body bytes to a requestUPOResponse, none, or an error.

#include <memory>

#include "foundation/exception.h"
#include "fuzz/fuzz_support.h"
#include "gateway/contract/gate_service_registration.h"
#include "gateway/contract/remotable_class_registry.h"
#include "gateway/contract/request_upo_response.h"
#include "gateway/typed_proxy/answer_reader.h"

namespace {

const gate::ClassInfo& ResultClass() {
  // The lambda runs once, on the first input, because a function-local static is initialised a
  // single time; later inputs reuse the pointer. Registration has to come before the lookup, which
  // searches the registry it fills.
  static const gate::ClassInfo* info = [] {
    gate::RegisterGateService();
    return gate::RemClassRegistry().FindClass(typeid(gate::requestUPOResponse));
  }();
  if (!info) fuzz::BrokenPromise("requestUPOResponse is registered");
  return *info;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const gate::ClassInfo& resultClass = ResultClass();
  try {
    std::unique_ptr<gate::TRemotable> result = gate::ReadAnswer(resultClass, fuzz::AsText(data, size));
    // An answer without a result is an accepted outcome. It has to leave here, since the cast
    // below gives null for a null pointer too and would report a broken promise.
    if (!result) return 0;
    const auto* response = dynamic_cast<const gate::requestUPOResponse*>(result.get());
    if (!response) fuzz::BrokenPromise("the answer reader makes an object of the result class");
    // The volatile keeps the two size reads from being optimised away, so both members of the
    // object are really touched.
    volatile std::size_t touched = response->upo().size() + response->statusOpis().size();
    static_cast<void>(touched);
  } catch (const base::Exception&) {
    // Refused: the expected outcome for most hostile answers.
  }
  return 0;
}
