// Test interface of the module loader: the record of LoadLibraryW and
// LoadLibraryExW calls, injected load failures and the host executable's path.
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

// Windows paths of the files held through LoadLibraryW, LoadLibraryExW (data
// files among them) or GetModuleHandleExW and not freed yet, each once, in no
// fixed order.
std::vector<std::u16string> heldModuleFiles();

// The next `times` loads of a file named `name` (case-insensitive, ".dll"
// assumed as LoadLibraryW assumes it; any folder) fail with `error` before
// anything is searched.
void failNextLoad(std::u16string_view name, DWORD error = ERROR_MOD_NOT_FOUND, unsigned times = 1);

// The file name GetModuleFileNameW answers for the main program (a null
// module or its handle), as a host executable installed at `windowsPath`
// would; empty gives the program's own file again. Library searches still
// start from the program's real folder.
void setHostExecutablePath(std::u16string_view windowsPath);

// Forgets the record, pending failures, SetDllDirectoryW's folder and the
// host executable path; loaded modules stay loaded.
void resetModules();

}  // namespace standin::win::test
