#pragma once
// Moved to the shared test support; kept until every include names the new place.

#include "tests/support/local_gateway_settings.h"
