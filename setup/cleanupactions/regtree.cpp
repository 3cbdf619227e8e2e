#include "setup/cleanupactions/regtree.h"

#include "setup/cleanupactions/msilog.h"
#include "win/errors.h"

namespace cleanupactions {
namespace {

// Sub-key names are read into buffers of this many characters.
constexpr DWORD kNameChars = 260;

// Rights to open a key whose sub-keys are removed.
constexpr REGSAM kReadAndDelete = KEY_READ | DELETE;

// Appends a backslash unless the path ends with one; returns the length that
// the sub-key names are put after.
size_t openSeparator(std::u16string& path) {
  if (path.empty() || path.back() != u'\\') path += u'\\';
  return path.size();
}

// The name of the index-th sub-key, or false when it cannot be enumerated.
bool subKeyName(HKEY key, DWORD index, std::u16string& name) {
  WCHAR buffer[kNameChars];
  DWORD length = kNameChars;
  if (RegEnumKeyExW(key, index, buffer, &length, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS) return false;
  name.assign(buffer, length);
  return true;
}

}  // namespace

bool DeleteKeyTree(MSIHANDLE install, HKEY root, std::u16string& path) {
  LSTATUS status = RegDeleteKeyW(root, path.c_str());
  if (status == ERROR_SUCCESS || status == ERROR_FILE_NOT_FOUND) return true;

  HKEY key = nullptr;
  status = RegOpenKeyExW(root, path.c_str(), 0, kReadAndDelete, &key);
  if (status == ERROR_FILE_NOT_FOUND) {
    WriteMsiLog(install, u"Key not found.");
    return true;
  }
  if (status != ERROR_SUCCESS) {
    WriteMsiLog(install, u"Error opening key.");
    return false;
  }

  const size_t base = openSeparator(path);
  std::u16string name;
  std::u16string previous;
  // Index 0 each time: every removed sub-key moves the next one to the front.
  while (subKeyName(key, 0, name)) {
    // A sub-key reported gone that is still listed would be tried for ever.
    if (name == previous) break;
    path.resize(base);
    path += name;
    const bool removed = DeleteKeyTree(install, root, path);
    path.resize(base);
    if (!removed) break;
    previous = name;
  }
  path.resize(base - 1);
  RegCloseKey(key);
  return RegDeleteKeyW(root, path.c_str()) == ERROR_SUCCESS;
}

bool RemoveKey(MSIHANDLE install, HKEY root, const std::u16string& path) {
  std::u16string copy = path;
  if (!DeleteKeyTree(install, root, copy)) return false;
  WriteMsiLogFormat(install, kLogLineChars, u"Successfully Remove Key: %s.", path.c_str());
  return true;
}

bool KeyTreeHoldsNoValues(MSIHANDLE install, HKEY root, std::u16string& path) {
  HKEY key = nullptr;
  if (RegOpenKeyExW(root, path.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS) {
    WriteMsiLogFormat(install, kLogLineChars, u"Fail to open key: %s.", path.c_str());
    return false;
  }
  DWORD subKeys = 0;
  DWORD values = 0;
  if (RegQueryInfoKeyW(key, nullptr, nullptr, nullptr, &subKeys, nullptr, nullptr, &values, nullptr, nullptr, nullptr,
                       nullptr) != ERROR_SUCCESS) {
    WriteMsiLog(install, u"Fail to call RegQueryInfoKey.");
    RegCloseKey(key);
    return false;
  }

  bool empty = values == 0;
  if (empty && subKeys > 0) {
    const size_t base = openSeparator(path);
    std::u16string name;
    for (DWORD index = 0; index < subKeys && empty; ++index) {
      if (!subKeyName(key, index, name)) continue;
      path.resize(base);
      path += name;
      if (!KeyTreeHoldsNoValues(install, root, path)) {
        WriteMsiLogFormat(install, kLogLineChars, u"The key is not empty: %s.", path.c_str());
        empty = false;
      }
    }
    path.resize(base - 1);
  }
  RegCloseKey(key);
  return empty;
}

void RemoveKeyIfEmpty(MSIHANDLE install, HKEY root, const std::u16string& path) {
  std::u16string walk = path;
  if (KeyTreeHoldsNoValues(install, root, walk)) RemoveKey(install, root, path);
}

}  // namespace cleanupactions
