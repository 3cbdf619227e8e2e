/*
 * Answers what the application asks about its host: the current services object, root and resource
 * folders, the main thread, the registry key and user breaks. The answers come from one
 * process-wide record, gState, which gMutex guards. The functions in standin::host::test write
 * that record, the services' members and the free functions read it, and resetApplicationServices
 * puts its defaults back. Folder and key strings are handed out as pointers into the record, so
 * such a pointer lasts until that string is next written or the record is reset.
 */
#include "host/appservices.h"
#include "host/internalservices.h"

#include <unistd.h>

#include <cstdarg>
#include <mutex>

#include "standin/host/db/dbinternal.h"
#include "standin/host/app/drawingstate.h"
#include "standin/host/rx/fatal.h"
#include "standin/host/rx/resets.h"
#include "standin/host/rx/runtime.h"
#include "standin/host/rx/testing.h"
#include "standin/win/kernel32/paths/pathmap.h"

#ifndef HF_BIN_DIR
#error "HF_BIN_DIR names the build's bin folder"
#endif

namespace {

// The host database's registry path below HKEY_LOCAL_MACHINE.
constexpr const char16_t* kDefaultRegistryKey = u"SOFTWARE\\Orvane\\Nucleodb\\R19.1";

struct ServicesState {
  // Counts only while useDefault is false; null then means that the host has no services at all.
  OvDbHostApplicationServices* current = nullptr;
  bool useDefault = true;
  bool breakAnswer = false;
  // Compared with the running total breakQueries, so it is a point in that count, not a number of
  // queries still to come.
  int breakAfterQueries = 0;
  int breakQueries = 0;
  std::u16string localRoot;
  std::u16string roamableRoot;
  std::u16string resourceFolderOverride;
  // Storage for the last answer of ovdbGetResourceFolder, which returns a pointer into it.
  std::u16string resourceFolder;
  DWORD mainThreadOverride = 0;
  // Kept apart from registryKey so that an absent key (null) differs from an empty one.
  bool hasRegistryKey = true;
  std::u16string registryKey = kDefaultRegistryKey;
};

// Not recursive: code that holds it must not call another function here that locks it.
std::mutex gMutex;
ServicesState gState;

// Made on first use and never deleted, so its address stays the same across resets.
OvDbHostApplicationServices* defaultServices() {
  static OvDbHostApplicationServices* const services = new OvDbHostApplicationServices();
  return services;
}

// Leaves result untouched when the folder is empty. The pointer goes into the argument's own
// storage, so pass a member of gState, with the lock held.
Vorn::ErrorStatus rootFolder(const std::u16string& folder, const WCHAR*& result) {
  if (folder.empty()) return Vorn::eNotApplicable;
  result = folder.c_str();
  return Vorn::eOK;
}

std::u16string withTrailingBackslash(std::u16string folder) {
  if (folder.empty() || folder.back() != u'\\') folder += u'\\';
  return folder;
}

}  // namespace

STANDIN_HOST_BUILTIN_MEMBERS(OvDbHostApplicationServices, standin::host::BuiltIn::kHostApplicationServices)

OvDbHostApplicationServices::~OvDbHostApplicationServices() = default;

void OvDbHostApplicationServices::fatalError(const WCHAR* format, ...) {
  va_list args;
  va_start(args, format);
  std::u16string message = standin::host::fatalText(format, args);
  va_end(args);
  standin::host::raiseFatal(std::move(message));
}

bool OvDbHostApplicationServices::userBreak(bool) const {
  std::lock_guard lock(gMutex);
  // The increment comes first, so a query is counted whatever the answer is.
  return ++gState.breakQueries > gState.breakAfterQueries && gState.breakAnswer;
}

Vorn::ErrorStatus OvDbHostApplicationServices::getRoamableRootFolder(const WCHAR*& folder) {
  std::lock_guard lock(gMutex);
  return rootFolder(gState.roamableRoot, folder);
}

