// The loader's process-wide state: the modules mapped in the process, the
// loads made through this API with their reference counts, and the string
// tables read from module files. Internal to the Windows stand-in.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "standin/win/kernel32/modules/resource_table.h"
#include "standin/win/kernel32/modules/testing_modules.h"
#include "win/types.h"

namespace standin::win::modules {

// A module mapped into the process, at link time or by a later load.
struct Mapped {
  uintptr_t base = 0;  // its HMODULE: the address of its first loaded segment
  std::string path;    // host path of its file
  bool main = false;   // the program itself
};

// Every mapped module, the main program first.
std::vector<Mapped> mapped();
std::optional<Mapped> mappedAt(uintptr_t base);
std::optional<Mapped> mappedContaining(const void* address);
Mapped mainProgram();
// The mapped module whose file is the file at hostPath (same device and inode).
std::optional<Mapped> mappedFile(const std::string& hostPath);
// The mapped module a GetModuleHandleW name designates: a bare name matches a
// module's file name, a name with a folder matches its full Windows path.
std::optional<Mapped> mappedByName(std::u16string_view name);

// The last component of a Windows or host path.
std::u16string fileNameOf(std::u16string_view path);
// The name with ".dll" appended when its last component has no extension;
// a trailing "." means "no extension" and is dropped.
std::u16string withDefaultExtension(std::u16string_view name);

// A module reference held through LoadLibrary*, GetModuleHandleExW or a
// data-file load, keyed by its handle value.
struct Load {
  void* dl = nullptr;  // our dlopen reference; none for the main program and data files
  std::string path;
  unsigned refs = 0;
  bool attached = false;  // DllMain was given DLL_PROCESS_ATTACH by us
  bool pinned = false;
  bool dataFile = false;
  const unsigned char* image = nullptr;  // the mapped file of a data-file load
  size_t imageSize = 0;
};

struct PendingFailure {
  std::u16string name;  // file name with its default extension
  DWORD error = 0;
  unsigned times = 0;
};

struct LoaderState {
  std::map<uintptr_t, Load> loads;
  std::u16string dllDirectory;  // SetDllDirectoryW's folder, Windows form
  std::vector<test::ModuleLoad> records;
  std::vector<PendingFailure> failures;
  std::u16string hostExecutable;  // the main program's file name a test set, Windows form; empty: its own
};

// Guards LoaderState and is held while DllMain runs, like the loader lock;
// recursive so that DllMain may call the loader.
std::recursive_mutex& loaderLock();
LoaderState& state();

// One more reference to a mapped module (GetModuleHandleExW, or a load of a
// module that is already mapped). Caller holds loaderLock().
void addReference(const Mapped& module, bool pin);
// The module's own export `name` (not one of its dependencies'), or null.
void* ownExport(void* dl, uintptr_t base, const char* name);

// The string table of a module or data-file handle (null: the main program),
// cached until the module is freed. Null with ERROR_RESOURCE_DATA_NOT_FOUND
// when the handle has no valid table.
std::shared_ptr<const StringTable> stringTable(HMODULE module, DWORD& error);
void forgetStringTable(uintptr_t handle);
// The module's other resources, cached with its string table (an empty set
// when it has none). Null with ERROR_RESOURCE_DATA_NOT_FOUND when the handle
// designates no module or its resources are malformed.
std::shared_ptr<const ResourceSet> resourceSet(HMODULE module, DWORD& error);

}  // namespace standin::win::modules
