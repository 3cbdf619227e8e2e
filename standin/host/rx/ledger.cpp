// The object ledger: which OvRxObjects live, and where they were destroyed.
// Off by default, so that ordinary runs pay one atomic load per object.
#include <atomic>
#include <mutex>
#include <unordered_map>

#include "host/rxclass.h"
#include "host/rxobject.h"
#include "standin/host/rx/testing_ledger.h"

namespace {

// Checked without the lock on each construction and destruction, so a stopped ledger costs neither
// a lock nor a lookup.
std::atomic<bool> gRunning{false};
std::mutex gMutex;

// The table is never freed, so objects destroyed while the process ends can still be looked up.
std::unordered_map<const void*, standin::host::test::LedgerRecord>& records() {
  static auto* table = new std::unordered_map<const void*, standin::host::test::LedgerRecord>();
  return *table;
}

// Each fault is a one-shot flag: a test arms it, and the take function reads and clears it in one
// exchange, so exactly one call meets it.
std::atomic<bool> gFailClone{false};
std::atomic<bool> gFailCopyFrom{false};
std::atomic<int32_t> gCopyFromStatus{Vorn::eOK};

}  // namespace

namespace standin::host::detail {

void ledgerConstructed(const void* object) {
  if (!gRunning.load(std::memory_order_relaxed)) return;
  std::lock_guard<std::mutex> lock(gMutex);
  // An address used again keeps its record: after make, delete and make at the same place, the
  // object is live with deletions still at 1.
  test::LedgerRecord& r = records()[object];
  r.live = true;
}

void ledgerDestroyed(const void* object) {
  if (!gRunning.load(std::memory_order_relaxed)) return;
  std::lock_guard<std::mutex> lock(gMutex);
  auto found = records().find(object);
  if (found == records().end()) return;  // made before the ledger started
  found->second.live = false;
  ++found->second.deletions;
  found->second.deletingThread = std::this_thread::get_id();
}

bool takeCloneFault() { return gFailClone.exchange(false); }

bool takeCopyFromFault(Vorn::ErrorStatus& status) {
  // When no fault is armed, status is left as the caller set it.
  if (!gFailCopyFrom.exchange(false)) return false;
  status = static_cast<Vorn::ErrorStatus>(gCopyFromStatus.load());
  return true;
}

void resetObjectFaults() {
  gFailClone = false;
  gFailCopyFrom = false;
}

}  // namespace standin::host::detail

namespace standin::host::test {

void startLedger() {
  std::lock_guard<std::mutex> lock(gMutex);
  // Emptied before recording starts, so records of an earlier run cannot mix with new ones.
  records().clear();
  gRunning = true;
}

void stopLedger() {
  std::lock_guard<std::mutex> lock(gMutex);
  gRunning = false;
  records().clear();
}

LedgerRecord ledgerRecord(const void* object) {
  std::lock_guard<std::mutex> lock(gMutex);
  auto found = records().find(object);
  // An address the ledger does not know gives a default record, not an error.
  return found != records().end() ? found->second : LedgerRecord{};
}

int ledgerLiveOfClass(const std::u16string& className) {
  std::lock_guard<std::mutex> lock(gMutex);
  int count = 0;
  for (const auto& [object, record] : records()) {
    // This must come before the cast: the address of a destroyed object may serve only as a key.
    // The cast also requires that the recorded addresses are those of the OvRxObject itself.
    if (!record.live) continue;
    const OvRxClass* aClass = static_cast<const OvRxObject*>(object)->isA();
    if (aClass != nullptr && className == aClass->name()) ++count;
  }
  return count;
}

void failNextClone() { gFailClone = true; }

void failNextCopyFrom(Vorn::ErrorStatus status) {
  // The status is stored before the flag, so whoever takes the fault finds the status that belongs
  // to it.
  gCopyFromStatus = status;
  gFailCopyFrom = true;
}

}  // namespace standin::host::test
