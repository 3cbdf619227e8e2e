// The framework's context (resource folder), its recorded usage tracking and
// the setup and UI managers' own members.
#include "setupfw/framework/setupcontext.h"

#include <mutex>
#include <vector>

#include "setupfw/framework/wizhost.h"
#include "standin/setupfw/testing_framework.h"
#include "win/libloader.h"
#include "win/shlwapi.h"

namespace {

// All of it is guarded by frameworkMutex. The defaults are the reset state, since resetFramework
// assigns a fresh object.
struct FrameworkState {
  std::u16string resourceFolder;  // empty: the framework library's folder
  std::u16string sourceFolder;    // empty: the resource folder
  std::vector<standin::setupfw::test::UsetrackCall> calls;
  std::vector<standin::setupfw::test::UsetrackCall> managerCalls;
  int resetSetupModeResult = 0;
};

// Not recursive: code that holds it must not call track, trackManager or resourceFolder, which
// lock it themselves.
std::mutex frameworkMutex;
// Returns the state without locking; callers take frameworkMutex first and hold it while they use
// the reference.
FrameworkState& framework() {
  static auto* s = new FrameworkState;
  return *s;
}

// Finds the module that contains this very function by its address, so the result is right
// whichever library or program the code is linked into. A module at C:\App\fw.dll gives C:\App.
std::u16string libraryFolder() {
  HMODULE self = nullptr;
  // The reference count is left unchanged, so the handle must not be freed.
  GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                     reinterpret_cast<LPCWSTR>(&libraryFolder), &self);
  WCHAR path[MAX_PATH] = {};
  GetModuleFileNameW(self, path, MAX_PATH);
  PathRemoveFileSpecW(path);
  return path;
}

// A null text is stored as an empty string, so the record does not tell the two apart.
void track(const char* name, LPCWSTR text = nullptr, int value = 0, bool flag = false) {
  std::lock_guard g(frameworkMutex);
  framework().calls.push_back({name, text ? text : u"", value, flag, u""});
}

// Kept in a separate list from the usage calls. The second text goes into the last field, and the
// number is always 0.
void trackManager(const char* name, LPCWSTR text = nullptr, bool flag = false, LPCWSTR text2 = nullptr) {
  std::lock_guard g(frameworkMutex);
  framework().managerCalls.push_back({name, text ? text : u"", 0, flag, text2 ? text2 : u""});
}

// The setting is copied under the lock, and the fallback to the library's folder is worked out
// after the lock is released.
std::u16string resourceFolder() {
  std::u16string folder;
  {
    std::lock_guard g(frameworkMutex);
    folder = framework().resourceFolder;
  }
  return folder.empty() ? libraryFolder() : folder;
}

}  // namespace

// Built on the first call; later calls return the same object, which callers must not delete.
CSetupContext* CSetupContext::Instance() {
  static CSetupContext context;
  return &context;
}

std::u16string CSetupContext::GetResDllPath(LPCWSTR fileName) const {
  std::u16string folder = resourceFolder();
  // A null or empty name asks for the folder itself, returned without an added backslash.
  if (!fileName || !*fileName) return folder;
  if (folder.back() != u'\\') folder += u'\\';
  return folder + fileName;
}

void Usetrack::wpPageInit(LPCWSTR pageClassName) { track("wpPageInit", pageClassName); }
void Usetrack::wpPageDestroy(LPCWSTR pageClassName) { track("wpPageDestroy", pageClassName); }
// The only usage call that passes on a number as well as a flag.
void Usetrack::wpButtonClicked(LPCWSTR buttonName, int value, bool flag) {
  track("wpButtonClicked", buttonName, value, flag);
}
void Usetrack::ShutdownML() { track("ShutdownML"); }
void Usetrack::InitML(bool flag) { track("InitML", nullptr, 0, flag); }
void Usetrack::wpDocumentationLinkClicked() { track("wpDocumentationLinkClicked"); }
void Usetrack::wpSupportLinkClicked() { track("wpSupportLinkClicked"); }
void Usetrack::wpRequirementLinkClicked() { track("wpRequirementLinkClicked"); }

// The setup manager's own members: recorded; cancelling is switched.
int CSetupManager::ResetSetupMode() {
  // Must come before the lock below, because trackManager takes the same mutex and releases it on
  // return.
  trackManager("ResetSetupMode");
  std::lock_guard g(frameworkMutex);
  return framework().resetSetupModeResult;
}
// Besides being recorded, the call really changes the manager's flag, so code that reads the flag
// sees the switch.
void CSetupManager::EnableCancelling(bool enable) {
  trackManager("EnableCancelling", nullptr, enable);
  m_cancellingAllowed = enable;
}
void CSetupManager::OnCancel(bool confirmed) { trackManager("OnCancel", nullptr, confirmed); }
void CSetupManager::CancelDeployment() { trackManager("CancelDeployment"); }
void CSetupManager::SetMsiProperty(const WCHAR* name, const WCHAR* value, bool secure) {
  // The name is stored as the first text, the value as the second and `secure` as the flag.
  trackManager("SetMsiProperty", name, secure, value);
}
std::u16string CSetupManager::GetWizstringsPath() { return resourceFolder(); }
// Looks for the source folder first, then the resource folder, then the library's own folder. The
// inner block ends the lock before resourceFolder() takes it again.
std::u16string CSetupManager::GetSourceResPath() {
  {
    std::lock_guard g(frameworkMutex);
    if (!framework().sourceFolder.empty()) return framework().sourceFolder;
  }
  return resourceFolder();
}

bool CUiManager::IsWindowPosSaved() { return m_windowPosSaved; }
void CUiManager::GetWindowPos(RECT& rect) { rect = m_windowPos; }
// Storing a position also marks it as saved. GetWindowPos does not check that mark, so callers ask
// IsWindowPosSaved first.
void CUiManager::SetWindowPos(const RECT& rect) {
  m_windowPos = rect;
  m_windowPosSaved = true;
}

namespace standin::setupfw::test {

// Returns a copy made under the lock, so later calls do not alter the caller's list.
std::vector<UsetrackCall> setupManagerCalls() {
  std::lock_guard g(frameworkMutex);
  return framework().managerCalls;
}

void setResetSetupModeResult(int result) {
  std::lock_guard g(frameworkMutex);
  framework().resetSetupModeResult = result;
}

void setSourceResourceFolder(const std::u16string& folder) {
  // An empty folder restores the fallback to the resource folder.
  std::lock_guard g(frameworkMutex);
  framework().sourceFolder = folder;
}

void setResourceFolder(const std::u16string& folder) {
  std::lock_guard g(frameworkMutex);
  framework().resourceFolder = folder;
}

std::vector<UsetrackCall> usetrackCalls() {
  std::lock_guard g(frameworkMutex);
  return framework().calls;
}

void resetFramework() {
  std::lock_guard g(frameworkMutex);
  // Replaces everything at once: both call lists, both folders and the preset result.
  framework() = FrameworkState{};
}

}  // namespace standin::setupfw::test
