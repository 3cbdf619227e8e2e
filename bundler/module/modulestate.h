// The module's process-wide state: its own handle, the resource library, the
// transmittal plug-ins. Created at library load, gone at unload; without
// locks (the engine functions must not run on two threads at once).
#pragma once

#include <string>
#include <vector>

#include "win/types.h"

namespace OvDwgDepends {

// A plug-in's entry: 1 after its library was loaded, 2 when the engine is
// uninitialised. The result is not used.
using PluginEntryPoint = int (*)(int message);

// One loaded plug-in, kept for the life of the process.
struct pluginRecord {
  std::u16string path;
  HMODULE module = nullptr;
  PluginEntryPoint entry = nullptr;
};

struct ModuleState {
  HINSTANCE module = nullptr;     // set at attach
  HINSTANCE resources = nullptr;  // bundlerRes; null while not loaded
  bool resourcesLoaded = false;   // a load by the attach or the engine start succeeded
  bool pluginsLoaded = false;     // the plug-in folder was walked
  std::vector<pluginRecord> plugins;  // in load order
};

ModuleState& moduleState();

// The module holding this code: the handle the attach was given, else the
// one that contains this code (the program itself when the engine is linked
// into it).
HINSTANCE ownModuleHandle();

}  // namespace OvDwgDepends

namespace bundler::testing {
// A fresh start for tests: the resource library freed, both flags cleared,
// the plug-in records and the attach's handle forgotten (the plug-in
// libraries stay loaded, as they always do).
void resetModuleState();
}  // namespace bundler::testing
