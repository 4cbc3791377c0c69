#pragma once
// Makes the gateway contract known to the SOAP runtime.

#include "gateway/contract/invokable_registry.h"
#include "gateway/contract/remotable_class_registry.h"

namespace gate {

// The registration steps into the given registries (once per registry pair).
void RegisterGateService(InvokableRegistry& invokables, RemotableClassRegistry& classes);

// Into the program's registries; runs at most once, later calls return at once. Called at start,
// and by whatever needs the contract before it trusts that start has done it.
void RegisterGateService();

}  // namespace gate
