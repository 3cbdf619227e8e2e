// Test interface of the module loader.
#include "standin/win/kernel32/modules/module_table.h"
#include "standin/win/kernel32/paths/pathmap.h"
#include "standin/win/kernel32/modules/testing_modules.h"

namespace standin::win::test {

std::vector<ModuleLoad> moduleLoads() {
  // Returns a copy made under the lock, so later loads do not change the caller's list.
  std::lock_guard lock(modules::loaderLock());
  return modules::state().records;
}

std::vector<std::u16string> heldModuleFiles() {
  std::lock_guard lock(modules::loaderLock());
  std::vector<std::u16string> files;
  // Lists a file once per handle, whatever its reference count, and turns the stored host path
  // into Windows form.
  for (const auto& [handle, load] : modules::state().loads)
    if (!load.path.empty() && load.refs > 0) files.push_back(toWindowsPath(load.path));
  return files;
}

void failNextLoad(std::u16string_view name, DWORD error, unsigned times) {
  if (times == 0) return;
  // Stored as a bare file name with its extension: "HFTESTMOD" becomes "HFTESTMOD.dll".
  std::u16string file = modules::fileNameOf(modules::withDefaultExtension(name));
  std::lock_guard lock(modules::loaderLock());
  modules::state().failures.push_back({file, error, times});
}

void setHostExecutablePath(std::u16string_view windowsPath) {
  std::lock_guard lock(modules::loaderLock());
  modules::state().hostExecutable = windowsPath;
}

// Leaves loads alone: those modules are still referenced, and their holders need the entries to
// free them.
void resetModules() {
  std::lock_guard lock(modules::loaderLock());
  auto& s = modules::state();
  s.records.clear();
  s.failures.clear();
  s.dllDirectory.clear();
  s.hostExecutable.clear();
}

}  // namespace standin::win::test
