// The framework's context (resource folder) and its recorded usage tracking.
#include "setupfw/framework/setupcontext.h"

#include <mutex>
#include <vector>

#include "standin/setupfw/testing_framework.h"
#include "win/libloader.h"
#include "win/shlwapi.h"

namespace {

struct FrameworkState {
  std::u16string resourceFolder;  // empty: the framework library's folder
  std::vector<standin::setupfw::test::UsetrackCall> calls;
};

std::mutex frameworkMutex;
FrameworkState& framework() {
  static auto* s = new FrameworkState;
  return *s;
}

std::u16string libraryFolder() {
  HMODULE self = nullptr;
  GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                     reinterpret_cast<LPCWSTR>(&libraryFolder), &self);
  WCHAR path[MAX_PATH] = {};
  GetModuleFileNameW(self, path, MAX_PATH);
  PathRemoveFileSpecW(path);
  return path;
}

void track(const char* name, LPCWSTR text = nullptr, int value = 0, bool flag = false) {
  std::lock_guard g(frameworkMutex);
  framework().calls.push_back({name, text ? text : u"", value, flag});
}

}  // namespace

CSetupContext* CSetupContext::Instance() {
  static CSetupContext context;
  return &context;
}

std::u16string CSetupContext::GetResDllPath(LPCWSTR fileName) const {
  std::u16string folder;
  {
    std::lock_guard g(frameworkMutex);
    folder = framework().resourceFolder;
  }
  if (folder.empty()) folder = libraryFolder();
  if (!fileName || !*fileName) return folder;
  if (folder.back() != u'\\') folder += u'\\';
  return folder + fileName;
}

void Usetrack::wpPageInit(LPCWSTR pageClassName) { track("wpPageInit", pageClassName); }
void Usetrack::wpPageDestroy(LPCWSTR pageClassName) { track("wpPageDestroy", pageClassName); }
void Usetrack::wpButtonClicked(LPCWSTR buttonName, int value, bool flag) {
  track("wpButtonClicked", buttonName, value, flag);
}
void Usetrack::ShutdownML() { track("ShutdownML"); }
void Usetrack::InitML(bool flag) { track("InitML", nullptr, 0, flag); }
void Usetrack::wpDocumentationLinkClicked() { track("wpDocumentationLinkClicked"); }
void Usetrack::wpSupportLinkClicked() { track("wpSupportLinkClicked"); }
void Usetrack::wpRequirementLinkClicked() { track("wpRequirementLinkClicked"); }

namespace standin::setupfw::test {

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
  framework() = FrameworkState{};
}

}  // namespace standin::setupfw::test
