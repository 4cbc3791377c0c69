#pragma once
// The signature check as a loadable module: where it lies and its C entry points. upo-fetch loads
// it only when a run checks signatures, so that xmlsec and libxslt cost nothing in other runs.

#include <cstddef>

namespace app::verify_module {

// From the folder of the program that loads it; the build tree keeps the installed layout.
inline constexpr char kPathFromProgramFolder[] = "../lib/requestupo/upo-verify.so";
// The version in the names keeps a module of another build from being called with other arguments.
inline constexpr char kOpenEntryName[] = "upo_verify_open_v1";
inline constexpr char kCheckEntryName[] = "upo_verify_check_v2";
inline constexpr char kCloseEntryName[] = "upo_verify_close_v1";

// Room for each text of a verdict; a longer one is cut to fit, at a character's start.
inline constexpr std::size_t kTextCapacity = 1024;

// app::SignatureVerdict in C terms: a flag tells whether each text is given.
struct Verdict {
  int valid;
  int trusted;
  int hasSigner;
  int hasError;
  int hasReferenceNumber;
  char signer[kTextCapacity];
  char error[kTextCapacity];
  char referenceNumber[kTextCapacity];
};

// Made once for a run's --signer-ca and used for every UPO of it.
struct Checker;

// `signerCaFile` empty: any signer is taken as it comes. Returns null when the file holds no
// readable certificate; the reason, cut to fit, as a zero-terminated text in `error` (of
// `errorSize` bytes, at least 1).
using OpenEntry = Checker* (*)(const char* signerCaFile, char* error, std::size_t errorSize);
// Returns 0 with the verdict on the UPO file's bytes in `verdict`; otherwise the check could not
// run at all (the XML security library did not start), and `verdict->error` says why.
using CheckEntry = int (*)(const Checker* checker, const char* upoBytes, std::size_t upoSize,
                           Verdict* verdict);
using CloseEntry = void (*)(Checker* checker);

}  // namespace app::verify_module
