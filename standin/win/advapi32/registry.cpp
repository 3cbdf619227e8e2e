// The registry API over the in-memory tree. Access rights are those the
// handle was opened with: reading values needs KEY_QUERY_VALUE, enumerating
// subkeys KEY_ENUMERATE_SUB_KEYS, writing values KEY_SET_VALUE and creating
// a subkey KEY_CREATE_SUB_KEY. Keys carry no class string.
#include "win/registry.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

#include "standin/win/advapi32/registry_state.h"
#include "win/errors.h"

using standin::win::reg::Handle;
using standin::win::reg::Key;
using standin::win::reg::Session;
using standin::win::reg::Value;

namespace {

std::u16string_view view(LPCWSTR s) { return s ? std::u16string_view(s) : std::u16string_view(); }

bool allowed(const Handle& h, REGSAM rights) { return (h.access & rights) == rights; }

DWORD walk(std::shared_ptr<Key> key, std::u16string_view path, std::shared_ptr<Key>& out) {
  std::vector<std::u16string_view> parts;
  if (const DWORD error = standin::win::reg::splitPath(path, parts)) return error;
  for (std::u16string_view part : parts) {
    key = key->find(part);
    if (!key) return ERROR_FILE_NOT_FOUND;
  }
  out = std::move(key);
  return ERROR_SUCCESS;
}

void copyName(std::u16string_view name, LPWSTR buffer) {
  name.copy(buffer, name.size());
  buffer[name.size()] = 0;
}

// Removes every subkey below key, depth first; stops at a key that cannot be
// deleted, as RegDeleteTreeW does.
DWORD deleteSubkeys(Key& key) {
  while (!key.subkeys.empty()) {
    const std::shared_ptr<Key> sub = key.subkeys.front();
    if (const DWORD error = deleteSubkeys(*sub)) return error;
    if (sub->permanent) return ERROR_ACCESS_DENIED;
    key.remove(sub.get());
  }
  return ERROR_SUCCESS;
}

}  // namespace

LSTATUS RegOpenKeyExW(HKEY hKey, LPCWSTR lpSubKey, DWORD, REGSAM samDesired, PHKEY phkResult) {
  if (!phkResult) return ERROR_INVALID_PARAMETER;
  *phkResult = nullptr;
  Session session;
  Handle base;
  if (const DWORD error = session.resolve(hKey, base)) return error;
  std::shared_ptr<Key> key;
  if (const DWORD error = walk(base.key, view(lpSubKey), key)) return error;
  if (const DWORD error = session.mayOpen(key, samDesired)) return error;
  *phkResult = session.open(key, samDesired);
  return ERROR_SUCCESS;
}

// Missing keys along the path are created. Keys cannot be created directly
// below HKEY_LOCAL_MACHINE or HKEY_USERS, whose subkeys are hives, nor more
// than kMaxDepth levels deep (ERROR_INVALID_PARAMETER). Volatile keys are
// kept in the registry file like the others.
LSTATUS RegCreateKeyExW(HKEY hKey, LPCWSTR lpSubKey, DWORD, LPWSTR, DWORD, REGSAM samDesired,
                        const SECURITY_ATTRIBUTES*, PHKEY phkResult, LPDWORD lpdwDisposition) {
  if (!phkResult) return ERROR_BADKEY;
  *phkResult = nullptr;
  Session session;
  Handle base;
  if (const DWORD error = session.resolve(hKey, base)) return error;
  std::vector<std::u16string_view> parts;
  if (const DWORD error = standin::win::reg::splitPath(view(lpSubKey), parts)) return error;

  std::shared_ptr<Key> key = base.key;
  size_t existing = 0;
  for (; existing < parts.size(); ++existing) {
    std::shared_ptr<Key> next = key->find(parts[existing]);
    if (!next) break;
    key = std::move(next);
  }
  const bool create = existing < parts.size();
  if (!create) {
    if (const DWORD error = session.mayOpen(key, samDesired)) return error;
  }
  if (create) {
    if (!allowed(base, KEY_CREATE_SUB_KEY) || !key->parent) return ERROR_ACCESS_DENIED;
    if (key->depth + static_cast<int>(parts.size() - existing) > standin::win::reg::kMaxDepth) {
      return ERROR_INVALID_PARAMETER;
    }
    for (size_t i = existing; i < parts.size(); ++i) key = key->add(parts[i]);
  }
  if (create) {
    if (const DWORD error = session.changed()) return error;
  }
  *phkResult = session.open(key, samDesired);
  if (lpdwDisposition) *lpdwDisposition = create ? REG_CREATED_NEW_KEY : REG_OPENED_EXISTING_KEY;
  return ERROR_SUCCESS;
}

LSTATUS RegCloseKey(HKEY hKey) {
  Session session;
  return session.close(hKey) ? ERROR_SUCCESS : ERROR_INVALID_HANDLE;
}

