// Loading the host database's resource library and reading its texts.
#include "solidbridge/modlintf_resources.h"

#include <string>

#include "host/appservices.h"
#include "solidbridge/modlintf_session.h"
#include "solidbridge/modlmessages.h"
#include "solidbridge/modlreport.h"
#include "win/libloader.h"

namespace {

constexpr WCHAR kLibrary[] = u"ovdb19res.dll";
constexpr WCHAR kFallbackFolder[] = u"en-US\\";
constexpr WCHAR kMissingLibrary[] = u"Unable to load OvDb resource file.";

bool isRooted(const std::u16string& path) {
  return (path.size() >= 2 && path[1] == u':') || (!path.empty() && (path[0] == u'\\' || path[0] == u'/'));
}

// The folder of this library, ending in a separator; empty when unknown.
std::u16string ownFolder() {
  HMODULE self = nullptr;
  if (!GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                          reinterpret_cast<LPCWSTR>(&ownFolder), &self))
    return {};
  WCHAR name[1024] = {};
  DWORD n = GetModuleFileNameW(self, name, 1024);
  if (n == 0 || n >= 1024) return {};
  std::u16string path(name, n);
  size_t cut = path.find_last_of(u"\\/");
  return cut == std::u16string::npos ? std::u16string() : path.substr(0, cut + 1);
}

// Maps the library as data, so that none of its code runs; a relative name is
// taken in this library's folder, never the current folder or a search path.
HMODULE loadAsData(const std::u16string& name) {
  std::u16string path = name;
  if (!isRooted(path)) {
    std::u16string folder = ownFolder();
    if (folder.empty()) return nullptr;
    path = folder + path;
  }
  return LoadLibraryExW(path.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
}

bool hasText(HMODULE library, unsigned id) {
  LPWSTR text = nullptr;
  return LoadStringW(library, id, reinterpret_cast<LPWSTR>(&text), 0) > 0;
}

}  // namespace

namespace modlintf {

void loadResourceLibrary() {
  Session& s = session();
  if (s.resources) {
    FreeLibrary(s.resources);
    s.resources = nullptr;
  }
  const WCHAR* folder = ovdbGetResourceFolder();
  HMODULE library = loadAsData(std::u16string(folder ? folder : u"") + kLibrary);
  if (library && !hasText(library, modlmsg::kResourceProbe)) {
    FreeLibrary(library);
    library = nullptr;
  }
  if (!library) library = loadAsData(std::u16string(kFallbackFolder) + kLibrary);
  s.resources = library;
  if (!library) {
    if (OvDbHostApplicationServices* services = ovdbHostApplicationServices())
      services->fatalError(u"%s", kMissingLibrary);
  }
}

}  // namespace modlintf

std::u16string modelerMessageText(unsigned id) {
  HMODULE library = modlintf::session().resources;
  if (!library) return {};
  LPWSTR text = nullptr;
  int n = LoadStringW(library, id, reinterpret_cast<LPWSTR>(&text), 0);
  return n > 0 && text ? std::u16string(text, static_cast<size_t>(n)) : std::u16string();
}
