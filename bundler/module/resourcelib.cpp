#include "bundler/module/resourcelib.h"

#include "bundler/operation/resourceoverride.h"
#include "mfc/afxstate.h"
#include "win/libloader.h"

namespace OvDwgDepends {

HINSTANCE bundlerResourceHandle() {
  // Kept for the process once loaded; a failed load is tried again next time.
  static HINSTANCE resources = nullptr;
  if (resources == nullptr) resources = LoadLibraryExW(u"bundlerRes.dll", nullptr, LOAD_LIBRARY_AS_DATAFILE);
  return resources;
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
