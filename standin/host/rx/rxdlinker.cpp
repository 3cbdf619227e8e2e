/*
 * Stands in for the dynamic linker by recording the calls modules make, which tests read back
 * through linkerCalls. A mutex guards the shared list for recording, reading and clearing.
 */
#include "host/rxdlinker.h"

#include <mutex>

#include "standin/host/rx/resets.h"
#include "standin/host/rx/runtime.h"
#include "standin/host/rx/testing.h"

namespace {

std::mutex gCallsMutex;
std::vector<standin::host::test::LinkerCall> gCalls;

// A call with a null application id is recorded too, but answers false.
bool record(const char* operation, void* appId) {
  std::lock_guard lock(gCallsMutex);
  gCalls.push_back({operation, appId});
  return appId != nullptr;
}

}  // namespace

STANDIN_HOST_BUILTIN_MEMBERS(OvRxDynamicLinker, standin::host::BuiltIn::kDynamicLinker)

OvRxDynamicLinker::~OvRxDynamicLinker() = default;

bool OvRxDynamicLinker::unlockApplication(void* appId) const { return record("unlockApplication", appId); }

bool OvRxDynamicLinker::registerAppMDIAware(void* appId) const { return record("registerAppMDIAware", appId); }

bool ovrxRegisterAppMDIAware(void* appId) { return ovrxDynamicLinker()->registerAppMDIAware(appId); }

namespace standin::host::test {

std::vector<LinkerCall> linkerCalls() {
  std::lock_guard lock(gCallsMutex);
  // The copy is made while the lock is held, so later calls do not alter the caller's list.
  return gCalls;
}

}  // namespace standin::host::test

void standin::host::detail::resetLinkerCalls() {
  std::lock_guard lock(gCallsMutex);
  gCalls.clear();
}
