// One function of a library bound by name at run time. The object owns the
// library and frees it when it ends.
#pragma once

#include "win/libloader.h"

class ProcAddressGetter {
 public:
  // Loads the library (LoadLibraryW) and looks the function up by its name
  // in the ANSI code page. Either may fail: module() or address() is null.
  ProcAddressGetter(const WCHAR* moduleName, const WCHAR* functionName);
  virtual ~ProcAddressGetter();
  ProcAddressGetter(const ProcAddressGetter&) = delete;
  ProcAddressGetter& operator=(const ProcAddressGetter&) = delete;

  HMODULE module() const { return mModule; }
  FARPROC address() const { return mAddress; }

 private:
  HMODULE mModule = nullptr;
  FARPROC mAddress = nullptr;
};
