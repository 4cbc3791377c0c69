#pragma once
// The gateway's service contract in one include: the port type, its messages and enumerations,
// and its registration.

#include "gateway/contract/gate_enums.h"
#include "gateway/contract/gate_service_port_type.h"
#include "gateway/contract/gate_service_registration.h"
