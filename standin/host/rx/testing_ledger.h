// Test interface of the host stand-in's object ledger and of the faults of
// clone and copyFrom. Deliverables never include this header.
#pragma once

#include <string>
#include <thread>

#include "host/errorstatus.h"

class OvRxObject;

namespace standin::host::test {

// While the ledger runs, every OvRxObject constructed or destroyed is recorded.
void startLedger();
// Stops recording and forgets everything recorded.
void stopLedger();

// The ledger's view of one object: live, how often it was destroyed and on
// which thread the last time.
struct LedgerRecord {
  bool live = false;
  int deletions = 0;
  std::thread::id deletingThread;
};
LedgerRecord ledgerRecord(const void* object);
// Live objects whose run-time class is named className (its isA, so not its parents').
int ledgerLiveOfClass(const std::u16string& className);

// The next clone() of any OvRxObject answers null; the next copyFrom answers status.
void failNextClone();
void failNextCopyFrom(Vorn::ErrorStatus status);

}  // namespace standin::host::test

namespace standin::host::detail {
// Consumed by clone and copyFrom: true (and the status) when a fault was set.
bool takeCloneFault();
bool takeCopyFromFault(Vorn::ErrorStatus& status);
void resetObjectFaults();
}  // namespace standin::host::detail
