// The process's registry: its tree, open handles, current profile and the
// file that keeps it. Internal to the registry stand-in.
#pragma once

#include <memory>
#include <mutex>

#include "standin/win/advapi32/registry_tree.h"
#include "win/registry.h"

namespace standin::win::reg {

struct Handle {
  std::shared_ptr<Key> key;
  REGSAM access = 0;
};

// Holds the registry lock for the length of one call. The first session
// loads the file named by HF_REGISTRY_FILE.
class Session {
 public:
  Session();

  // The key and access behind a handle. Predefined keys have all access;
  // HKEY_CURRENT_USER is the current profile, HKEY_CLASSES_ROOT
  // HKLM\SOFTWARE\Classes (read access only below HKEY_LOCAL_MACHINE while
  // machine writes are refused). ERROR_INVALID_HANDLE or ERROR_KEY_DELETED.
  DWORD resolve(HKEY hKey, Handle& out) const;
  HKEY open(std::shared_ptr<Key> key, REGSAM access);
  // ERROR_ACCESS_DENIED for a write open that the registry refuses (a key
  // below HKEY_LOCAL_MACHINE while machine writes are refused), else
  // ERROR_SUCCESS.
  DWORD mayOpen(const std::shared_ptr<Key>& key, REGSAM access) const;
  bool close(HKEY hKey);
  // Writes the tree back to its file, if it has one: ERROR_SUCCESS, or
  // ERROR_CANTWRITE when the file could not be written (the change stays in
  // memory and goes to the file with the next one that can be written).
  DWORD changed();

 private:
  std::unique_lock<std::mutex> lock_;
};

}  // namespace standin::win::reg
