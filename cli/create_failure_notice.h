#pragma once
// upo-fetch's word for a typed proxy that cannot be made. The gateway client's own notice
// ("eGATE - Create\r" and the message) is meant for a message box; on a terminal its carriage
// return would let the message overwrite the words before it.

#include <string>
#include <string_view>

namespace cli {

// "upo-fetch: REFID: " and the notice on one line: each run of line breaks inside it becomes one
// space, and a final one is dropped. No line break at the end.
std::string CreateFailureLine(std::string_view refId, std::string_view notice);

}  // namespace cli
