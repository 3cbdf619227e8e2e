// A module for the loader tests: exports, an ordinal export and an entry point
// that logs its calls to the environment variable HF_TESTMOD_LOG, which
// outlives the module. HF_TESTMOD_FAIL_ATTACH makes the attach fail.
#include <cstdlib>
#include <string>

#include "win/libloader.h"

namespace {

HINSTANCE attachedInstance = nullptr;
BOOL threadCallsDisabled = FALSE;

void log(const char* event) {
  const char* old = std::getenv("HF_TESTMOD_LOG");
  std::string text = old ? old : "";
  setenv("HF_TESTMOD_LOG", (text + event).c_str(), 1);
}

}  // namespace

extern "C" {

BOOL DllMain(HINSTANCE instance, DWORD reason, LPVOID) {
  if (reason == DLL_PROCESS_ATTACH) {
    attachedInstance = instance;
    threadCallsDisabled = DisableThreadLibraryCalls(instance);
    log("attach;");
    return std::getenv("HF_TESTMOD_FAIL_ATTACH") ? FALSE : TRUE;
  }
  if (reason == DLL_PROCESS_DETACH) log("detach;");
  return TRUE;
}

int hftest_add(int a, int b) { return a + b; }
int hf_ordinal_7(int a, int b) { return a * b; }
HINSTANCE hftest_instance() { return attachedInstance; }
BOOL hftest_thread_calls_disabled() { return threadCallsDisabled; }
}
