#pragma once
// A filing as `upo-archive list --json` writes it, one object a line.

#include <nlohmann/json.hpp>

#include "archive/core/catalogue.h"

namespace archivecli {

// refId, gateway, status, statusOpis, upoReceived, askedAt (ISO 8601, null when never asked),
// sha256 (null without a UPO), signature (null when never checked) and documents.
nlohmann::ordered_json FilingJson(const archive::FilingSummary& filing);

}  // namespace archivecli
