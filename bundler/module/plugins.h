// Transmittal plug-ins: every "*.dll" of the folder "ParcelloPlugins"
// beside the host executable that exports "parcelloEntryPoint", loaded once
// per process and never unloaded.
#pragma once

namespace OvDwgDepends {

// Loads the plug-ins the first time it runs (later calls do nothing); a
// library that does not load is skipped and one without the entry is freed
// at once. Each kept plug-in is told 1 as it is added. Always true.
bool loadTransmitPlugins();

}  // namespace OvDwgDepends
