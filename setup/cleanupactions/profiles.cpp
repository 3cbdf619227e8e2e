// The per-user removals repeated under every profile loaded below HKEY_USERS.
#include "setup/cleanupactions/msilog.h"
#include "setup/cleanupactions/regtree.h"
#include "win/errors.h"

namespace cleanupactions {
namespace {

// Profile names are read into buffers of this many characters.
constexpr DWORD kProfileNameChars = 1024;

// The profile's name, one backslash (the path may bring its own) and the path.
std::u16string profilePath(const WCHAR* profile, const std::u16string& path) {
  std::u16string joined = profile;
  if (path.empty() || path.front() != u'\\') joined += u'\\';
  return joined + path;
}

template <typename Remove>
void forEachProfile(MSIHANDLE install, const std::u16string& path, Remove remove) {
  HKEY users = nullptr;
  if (RegOpenKeyExW(HKEY_USERS, u"", 0, KEY_READ, &users) != ERROR_SUCCESS) {
    WriteMsiLog(install, u"Fail to open HKEY_USERS");
    return;
  }
  DWORD count = 0;
  if (RegQueryInfoKeyW(users, nullptr, nullptr, nullptr, &count, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                       nullptr) == ERROR_SUCCESS &&
      count > 0) {
    WriteMsiLogFormat(install, kLogLineChars, u"Number of subkeys: %lu.", static_cast<ULONG>(count));
    for (DWORD index = 0; index < count; ++index) {
      WCHAR name[kProfileNameChars];
      DWORD length = kProfileNameChars;
      if (RegEnumKeyExW(users, index, name, &length, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS) continue;
      remove(users, profilePath(name, path));
    }
  }
  RegCloseKey(users);
}

}  // namespace

void RemoveKeyInProfiles(MSIHANDLE install, const std::u16string& path) {
  forEachProfile(install, path,
                 [install](HKEY users, const std::u16string& profile) { RemoveKey(install, users, profile); });
}

void RemoveKeyIfEmptyInProfiles(MSIHANDLE install, const std::u16string& path) {
  forEachProfile(install, path,
                 [install](HKEY users, const std::u16string& profile) { RemoveKeyIfEmpty(install, users, profile); });
}

}  // namespace cleanupactions
