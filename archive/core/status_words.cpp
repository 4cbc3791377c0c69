/*
 * Converts a filing's state to and from its word, and decides the state an ask leaves behind.
 */
#include "archive/core/status_words.h"

#include <algorithm>
#include <array>

#include "gateway/contract/gate_status.h"

namespace archive {
namespace {

// In the enumerators' order, since both conversions go by position: "pending" is at 1, as is
// Pending.
constexpr std::array<std::string_view, 3> kWords = {"received", "pending", "failed"};

}  // namespace

std::string_view StatusWord(FilingStatus status) { return kWords[static_cast<std::size_t>(status)]; }

std::optional<FilingStatus> StatusFromWord(std::string_view word) {
  const auto* found = std::ranges::find(kWords, word);
  if (found == kWords.end()) return std::nullopt;
  return static_cast<FilingStatus>(found - kWords.begin());
}

FilingStatus StatusAfterAsk(bool upoHeld, std::string_view gatewayStatus, bool worthAskingAgain) {
  // Tested first, so a later failed ask does not demote a filing with a UPO.
  if (upoHeld) return FilingStatus::Received;
  if (worthAskingAgain || gate::gate_status::IsStillProcessing(gatewayStatus)) {
    return FilingStatus::Pending;
  }
  return FilingStatus::Failed;
}

}  // namespace archive