Vorn::ErrorStatus OvDbHostApplicationServices::getLocalRootFolder(const WCHAR*& folder) {
  std::lock_guard lock(gMutex);
  return rootFolder(gState.localRoot, folder);
}

OvDbInternalServices* OvDbHostApplicationServices::vornInternalServices() const {
  static OvDbInternalServices services;
  return standin::host::db::internalServicesPresent() ? &services : nullptr;
}

void* OvDbHostApplicationServices::vornInternalGetvar(const WCHAR* name) const {
  // Lives outside gState, so a value written through the returned pointer outlasts a reset.
  static int16_t facetratio = 0;
  if (!name) return nullptr;
  std::u16string n(name);
  for (char16_t& c : n)
    if (c >= u'A' && c <= u'Z') c = static_cast<char16_t>(c - u'A' + u'a');
  if (n == u"facetratio") return &facetratio;
  return standin::host::db::hostShortVariable(name);
}

OvDbHostApplicationServices* ovdbHostApplicationServices() {
  std::lock_guard lock(gMutex);
  return gState.useDefault ? defaultServices() : gState.current;
}

const WCHAR* ovdbGetResourceFolder() {
  // Computed on each call: the drive table that gives the Windows form may change.
  std::u16string folder = withTrailingBackslash(standin::win::toWindowsPath(HF_BIN_DIR));
  // Locked only after the path has been converted, so the conversion runs without gMutex held.
  std::lock_guard lock(gMutex);
  gState.resourceFolder = gState.resourceFolderOverride.empty() ? std::move(folder) : gState.resourceFolderOverride;
  return gState.resourceFolder.c_str();
}

DWORD ovdbGetMainThreadId() {
  std::lock_guard lock(gMutex);
  // The main thread of a Linux process has the process id as its thread id.
  return gState.mainThreadOverride != 0 ? gState.mainThreadOverride : static_cast<DWORD>(getpid());
}

const WCHAR* ovrxNucleodbRegistryKey() {
  std::lock_guard lock(gMutex);
  return gState.hasRegistryKey ? gState.registryKey.c_str() : nullptr;
}

namespace standin::host::test {

void setNucleodbRegistryKey(const char16_t* key) {
  std::lock_guard lock(gMutex);
  gState.hasRegistryKey = key != nullptr;
  gState.registryKey = key ? key : u"";
}

// The pointer is stored without taking ownership: the object must live until another one is set or
// the default returns.
void setHostApplicationServices(OvDbHostApplicationServices* services) {
  std::lock_guard lock(gMutex);
  gState.useDefault = false;
  gState.current = services;
}

void useDefaultHostApplicationServices() {
  std::lock_guard lock(gMutex);
  gState.useDefault = true;
  gState.current = nullptr;
}

void answerUserBreak(bool answer, int afterQueries) {
  std::lock_guard lock(gMutex);
  gState.breakAnswer = answer;
  // Counts from now: after 1 query, an afterQueries of 2 stores 3, so queries 2 and 3 get false
  // and query 4 gets the answer. A negative number counts as zero.
  gState.breakAfterQueries = gState.breakQueries + (afterQueries > 0 ? afterQueries : 0);
}

int userBreakQueryCount() {
  std::lock_guard lock(gMutex);
  return gState.breakQueries;
}

void setRootFolders(const std::u16string& local, const std::u16string& roamable) {
  std::lock_guard lock(gMutex);
  gState.localRoot = local;
  gState.roamableRoot = roamable;
}

void setResourceFolder(const std::u16string& folder) {
  std::lock_guard lock(gMutex);
  // An empty folder stays empty to clear the override; withTrailingBackslash would make it a lone
  // backslash.
  gState.resourceFolderOverride = folder.empty() ? folder : withTrailingBackslash(folder);
}

void setMainThreadId(DWORD threadId) {
  std::lock_guard lock(gMutex);
  gState.mainThreadOverride = threadId;
}

}  // namespace standin::host::test

void standin::host::detail::resetApplicationServices() {
  std::lock_guard lock(gMutex);
  gState = ServicesState();
}
