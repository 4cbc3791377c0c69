#include "archive/core/status_words.h"

#include <algorithm>
#include <array>

namespace archive {
namespace {

constexpr std::array<std::string_view, 3> kWords = {"received", "pending", "failed"};
// 102: the document is waiting to be processed; 301-303: it is being processed or its signature
// verified.
constexpr std::array<std::string_view, 4> kNotFinalYet = {"102", "301", "302", "303"};

}  // namespace

std::string_view StatusWord(FilingStatus status) { return kWords[static_cast<std::size_t>(status)]; }

std::optional<FilingStatus> StatusFromWord(std::string_view word) {
  const auto* found = std::ranges::find(kWords, word);
  if (found == kWords.end()) return std::nullopt;
  return static_cast<FilingStatus>(found - kWords.begin());
}

FilingStatus StatusAfterAsk(bool upoHeld, std::string_view gatewayStatus, bool worthAskingAgain) {
  if (upoHeld) return FilingStatus::Received;
  if (worthAskingAgain || std::ranges::find(kNotFinalYet, gatewayStatus) != kNotFinalYet.end()) {
    return FilingStatus::Pending;
  }
  return FilingStatus::Failed;
}

}  // namespace archive
