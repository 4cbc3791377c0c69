/*
 * Compares the status as text with the decimal spellings of four codes, so "301" matches while
 * "0301" and "+301" do not.
 */
#include "gateway/contract/gate_status.h"

#include <algorithm>
#include <array>
#include <string>

namespace gate::gate_status {

bool IsStillProcessing(std::string_view status) {
  static const std::array<std::string, 4> kStillProcessing = {
      std::to_string(kAskAgain), std::to_string(kBeingProcessed), std::to_string(kPreprocessed),
      std::to_string(kSignatureBeingVerified)};
  return std::find(kStillProcessing.begin(), kStillProcessing.end(), status) != kStillProcessing.end();
}

}  // namespace gate::gate_status
