#pragma once
// A filing's state in three words, as lists, reports and the JSON lines give it.

#include <optional>
#include <string_view>

namespace archive {

enum class FilingStatus { Received, Pending, Failed };

std::string_view StatusWord(FilingStatus status);
std::optional<FilingStatus> StatusFromWord(std::string_view word);

// "received" once any UPO is held; otherwise "pending" when the last ask's answer is not final yet
// (102, or 301 to 303) or its failure may be cured by asking again; otherwise "failed".
FilingStatus StatusAfterAsk(bool upoHeld, std::string_view gatewayStatus, bool worthAskingAgain);

}  // namespace archive
