#include "bundler/module/resourcelib.h"

#include <algorithm>
#include <vector>

#include "bundler/module/modulestate.h"
#include "bundler/operation/resourceoverride.h"
#include "host/appservices.h"
#include "mfc/afxstate.h"
#include "win/libloader.h"
#include "win/shlwapi.h"
#include "win/winnls.h"

namespace OvDwgDepends {
namespace {

constexpr WCHAR kResourceFile[] = u"bundlerRes.dll";
constexpr WCHAR kFallbackFolder[] = u"en-us\\";
constexpr DWORD kLongestPath = 32768;

// The folder of the module holding this code, with its separator; empty
// when its file name cannot be had.
std::u16string moduleFolder() {
  std::vector<WCHAR> path(MAX_PATH);
  DWORD length = 0;
  for (;;) {
    length = GetModuleFileNameW(ownModuleHandle(), path.data(), static_cast<DWORD>(path.size()));
    if (length == 0) return {};
    if (length < path.size()) break;
    if (path.size() >= kLongestPath) return {};
    path.resize(path.size() * 2);
  }
  std::u16string folder(path.data(), length);
  const size_t slash = folder.find_last_of(u"\\/");
  return slash == std::u16string::npos ? std::u16string() : folder.substr(0, slash + 1);
}

// "<language>-<country>\" of the locale; empty when either name is unknown.
std::u16string localeFolder(LCID locale) {
  WCHAR language[9] = {}, country[9] = {};
  if (GetLocaleInfoW(locale, LOCALE_SISO639LANGNAME, language, 9) == 0) return {};
  if (GetLocaleInfoW(locale, LOCALE_SISO3166CTRYNAME, country, 9) == 0) return {};
  return std::u16string(language) + u"-" + country + u"\\";
}

}  // namespace

bool loadResourceLibrary(LCID locale) {
  ModuleState& state = moduleState();
  if (state.resources != nullptr) return false;
  // Without the module's own folder there is no full path to load from.
  const std::u16string folder = moduleFolder();
  if (folder.empty()) return false;
  std::vector<std::u16string> subFolders;
  if (locale != 0) subFolders = {localeFolder(locale), kFallbackFolder};
  subFolders.push_back(u"");
  std::vector<std::u16string> tried;
  for (const std::u16string& subFolder : subFolders) {
    const std::u16string path = folder + subFolder + kResourceFile;
    // A name that failed already (file names compare without case) is not asked again.
    if (std::any_of(tried.begin(), tried.end(), [&](const std::u16string& t) { return StrCmpIW(t.c_str(), path.c_str()) == 0; }))
      continue;
    tried.push_back(path);
    state.resources = LoadLibraryExW(path.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
    if (state.resources != nullptr) return true;
  }
  return false;
}

void loadProductResourcesOnce() {
  ModuleState& state = moduleState();
  if (!state.resourcesLoaded && loadResourceLibrary(ovrxProductLCID())) state.resourcesLoaded = true;
}

void freeResourceLibrary() {
  ModuleState& state = moduleState();
  if (state.resources == nullptr) return;
  FreeLibrary(state.resources);
  state.resources = nullptr;
}

HINSTANCE bundlerResourceHandle() {
  ModuleState& state = moduleState();
  if (state.resources == nullptr && state.module == nullptr) loadProductResourcesOnce();
  return state.resources;
}

std::u16string loadBundlerString(unsigned id) {
  if (bundlerResourceHandle() == nullptr) return {};
  // String resources are read through the module's resource handle, switched
  // to bundlerRes for the call.
  CTemporaryResourceOverride resources;
  const WCHAR* text = nullptr;
  const int length = LoadStringW(AfxGetResourceHandle(), id, reinterpret_cast<LPWSTR>(&text), 0);
  if (length <= 0 || text == nullptr) return {};
  return std::u16string(text, static_cast<size_t>(length));
}

}  // namespace OvDwgDepends
