#pragma once
// What one request produced, as the archive records it. The caller fills it from whatever its
// request gives back; the archive keeps no reference to it after recording.

#include <chrono>
#include <optional>
#include <string>
#include <string_view>

namespace archive {

// A received UPO's signature, when it was checked.
struct SignatureRecord {
  bool valid = false;
  std::optional<std::string> signer;
  std::optional<std::string> error;
  bool trustChecked = false;  // the signer had to lead to a given root (--signer-ca)
};

struct AskRecord {
  std::string refId;
  std::string road;      // "rio" or "soap"
  std::string gateway;   // "mf", "test", or the endpoint URL asked instead
  std::string language;  // "pl", "en" or "de"
  std::chrono::system_clock::time_point askedAt;
  std::string status;      // the gateway's status, "" when none came
  std::string statusOpis;  // and its description
  // The bytes "Save UPO" writes, when a UPO came; they must outlive the call that records them.
  std::optional<std::string_view> upoFileBytes;
  std::optional<std::string> failure;  // what went wrong, as the user was told
  bool worthAskingAgain = false;       // a failure that asking again may cure
  std::optional<std::chrono::seconds> retryAfter;
  std::optional<SignatureRecord> signature;
};

}  // namespace archive
