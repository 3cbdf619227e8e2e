// Starting and ending the host's modeler. As the host does, the start and end
// reach the modeler module's modelerInit and modelerTerm (C++ exports, found
// by their decorated names) when that module is loaded; a test hook, when
// installed, is called instead.
#include "host/dbmodeler.h"

#include <mutex>

#include "standin/host/testing_db.h"
#include "win/libloader.h"

namespace {

constexpr WCHAR kModelerModule[] = u"solidbridge.dll";
constexpr char kModelerInit[] = "_Z11modelerInitv";  // void modelerInit()
constexpr char kModelerTerm[] = "_Z11modelerTermv";  // void modelerTerm()

// The modeler module's entry of that name, when the module is loaded.
void callModeler(const char* entry) {
  HMODULE modeler = GetModuleHandleW(kModelerModule);
  if (!modeler) return;
  if (auto fn = reinterpret_cast<void (*)()>(GetProcAddress(modeler, entry))) fn();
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

Vorn::ErrorStatus ovdbModelerStart() {
  std::function<void()> start;
  {
    std::lock_guard lock(state().mutex);
    if (state().started) return Vorn::eOK;
    state().started = true;
    start = state().start;
  }
  if (start)
    start();
  else
    callModeler(kModelerInit);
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
  else
    callModeler(kModelerTerm);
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
