// FindResourceW and its companions over a module's resource section.
#include "standin/win/kernel32/modules/module_table.h"
#include "win/libloader.h"

HRSRC FindResourceW(HMODULE module, LPCWSTR name, LPCWSTR type) {
  if (name == nullptr || type == nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  DWORD error = 0;
  std::shared_ptr<const standin::win::ResourceSet> set = standin::win::modules::resourceSet(module, error);
  if (!set) {
    SetLastError(error);
    return nullptr;
  }
  auto byType = set->find(standin::win::resourceKey(type));
  if (byType == set->end()) {
    SetLastError(ERROR_RESOURCE_TYPE_NOT_FOUND);
    return nullptr;
  }
  auto found = byType->second.find(standin::win::resourceKey(name));
  if (found == byType->second.end()) {
    SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
    return nullptr;
  }
  // The loader's cache keeps the set, and so the bytes, while the module is loaded.
  return reinterpret_cast<HRSRC>(const_cast<std::vector<unsigned char>*>(&found->second));
}

HGLOBAL LoadResource(HMODULE, HRSRC resource) {
  if (resource == nullptr) {
    SetLastError(ERROR_INVALID_HANDLE);
    return nullptr;
  }
  auto* bytes = reinterpret_cast<std::vector<unsigned char>*>(resource);
  // An empty resource still has an address of its own.
  return bytes->empty() ? static_cast<HGLOBAL>(resource) : static_cast<HGLOBAL>(bytes->data());
}

LPVOID LockResource(HGLOBAL data) { return data; }

DWORD SizeofResource(HMODULE, HRSRC resource) {
  if (resource == nullptr) {
    SetLastError(ERROR_INVALID_HANDLE);
    return 0;
  }
  return static_cast<DWORD>(reinterpret_cast<std::vector<unsigned char>*>(resource)->size());
}

BOOL FreeResource(HGLOBAL) { return FALSE; }
