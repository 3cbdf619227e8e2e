// Injected allocation failures of the COM stand-in (task memory, BSTRs,
// SAFEARRAYs, global memory blocks), set through the test interface.
#pragma once

namespace standin::com {

// True when an injected failure is due; it is used up.
bool allocationFails();

}  // namespace standin::com
