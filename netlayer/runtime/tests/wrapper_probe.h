// The wrapper add-in's bridge: a host line whose copyFrom a managed subclass
// overrides, and what the test host reads of it.
#pragma once

#include <cstdint>

#include "host/dbline.h"

// A new bridge owned by the managed object behind owner.
OvDbLine* wrapperTestNewBridge(void* owner);
// What the host does: calls the line's virtual copyFrom.
Vorn::ErrorStatus wrapperTestHostCopyFrom(OvDbLine* line, const OvRxObject* source);
// The bridge's flag word.
int32_t wrapperTestFlags(OvDbLine* line);

namespace wrappertest {
// Calls of the host's own copyFrom through the bridge's re-entry path.
int baseCalls();
// The crossing status of the bridge's last call of its managed owner.
int32_t lastCrossingStatus();
// Bridges alive.
int liveBridges();
}  // namespace wrappertest
