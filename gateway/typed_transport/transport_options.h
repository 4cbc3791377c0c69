#pragma once

#include <chrono>
#include <cstddef>
#include <string>

#include "gateway/base/stop_request.h"
#include "gateway/typed_transport/transport_settings.h"

namespace gate {

// How the typed road's HTTP client is set up. The defaults are those of the system's client.
struct TransportOptions {
  // PEM file of trusted roots in place of the system's store (empty: the system's store).
  std::string caFile;
  // Limit on connecting (TCP and TLS together).
  std::chrono::milliseconds connectTimeout{60000};
  // Limit on silence while the answer is awaited or read.
  std::chrono::milliseconds receiveTimeout{60000};
  long maxRedirects = 10;
  // Largest answer body accepted.
  std::size_t maxAnswerBody = kMaxAnswerBodyBytes;
  // Limit on one request as a whole, redirects included (0: none).
  std::chrono::milliseconds requestDeadline = kMaxRequestDuration;
  // Ends a call under way with EAbort (none: only the limits above end it).
  StopRequest stopRequest;
};

}  // namespace gate
