#pragma once
// The gateway's own status values in a requestUPO answer (its `status` element), not HTTP codes
// (those are in gateway/base/http_status.h).

#include <string_view>

namespace gate::gate_status {

// The UPO is ready and comes with the answer.
inline constexpr int kUpoReady = 200;
// "Send the UPO request again": the gateway has nothing to say yet.
inline constexpr int kAskAgain = 102;
// "Dokument w trakcie przetwarzania".
inline constexpr int kBeingProcessed = 301;
// "Dokument wstępnie przetworzony".
inline constexpr int kPreprocessed = 302;
// "Dokument w trakcie weryfikacji podpisu".
inline constexpr int kSignatureBeingVerified = 303;

// The status as the answer gives it in text: 102, 301, 302 or 303, the answer is not final yet.
// Every other text, a number's other spellings included, is.
constexpr bool IsStillProcessing(std::string_view status) {
  if (status.size() != 3) return false;
  int value = 0;
  for (const char digit : status) {
    if (digit < '0' || digit > '9') return false;
    value = value * 10 + (digit - '0');
  }
  return value == kAskAgain || value == kBeingProcessed || value == kPreprocessed ||
         value == kSignatureBeingVerified;
}

}  // namespace gate::gate_status
