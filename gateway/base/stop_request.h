#pragma once
// The caller's way to end a transfer under way (Ctrl-C in upo-fetch): asked while the transfer
// waits, at least about once a second; once it says yes, the transfer ends with gate::EAbort.

#include <functional>

namespace gate {

// Empty: the transfer is never stopped from outside.
using StopRequest = std::function<bool()>;

// The request was asked to stop.
inline bool StopRequested(const StopRequest& request) { return request && request(); }

}  // namespace gate
