#include "host/dbmodeler.h"

#include <mutex>

#include "standin/host/testing_db.h"

namespace {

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
  if (start) start();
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
  if (end) end();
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
