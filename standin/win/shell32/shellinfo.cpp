// SHGetFileInfoW's type names, from the classes registered in
// HKEY_CLASSES_ROOT.
#include <algorithm>
#include <string>

#include "standin/common/text.h"
#include "win/fileapi.h"
#include "win/registry.h"
#include "win/shellapi.h"

namespace {

// The default value of a key below HKEY_CLASSES_ROOT; empty when none.
std::u16string classesDefault(const std::u16string& key) {
  HKEY handle = nullptr;
  if (RegOpenKeyExW(HKEY_CLASSES_ROOT, key.c_str(), 0, KEY_READ, &handle) != ERROR_SUCCESS) return {};
  WCHAR value[256] = {};
  DWORD type = 0;
  // One unit is held back, so the zeroed array stays terminated whatever the query writes. Text
  // over 255 units fails the query and counts as no value.
  DWORD bytes = sizeof value - sizeof(WCHAR);
  const LSTATUS status = RegQueryValueExW(handle, nullptr, nullptr, &type, reinterpret_cast<LPBYTE>(value), &bytes);
  RegCloseKey(handle);
  if (status != ERROR_SUCCESS || (type != REG_SZ && type != REG_EXPAND_SZ)) return {};
  // Going through c_str() cuts the text at its first zero, which drops a terminator counted in
  // bytes.
  return std::u16string(value, bytes / sizeof(WCHAR)).c_str();
}

// The extension with its dot, after the last backslash, slash and dot.
std::u16string extensionOf(const std::u16string& path) {
  const size_t slash = path.find_last_of(u"\\/");
  const size_t dot = path.rfind(u'.');
  // A dot before the last separator belongs to a folder: C:\a.b\README has no extension.
  if (dot == std::u16string::npos || (slash != std::u16string::npos && dot < slash)) return {};
  return path.substr(dot);
}

std::u16string typeName(const std::u16string& path, DWORD attributes) {
  if ((attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) return u"File folder";
  const std::u16string extension = extensionOf(path);
  // A lone dot, as in C:\trailing., counts as no extension.
  if (extension.size() <= 1) return u"File";
  const std::u16string registeredClass = classesDefault(extension);
  if (!registeredClass.empty()) {
    std::u16string name = classesDefault(registeredClass);
    if (!name.empty()) return name;
  }
  return standin::upper(std::u16string_view(extension).substr(1)) + u" File";
}

}  // namespace

DWORD_PTR SHGetFileInfoW(LPCWSTR path, DWORD attributes, SHFILEINFOW* info, UINT size, UINT flags) {
  constexpr UINT kKnown = SHGFI_TYPENAME | SHGFI_USEFILEATTRIBUTES;
  if (path == nullptr || info == nullptr || size < sizeof(SHFILEINFOW) || (flags & ~kKnown) != 0) return 0;
  // Without SHGFI_USEFILEATTRIBUTES the caller's attributes are replaced by those of the file,
  // which must then exist.
  if ((flags & SHGFI_USEFILEATTRIBUTES) == 0) {
    attributes = GetFileAttributesW(path);
    if (attributes == INVALID_FILE_ATTRIBUTES) return 0;
  }
  if ((flags & SHGFI_TYPENAME) != 0) {
    const std::u16string name = typeName(path, attributes);
    // A longer name is cut, leaving room for the terminator.
    const size_t length = std::min(name.size(), std::size(info->szTypeName) - 1);
    std::copy_n(name.begin(), length, info->szTypeName);
    info->szTypeName[length] = u'\0';
  }
  return 1;
}
