/*
 * Reaches the signature check through functions looked up in a module loaded at construction. The
 * constructor opens one checker on the CA file and keeps it for the object's life; Check runs it
 * on a file's bytes and copies the plain struct it fills into an app::SignatureVerdict.
 */
#include "cli/signature_checker.h"

#include <array>
#include <optional>
#include <string>

#include "foundation/exception.h"

namespace cli {
namespace {

namespace abi = app::verify_module;

constexpr std::string_view kWhat = "the signature checker";

// The flag decides, not the text: an empty text whose flag is set stays a present, empty string.
std::optional<std::string> GivenText(int given, const char* text) {
  return given != 0 ? std::optional<std::string>(text) : std::nullopt;
}

}  // namespace

VerifyModule::VerifyModule(const std::string& signerCaFile)
    : module_(kWhat, abi::kPathFromProgramFolder),
      check_(module_.Find<abi::CheckEntry>(abi::kCheckEntryName)),
      checker_(nullptr, module_.Find<abi::CloseEntry>(abi::kCloseEntryName)) {
  const auto open = module_.Find<abi::OpenEntry>(abi::kOpenEntryName);
  std::array<char, abi::kTextCapacity> reason{};
  // checker_ already has the close entry as its deleter, which unique_ptr does not call on null,
  // so a failed open closes nothing.
  checker_.reset(open(signerCaFile.c_str(), reason.data(), reason.size()));
  if (!checker_) throw base::Exception(reason.data());
}

app::SignatureVerdict VerifyModule::Check(std::string_view upoBytes) const {
  abi::Verdict made{};
  // Nonzero means that the check could not run; a bad signature comes back as a verdict instead.
  if (check_(checker_.get(), upoBytes.data(), upoBytes.size(), &made) != 0) throw base::Exception(made.error);
  app::SignatureVerdict verdict;
  verdict.valid = made.valid != 0;
  verdict.trusted = made.trusted != 0;
  verdict.signer = GivenText(made.hasSigner, made.signer);
  verdict.error = GivenText(made.hasError, made.error);
  verdict.referenceNumber = GivenText(made.hasReferenceNumber, made.referenceNumber);
  return verdict;
}

}  // namespace cli
