// RemoveRegNodes: removes the product's per-user registry keys under the
// current user and under every loaded profile.
#include <string>
#include <string_view>

#include "msi/msiquery.h"
#include "setup/cleanupactions/msilog.h"
#include "setup/cleanupactions/regtree.h"
#include "win/wstring.h"

using namespace cleanupactions;

namespace {

constexpr DWORD kEntryChars = 1024;
constexpr DWORD kNameChars = 255;
constexpr size_t kProductPathChars = 1024;

bool readProperty(MSIHANDLE install, LPCWSTR name, WCHAR* buffer, DWORD size) {
  buffer[0] = 0;
  return MsiGetPropertyW(install, name, buffer, &size) == ERROR_SUCCESS;
}

// The entry names a whole tree that is deleted under every profile, so it must
// name a key at least two levels below a user's root: after an optional
// leading backslash, two or more components and none of them empty. A value
// such as "\" or "Software" would wipe every user's profile or software.
bool isSafeEntryPath(std::u16string_view path) {
  if (!path.empty() && path.front() == u'\\') path.remove_prefix(1);
  if (path.empty()) return false;
  size_t components = 0;
  size_t start = 0;
  while (true) {
    const size_t end = path.find(u'\\', start);
    const size_t stop = end == std::u16string_view::npos ? path.size() : end;
    if (stop == start) return false;
    ++components;
    if (end == std::u16string_view::npos) break;
    start = end + 1;
  }
  return components >= 2;
}

}  // namespace

extern "C" UINT RemoveRegNodes(MSIHANDLE install) {
  WCHAR entry[kEntryChars];
  if (readProperty(install, u"KPPRODUCT_REG_ENTRY", entry, kEntryChars) && entry[0] != 0) {
    if (isSafeEntryPath(entry)) {
      RemoveKey(install, HKEY_CURRENT_USER, entry);
      RemoveKeyInProfiles(install, entry);
    } else {
      WriteMsiLogFormat(install, kLogLineChars, u"Refused to remove key: %s.", entry);
    }
  }

  WCHAR manufacturer[kNameChars];
  WCHAR product[kNameChars];
  if (!readProperty(install, u"Manufacturer", manufacturer, kNameChars) ||
      !readProperty(install, u"KPPRODUCT", product, kNameChars)) {
    return ERROR_SUCCESS;
  }
  WCHAR productPath[kProductPathChars];
  _snwprintf_s(productPath, kProductPathChars, _TRUNCATE, u"SOFTWARE\\%s\\%s", manufacturer, product);
  RemoveKeyIfEmpty(install, HKEY_CURRENT_USER, productPath);
  RemoveKeyIfEmptyInProfiles(install, productPath);
  return ERROR_SUCCESS;
}
