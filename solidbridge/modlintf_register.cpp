// The session's process-wide state and the host's registrations.
#include <cstddef>

#include "host/appservices.h"
#include "solidbridge/modlintf_session.h"
#include "win/system.h"

namespace {
// Each registration below overwrites its own slot and checks nothing. A null pointer therefore
// clears a callback, and the printing and reporting code tests a slot before calling through it.
modlintf::HostCallbacks gHost;
modlintf::Session gSession;
// Read once, when the library loads.
const bool gPerfLogSolids = _wgetenv(u"OVPERFLOG") != nullptr;
// Follows the same variable, which is tested for presence and not for its value, so setting it to
// 0 still turns both logs on.
const bool gPerfLogShells = gPerfLogSolids;
}  // namespace

namespace modlintf {
HostCallbacks& host() { return gHost; }
Session& session() { return gSession; }
bool perfLogSolids() { return gPerfLogSolids; }
bool perfLogShells() { return gPerfLogShells; }
// Compares thread ids on each call and caches nothing. printError relies on it to drop output from
// other threads.
bool onMainThread() { return GetCurrentThreadId() == ovdbGetMainThreadId(); }
}  // namespace modlintf

Vorn::ErrorStatus modelerRegisterAprintfFunc(ModelerPrintFunc function) {
  gHost.print = function;
  return Vorn::eOK;
}

Vorn::ErrorStatus modelerRegisterErabtFunc(ModelerAbortFunc function) {
  gHost.abort = function;
  return Vorn::eOK;
}

Vorn::ErrorStatus modelerRegisterQusrbrkFunc(ModelerUserBreakFunc function) {
  gHost.userBreak = function;
  return Vorn::eOK;
}

Vorn::ErrorStatus modelerRegisterInventAcisTmpFileNameFunc(ModelerTmpFileNameFunc function) {
  gHost.inventTmpFileName = function;
  return Vorn::eOK;
}

Vorn::ErrorStatus modelerRegisterOvdbAcisSaveEntitiesToDwgFilerFunc(ModelerSaveEntitiesToDwgFilerFunc function) {
  gHost.saveEntitiesToDwgFiler = function;
  return Vorn::eOK;
}

Vorn::ErrorStatus modelerRegisterOvdbAcisRestoreEntitiesFromDwgFilerFunc(
    ModelerRestoreEntitiesFromDwgFilerFunc function) {
  gHost.restoreEntitiesFromDwgFiler = function;
  return Vorn::eOK;
}

// Keeps the two addresses, not the values behind them, so both integers must stay alive for as
// long as they are read through host().
Vorn::ErrorStatus modelerRegisterVornVariables(int* skipDeletion, int* interrupted) {
  gHost.skipDeletion = skipDeletion;
  gHost.interrupted = interrupted;
  return Vorn::eOK;
}

// Replaces the three hooks together, since a block obtained from one allocator has to go back
// through the matching reallocate and free.
void modelerInitMemoryHooks(ModelerAllocFunc allocate, ModelerReallocFunc reallocate, ModelerFreeFunc free) {
  gHost.allocate = allocate;
  gHost.reallocate = reallocate;
  gHost.free = free;
}
