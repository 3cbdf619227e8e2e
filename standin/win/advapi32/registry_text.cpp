// The test interface's text values, written through the registry API.
#include <string>

#include "standin/win/testing_system.h"
#include "win/errors.h"
#include "win/registry.h"

namespace standin::win::test {

DWORD setRegistryText(HKEY root, std::u16string_view key, const WCHAR* name, std::u16string_view value) {
  HKEY handle = nullptr;
  // The API takes a terminated string, which a view need not be, so key and value are both copied
  // first.
  const std::u16string path(key);
  const std::u16string text(value);
  LSTATUS status = RegCreateKeyExW(root, path.c_str(), 0, nullptr, 0, KEY_WRITE, nullptr, &handle, nullptr);
  if (status != ERROR_SUCCESS) return static_cast<DWORD>(status);
  // The size is in bytes and counts the terminator: "abc" is stored as (3 + 1) * 2 = 8 bytes. A
  // failure here still reaches the close below and is then returned.
  status = RegSetValueExW(handle, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(text.c_str()),
                          static_cast<DWORD>((text.size() + 1) * sizeof(WCHAR)));
  RegCloseKey(handle);
  return static_cast<DWORD>(status);
}

}  // namespace standin::win::test
