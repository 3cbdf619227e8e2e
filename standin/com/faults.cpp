// Injected allocation failures.
#include "standin/com/faults.h"

#include <atomic>

#include "standin/com/testing.h"

namespace {
// Failures still to be handed out; atomic because allocations may come from several threads.
std::atomic<int> pendingFailures{0};
}

namespace standin::com {

bool allocationFails() {
  int pending = pendingFailures.load();
  // A failed exchange reloads pending, so each failure goes to one caller and the count never
  // drops below zero.
  while (pending > 0)
    if (pendingFailures.compare_exchange_weak(pending, pending - 1)) return true;
  return false;
}

}  // namespace standin::com

namespace standin::com::test {

// Replaces what is still pending; a negative count clears it.
void failNextAllocations(int count) { pendingFailures = count > 0 ? count : 0; }

}  // namespace standin::com::test