// NULL data asks for the size; a buffer that is too small gives
// ERROR_MORE_DATA with the size needed and is left as it was. Strings come
// back as stored, with the terminator only if it was stored.
LSTATUS RegQueryValueExW(HKEY hKey, LPCWSTR lpValueName, LPDWORD lpReserved, LPDWORD lpType, LPBYTE lpData,
                         LPDWORD lpcbData) {
  if (lpReserved || (lpData && !lpcbData)) return ERROR_INVALID_PARAMETER;
  Session session;
  Handle h;
  if (const DWORD error = session.resolve(hKey, h)) return error;
  if (!allowed(h, KEY_QUERY_VALUE)) return ERROR_ACCESS_DENIED;
  const Value* v = h.key->findValue(view(lpValueName));
  if (!v) return ERROR_FILE_NOT_FOUND;
  const auto size = static_cast<DWORD>(v->data.size());
  if (lpType) *lpType = v->type;
  if (lpData && *lpcbData < size) {
    *lpcbData = size;
    return ERROR_MORE_DATA;
  }
  if (lpData && size) std::memcpy(lpData, v->data.data(), size);
  if (lpcbData) *lpcbData = size;
  return ERROR_SUCCESS;
}

// The data is stored byte for byte, whatever the type says; REG_SZ data
// should include its terminator, as callers pass it.
LSTATUS RegSetValueExW(HKEY hKey, LPCWSTR lpValueName, DWORD Reserved, DWORD dwType, const BYTE* lpData, DWORD cbData) {
  if (Reserved || (!lpData && cbData)) return ERROR_INVALID_PARAMETER;
  Session session;
  Handle h;
  if (const DWORD error = session.resolve(hKey, h)) return error;
  if (!allowed(h, KEY_SET_VALUE)) return ERROR_ACCESS_DENIED;
  h.key->setValue(view(lpValueName), dwType, std::vector<BYTE>(lpData, lpData + cbData));
  return session.changed();
}

LSTATUS RegDeleteValueW(HKEY hKey, LPCWSTR lpValueName) {
  Session session;
  Handle h;
  if (const DWORD error = session.resolve(hKey, h)) return error;
  if (!allowed(h, KEY_SET_VALUE)) return ERROR_ACCESS_DENIED;
  if (!h.key->removeValue(view(lpValueName))) return ERROR_FILE_NOT_FOUND;
  return session.changed();
}

// Deletes one key with no subkeys (an empty path: hKey's own key). The key
// is opened for deletion as Windows does, so hKey needs no rights of its own.
LSTATUS RegDeleteKeyW(HKEY hKey, LPCWSTR lpSubKey) {
  if (!lpSubKey) return ERROR_INVALID_PARAMETER;
  Session session;
  Handle base;
  if (const DWORD error = session.resolve(hKey, base)) return error;
  std::shared_ptr<Key> key;
  if (const DWORD error = walk(base.key, lpSubKey, key)) return error;
  if (key->permanent || !key->subkeys.empty()) return ERROR_ACCESS_DENIED;
  key->parent->remove(key.get());
  return session.changed();
}

// With a subkey path, deletes that key and everything below it. With NULL,
// deletes hKey's subkeys and values and keeps the key, which then needs
// the rights to enumerate and, when it has values, to delete them.
LSTATUS RegDeleteTreeW(HKEY hKey, LPCWSTR lpSubKey) {
  Session session;
  Handle base;
  if (const DWORD error = session.resolve(hKey, base)) return error;
  std::shared_ptr<Key> key = base.key;
  if (lpSubKey) {
    if (const DWORD error = walk(base.key, lpSubKey, key)) return error;
  } else if (!allowed(base, KEY_QUERY_VALUE | KEY_ENUMERATE_SUB_KEYS) ||
             (!key->values.empty() && !allowed(base, KEY_SET_VALUE))) {
    return ERROR_ACCESS_DENIED;
  }
  DWORD error = deleteSubkeys(*key);
  if (!error && lpSubKey) {
    if (key->permanent) {
      error = ERROR_ACCESS_DENIED;
    } else {
      key->parent->remove(key.get());
    }
  } else if (!error) {
    key->values.clear();
    key->touch();
  }
  const DWORD written = session.changed();
  return error != ERROR_SUCCESS ? error : written;
}

