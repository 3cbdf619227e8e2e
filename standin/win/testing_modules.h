// Test interface of the module loader: the record of LoadLibraryW and
// LoadLibraryExW calls, and injected load failures.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "win/errors.h"

namespace standin::win::test {

struct ModuleLoad {
  std::u16string name;  // as the caller passed it
  std::u16string path;  // Windows path of the file loaded; empty when the load failed
  DWORD flags = 0;
  DWORD error = 0;  // 0 when the load succeeded
};

// Every LoadLibraryW/LoadLibraryExW call since the last resetModules(), in order.
std::vector<ModuleLoad> moduleLoads();

// The next `times` loads of a file named `name` (case-insensitive, ".dll"
// assumed as LoadLibraryW assumes it; any folder) fail with `error` before
// anything is searched.
void failNextLoad(std::u16string_view name, DWORD error = ERROR_MOD_NOT_FOUND, unsigned times = 1);

// Forgets the record, pending failures and SetDllDirectoryW's folder; loaded
// modules stay loaded.
void resetModules();

}  // namespace standin::win::test
