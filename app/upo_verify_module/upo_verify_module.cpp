// The module's exported functions; no exception crosses them.

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>

#include "app/module_abi/cut_text.h"
#include "app/module_abi/guarded_entry.h"
#include "app/upo_signature/upo_signature.h"
#include "app/upo_verify_module/verify_module_abi.h"

// The loader sees this type only as an incomplete one and carries a pointer to it from open to
// close.
struct app::verify_module::Checker {
  explicit Checker(const std::string& signerCaFile) : check(signerCaFile) {}
  app::UpoSignatureCheck check;
};

namespace {

using app::verify_module::Checker;
using app::verify_module::kTextCapacity;
using app::verify_module::Verdict;

void CopyText(const std::optional<std::string>& text, int& given, char (&buffer)[kTextCapacity]) {
  // The flag tells an empty text from one that was not given, as the buffer is filled in both
  // cases.
  given = text.has_value() ? 1 : 0;
  app::module_abi::CopyCutToFit(text ? std::string_view(*text) : std::string_view(), buffer, kTextCapacity);
}

}  // namespace

extern "C" __attribute__((visibility("default"))) Checker* upo_verify_open_v1(const char* signerCaFile,
                                                                              char* error,
                                                                              std::size_t errorSize) {
  // Each entry point's type is the one its loader calls through.
  static_assert(std::is_same_v<decltype(&upo_verify_open_v1), app::verify_module::OpenEntry>);
  std::unique_ptr<Checker> checker;
  // The file name becomes a std::string inside the guarded call, so a failure there is caught like
  // one from the constructor. Either leaves `checker` null, which is how the caller learns of it.
  app::module_abi::RunGuarded([&] { checker = std::make_unique<Checker>(signerCaFile); }, error, errorSize);
  // From here the caller owns the checker and must hand it back to upo_verify_close_v1.
  return checker.release();
}

extern "C" __attribute__((visibility("default"))) int upo_verify_check_v2(const Checker* checker,
                                                                          const char* upoBytes,
                                                                          std::size_t upoSize,
                                                                          Verdict* verdict) {
  static_assert(std::is_same_v<decltype(&upo_verify_check_v2), app::verify_module::CheckEntry>);
  *verdict = Verdict{};
  // A UPO found not valid is still a check that ran: its reason goes out with `hasError` set. When
  // Check itself raises, the same buffer takes the message, while the flags keep the zeros set
  // above.
  return app::module_abi::RunGuarded(
      [&] {
        // The view reads the caller's bytes in place, by length, so they need no terminating zero.
        const app::SignatureVerdict made = checker->check.Check(std::string_view(upoBytes, upoSize));
        verdict->valid = made.valid ? 1 : 0;
        verdict->trusted = made.trusted ? 1 : 0;
        CopyText(made.signer, verdict->hasSigner, verdict->signer);
        CopyText(made.error, verdict->hasError, verdict->error);
        CopyText(made.referenceNumber, verdict->hasReferenceNumber, verdict->referenceNumber);
      },
      verdict->error, kTextCapacity);
}

extern "C" __attribute__((visibility("default"))) void upo_verify_close_v1(Checker* checker) {
  static_assert(std::is_same_v<decltype(&upo_verify_close_v1), app::verify_module::CloseEntry>);
  // Deletes the checker on return; a null pointer, as a failed open gives, does nothing.
  const std::unique_ptr<Checker> closed(checker);
}
