// The performance log: the stand-in records the events.
#include "host/perflog.h"

#include <mutex>

#include "standin/host/rx/testing_perflog.h"

namespace {
std::mutex gMutex;
std::vector<std::string> gEvents;
// Adds one entry per call in the order of arrival, such as "SolidShell start" followed by
// "SolidShell end". Nothing checks that starts and ends pair up.
void note(const char* name, bool start) {
  std::lock_guard lock(gMutex);
  gEvents.push_back(std::string(name) + (start ? " start" : " end"));
}
}  // namespace

void PerfLog_WriteGetFacePolygonsEvent(bool start) { note("GetFacePolygons", start); }
void PerfLog_WriteSolidShellEvent(bool start) { note("SolidShell", start); }

namespace standin::host::test {
std::vector<std::string> perfLogEvents() {
  std::lock_guard lock(gMutex);
  // The copy is made under the lock, so the caller's list does not change when more events arrive.
  return gEvents;
}
void clearPerfLogEvents() {
  std::lock_guard lock(gMutex);
  gEvents.clear();
}
}  // namespace standin::host::test
