// The shell's special folders: a table of CSIDL values and folders (defaults
// from the user's home folder and the platform's folders, changed by tests),
// and item-id lists that carry a folder's path.
#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>
#include <optional>
#include <string>

#include "standin/common/text.h"
#include "standin/win/kernel32/paths/pathmap.h"
#include "standin/win/testing_network.h"
#include "win/errors.h"
#include "win/fileapi.h"
#include "win/shlobj.h"

namespace {

std::mutex foldersMutex;
// A set value replaces the default; an empty one removes the folder.
std::map<int, std::u16string>& overrides() {
  static std::map<int, std::u16string> table;
  return table;
}

// The query returns the length without the terminator when the text fits and the size needed when
// it does not, so a result of MAX_PATH or more means the buffer holds no usable path.
std::u16string systemFolder(UINT (*query)(LPWSTR, UINT)) {
  WCHAR buffer[MAX_PATH];
  UINT length = query(buffer, MAX_PATH);
  return length > 0 && length < MAX_PATH ? std::u16string(buffer, length) : std::u16string();
}

// A HOME that is unset, empty or not absolute gives /root.
std::u16string profileFolder() {
  const char* home = std::getenv("HOME");
  return standin::win::toWindowsPath(home != nullptr && home[0] == '/' ? home : "/root");
}

std::u16string defaultFolder(int csidl) {
  switch (csidl) {
    case CSIDL_PROFILE:
      return profileFolder();
    case CSIDL_PERSONAL:
      return profileFolder() + u"\\Documents";
    case CSIDL_DESKTOP:
    case CSIDL_DESKTOPDIRECTORY:
      return profileFolder() + u"\\Desktop";
    case CSIDL_APPDATA:
      return profileFolder() + u"\\AppData\\Roaming";
    case CSIDL_LOCAL_APPDATA:
      return profileFolder() + u"\\AppData\\Local";
    case CSIDL_WINDOWS:
      return systemFolder(GetWindowsDirectoryW);
    case CSIDL_SYSTEM:
      return systemFolder(GetSystemDirectoryW);
    default:
      return u"";
  }
}

// Looks for an override first and the default second, with the flag bits removed so that a value
// with CSIDL_FLAG_CREATE finds the same folder. A returned folder is never empty and is shorter
// than MAX_PATH, which SHGetFolderPathW relies on: it copies the text and terminator without a
// length check of its own.
std::optional<std::u16string> folderOf(int csidl) {
  csidl &= ~CSIDL_FLAG_MASK;
  std::u16string folder;
  {
    std::lock_guard lock(foldersMutex);
    auto it = overrides().find(csidl);
    if (it != overrides().end()) {
      if (it->second.empty()) return std::nullopt;
      folder = it->second;
    }
  }
  // Empty here means that no override was found, as an empty override has already returned.
  if (folder.empty()) folder = defaultFolder(csidl);
  if (folder.empty() || folder.size() >= MAX_PATH) return std::nullopt;
  return folder;
}

// Separates a bad argument from an absent folder: 0x7f is refused with E_INVALIDARG, while a value
// in range that has no folder gets E_FAIL.
bool knownValue(int csidl) {
  const int value = csidl & ~CSIDL_FLAG_MASK;
  return value >= 0 && value <= 0x3d;
}

// The item is the path's UTF-16 text with its terminator.
PIDLIST_ABSOLUTE makeList(const std::u16string& path) {
  const size_t textBytes = (path.size() + 1) * sizeof(WCHAR);
  const size_t itemSize = sizeof(USHORT) + textBytes;
  // The zeros from calloc leave an empty USHORT after the item, which ends the list. For D:\Admin
  // the text takes 18 bytes, the item 20 and the block 22.
  auto* bytes = static_cast<unsigned char*>(std::calloc(1, itemSize + sizeof(USHORT)));
  if (bytes == nullptr) return nullptr;
  const auto cb = static_cast<USHORT>(itemSize);
  std::memcpy(bytes, &cb, sizeof cb);
  std::memcpy(bytes + sizeof(USHORT), path.c_str(), textBytes);
  return reinterpret_cast<PIDLIST_ABSOLUTE>(bytes);
}

}  // namespace

HRESULT SHGetSpecialFolderLocation(HWND, int csidl, PIDLIST_ABSOLUTE* ppidl) {
  if (ppidl == nullptr) return E_INVALIDARG;
  *ppidl = nullptr;
  if (!knownValue(csidl)) return E_INVALIDARG;
  std::optional<std::u16string> folder = folderOf(csidl);
  if (!folder) return E_FAIL;
  *ppidl = makeList(*folder);
  return *ppidl != nullptr ? S_OK : E_OUTOFMEMORY;
}

// Reads the first item alone and takes its contents to be path text as makeList writes it.
BOOL SHGetPathFromIDListW(PCIDLIST_ABSOLUTE pidl, LPWSTR pszPath) {
  if (pszPath == nullptr) return FALSE;
  pszPath[0] = 0;
  if (pidl == nullptr) return FALSE;
  USHORT cb = 0;
  std::memcpy(&cb, pidl, sizeof cb);
  const size_t textBytes = cb > sizeof(USHORT) ? cb - sizeof(USHORT) : 0;
  const size_t units = textBytes / sizeof(WCHAR);
  // units counts the terminator, so 2 stands for a path of one character, and MAX_PATH units just
  // fill the buffer.
  if (units < 2 || units > MAX_PATH) return FALSE;
  const auto* text = reinterpret_cast<const unsigned char*>(pidl) + sizeof(USHORT);
  std::memcpy(pszPath, text, units * sizeof(WCHAR));
  // Ends the text even if the item's last unit is not zero.
  pszPath[units - 1] = 0;
  return TRUE;
}

HRESULT SHGetFolderPathW(HWND, int csidl, HANDLE, DWORD dwFlags, LPWSTR pszPath) {
  if (pszPath == nullptr) return E_INVALIDARG;
  pszPath[0] = 0;
  if (!knownValue(csidl) || (dwFlags != SHGFP_TYPE_CURRENT && dwFlags != SHGFP_TYPE_DEFAULT)) return E_INVALIDARG;
  std::optional<std::u16string> folder = folderOf(csidl);
  if (!folder) return E_FAIL;
  std::memcpy(pszPath, folder->c_str(), (folder->size() + 1) * sizeof(WCHAR));
  return S_OK;
}

// Matches the calloc in makeList; null is accepted, as free ignores it.
void ILFree(LPITEMIDLIST pidl) { std::free(pidl); }

namespace standin::win::test {

// Stored without flag bits, which is how folderOf looks it up.
void setSpecialFolder(int csidl, std::u16string_view folder) {
  std::lock_guard lock(foldersMutex);
  overrides()[csidl & ~CSIDL_FLAG_MASK] = std::u16string(folder);
}

void resetSpecialFolders() {
  std::lock_guard lock(foldersMutex);
  overrides().clear();
}

}  // namespace standin::win::test
