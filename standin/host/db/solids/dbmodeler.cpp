// Starting and ending the host's modeler. As the host does, the start and end
// reach the modeler module's modelerInit and modelerTerm (C++ exports, found
// by their decorated names) when that module is loaded; a test hook, when
// installed, is called instead. With neither, there is no modeler to start.
#include "host/dbmodeler.h"

#include <mutex>

#include "standin/host/db/testing_db.h"
#include "win/libloader.h"

namespace {

constexpr WCHAR kModelerModule[] = u"solidbridge.dll";
constexpr char kModelerInit[] = "_Z11modelerInitv";  // void modelerInit()
constexpr char kModelerTerm[] = "_Z11modelerTermv";  // void modelerTerm()

using Entry = void (*)();

// The modeler module's entry of that name, or null when the module is not
// loaded or lacks it.
Entry modelerEntry(const char* entry) {
  HMODULE modeler = GetModuleHandleW(kModelerModule);
  return modeler ? reinterpret_cast<Entry>(GetProcAddress(modeler, entry)) : nullptr;
}

struct ModelerState {
  std::mutex mutex;
  std::function<void()> start;
  std::function<void()> end;
  bool started = false;
};

ModelerState& state() {
  static ModelerState* const instance = new ModelerState();
  return *instance;
}

}  // namespace

// Without a modeler to start (no hook, no loaded modeler module) the start
// fails and the modeler stays stopped. It counts as started while its start
// runs, so that a start reached from there does nothing.
Vorn::ErrorStatus ovdbModelerStart() {
  std::function<void()> start;
  Entry init = nullptr;
  {
    std::lock_guard lock(state().mutex);
    if (state().started) return Vorn::eOK;
    start = state().start;
    if (!start && !(init = modelerEntry(kModelerInit))) return Vorn::eLoadFailed;
    state().started = true;
  }
  if (start)
    start();
  else
    init();
  return Vorn::eOK;
}

Vorn::ErrorStatus ovdbModelerEnd() {
  std::function<void()> end;
  {
    std::lock_guard lock(state().mutex);
    if (!state().started) return Vorn::eOK;
    state().started = false;
    end = state().end;
  }
  if (end)
    end();
  else if (Entry term = modelerEntry(kModelerTerm))
    term();
  return Vorn::eOK;
}

bool ovdbIsModelerStarted() {
  std::lock_guard lock(state().mutex);
  return state().started;
}

void modelerStart() { ovdbModelerStart(); }

void standin::host::test::setModelerHooks(std::function<void()> start, std::function<void()> end) {
  std::lock_guard lock(state().mutex);
  state().start = std::move(start);
  state().end = std::move(end);
  state().started = false;
}
