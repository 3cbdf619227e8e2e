// The host core module's three exports over the stand-in's documents,
// plot state and settings (standin/host/db/files/testing_drawing.h sets them).
#include "host/ovcore.h"
#include "standin/host/app/drawingstate.h"

extern "C" __attribute__((visibility("default"))) OvApDocManager* ovDocManagerPtr() {
  return standin::host::core::documentManager();
}

extern "C" __attribute__((visibility("default"))) int ovplProcessPlotState() {
  return standin::host::core::plotState();
}

extern "C" __attribute__((visibility("default"))) int ovedGetEnv(const WCHAR* name, WCHAR* value) {
  return standin::host::core::getEnv(name, value);
}
