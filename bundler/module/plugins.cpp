/*
 * Finds plug-in libraries beside the host executable, loads them and passes them the engine's
 * start and end messages. Loading appends a record to ModuleState, and uninitialising calls the
 * recorded entries in the same order. The records stay afterwards, so uninitialising again repeats
 * the message.
 */
#include "bundler/module/plugins.h"

#include <string>
#include <vector>

#include "bundler/dwgdepends.h"
#include "bundler/module/modulestate.h"
#include "bundler/module/resourcelib.h"
#include "host/appservices.h"
#include "mfc/afxfile.h"
#include "win/libloader.h"
#include "win/shlwapi.h"

namespace OvDwgDepends {
namespace {

constexpr int kPluginLoaded = 1;
constexpr int kEngineUninitialised = 2;

// The "*.dll" files of the plug-in folder, in the file system's order.
std::vector<std::u16string> pluginFiles() {
  WCHAR pattern[MAX_PATH] = {};
  const DWORD length = GetModuleFileNameW(nullptr, pattern, MAX_PATH);
  // A host path that does not fit names no folder to look in.
  if (length == 0 || length >= MAX_PATH) return {};
  PathRemoveFileSpecW(pattern);
  if (!PathAppendW(pattern, u"ParcelloPlugins\\*.*")) return {};
  std::vector<std::u16string> files;
  CFileFind finder;
  BOOL more = finder.FindFile(pattern);
  while (more) {
    // FindNextFile makes the next file current and returns zero when it is the last one, so the
    // body still handles that file before the loop ends.
    more = finder.FindNextFile();
    if (finder.IsDots() || finder.IsDirectory()) continue;
    // Matches the whole name without regard to case: "A.DLL" passes, "notes.dll.txt" does not.
    if (!PathMatchSpecW(finder.GetFileName(), u"*.dll")) continue;
    files.emplace_back(finder.GetFilePath());
  }
  return files;
}

}  // namespace

bool loadTransmitPlugins() {
  ModuleState& state = moduleState();
  if (state.pluginsLoaded) return true;
  const std::vector<std::u16string> files = pluginFiles();
  // Set before any entry runs, so a plug-in that starts the engine again gets an immediate return
  // instead of a second round of loading. A missing or empty folder also counts as done.
  state.pluginsLoaded = true;
  for (const std::u16string& path : files) {
    HMODULE module = LoadLibraryW(path.c_str());
    if (module == nullptr) continue;
    auto entry = reinterpret_cast<PluginEntryPoint>(GetProcAddress(module, "parcelloEntryPoint"));
    if (entry == nullptr) {
      FreeLibrary(module);
      continue;
    }
    // Recorded before its entry is called, so an uninitialisation from inside that call reaches
    // this plug-in too.
    state.plugins.push_back({path, module, entry});
    entry(kPluginLoaded);
  }
  return true;
}

bool initializeParcelloEngine() {
  loadProductResourcesOnce();
  loadTransmitPlugins();
  return true;
}

bool unInitializeParcelloEngine() {
  // By index: an entry may call back into the engine.
  const std::vector<pluginRecord>& plugins = moduleState().plugins;
  for (size_t i = 0; i < plugins.size(); ++i) plugins[i].entry(kEngineUninitialised);
  return true;
}

}  // namespace OvDwgDepends