// The name buffer's size counts the terminator; a name that does not fit
// gives ERROR_MORE_DATA and leaves the buffer and its size unchanged.
LSTATUS RegEnumKeyExW(HKEY hKey, DWORD dwIndex, LPWSTR lpName, LPDWORD lpcchName, LPDWORD lpReserved, LPWSTR lpClass,
                      LPDWORD lpcchClass, FILETIME* lpftLastWriteTime) {
  if (!lpName || !lpcchName || lpReserved || (lpClass && !lpcchClass)) return ERROR_INVALID_PARAMETER;
  Session session;
  Handle h;
  if (const DWORD error = session.resolve(hKey, h)) return error;
  if (!allowed(h, KEY_ENUMERATE_SUB_KEYS)) return ERROR_ACCESS_DENIED;
  if (dwIndex >= h.key->subkeys.size()) return ERROR_NO_MORE_ITEMS;
  const Key& sub = *h.key->subkeys[dwIndex];
  if (sub.name.size() >= *lpcchName || (lpClass && *lpcchClass == 0)) return ERROR_MORE_DATA;
  copyName(sub.name, lpName);
  *lpcchName = static_cast<DWORD>(sub.name.size());
  if (lpClass) {
    lpClass[0] = 0;
    *lpcchClass = 0;
  }
  if (lpftLastWriteTime) *lpftLastWriteTime = sub.lastWrite;
  return ERROR_SUCCESS;
}

// A name that does not fit gives ERROR_MORE_DATA and nothing else; data
// that does not fit gives ERROR_MORE_DATA with the name, the type and the
// size needed.
LSTATUS RegEnumValueW(HKEY hKey, DWORD dwIndex, LPWSTR lpValueName, LPDWORD lpcchValueName, LPDWORD lpReserved,
                      LPDWORD lpType, LPBYTE lpData, LPDWORD lpcbData) {
  if (!lpValueName || !lpcchValueName || lpReserved || (lpData && !lpcbData)) return ERROR_INVALID_PARAMETER;
  Session session;
  Handle h;
  if (const DWORD error = session.resolve(hKey, h)) return error;
  if (!allowed(h, KEY_QUERY_VALUE)) return ERROR_ACCESS_DENIED;
  if (dwIndex >= h.key->values.size()) return ERROR_NO_MORE_ITEMS;
  const Value& v = h.key->values[dwIndex];
  if (v.name.size() >= *lpcchValueName) return ERROR_MORE_DATA;
  copyName(v.name, lpValueName);
  *lpcchValueName = static_cast<DWORD>(v.name.size());
  if (lpType) *lpType = v.type;
  const auto size = static_cast<DWORD>(v.data.size());
  if (lpData && *lpcbData < size) {
    *lpcbData = size;
    return ERROR_MORE_DATA;
  }
  if (lpData && size) std::memcpy(lpData, v.data.data(), size);
  if (lpcbData) *lpcbData = size;
  return ERROR_SUCCESS;
}

// Name lengths are in characters without the terminator, the data length in
// bytes. Keys have no class and no security descriptor here, so both are 0.
LSTATUS RegQueryInfoKeyW(HKEY hKey, LPWSTR lpClass, LPDWORD lpcchClass, LPDWORD lpReserved, LPDWORD lpcSubKeys,
                         LPDWORD lpcbMaxSubKeyLen, LPDWORD lpcbMaxClassLen, LPDWORD lpcValues,
                         LPDWORD lpcbMaxValueNameLen, LPDWORD lpcbMaxValueLen, LPDWORD lpcbSecurityDescriptor,
                         FILETIME* lpftLastWriteTime) {
  if (lpReserved || (lpClass && !lpcchClass)) return ERROR_INVALID_PARAMETER;
  Session session;
  Handle h;
  if (const DWORD error = session.resolve(hKey, h)) return error;
  if (!allowed(h, KEY_QUERY_VALUE)) return ERROR_ACCESS_DENIED;
  if (lpClass && *lpcchClass == 0) return ERROR_MORE_DATA;
  if (lpClass) lpClass[0] = 0;
  if (lpcchClass) *lpcchClass = 0;
  size_t maxSubKey = 0, maxValueName = 0, maxValue = 0;
  for (const auto& sub : h.key->subkeys) maxSubKey = std::max(maxSubKey, sub->name.size());
  for (const Value& v : h.key->values) {
    maxValueName = std::max(maxValueName, v.name.size());
    maxValue = std::max(maxValue, v.data.size());
  }
  if (lpcSubKeys) *lpcSubKeys = static_cast<DWORD>(h.key->subkeys.size());
  if (lpcbMaxSubKeyLen) *lpcbMaxSubKeyLen = static_cast<DWORD>(maxSubKey);
  if (lpcbMaxClassLen) *lpcbMaxClassLen = 0;
  if (lpcValues) *lpcValues = static_cast<DWORD>(h.key->values.size());
  if (lpcbMaxValueNameLen) *lpcbMaxValueNameLen = static_cast<DWORD>(maxValueName);
  if (lpcbMaxValueLen) *lpcbMaxValueLen = static_cast<DWORD>(maxValue);
  if (lpcbSecurityDescriptor) *lpcbSecurityDescriptor = 0;
  if (lpftLastWriteTime) *lpftLastWriteTime = h.key->lastWrite;
  return ERROR_SUCCESS;
}
