// Holds one resource library loaded by path, loading it on demand.
#pragma once

#include <string>

#include "win/types.h"

class CResourceLibrary {
 public:
  CResourceLibrary() = default;
  ~CResourceLibrary();
  CResourceLibrary(const CResourceLibrary&) = delete;
  CResourceLibrary& operator=(const CResourceLibrary&) = delete;

  // True when the library at `path` is loaded: at once when it is loaded
  // already from that path (any letter case); otherwise the library held is
  // freed and the new one is tried six times, a second apart. After the
  // sixth failure a message box says so and the result is false.
  bool Load(LPCWSTR path);
  void Free();
  HMODULE GetHandle() const { return m_hModule; }
  const std::u16string& GetPath() const { return m_path; }

 private:
  std::u16string m_path;
  HMODULE m_hModule = nullptr;
};

// The full path of a resource library of the setup: a relative name is
// looked up in the framework's resource folder, a full path stays.
std::u16string ResourceLibraryPath(LPCWSTR name);
