// Modeler start and stop.
#include "kernel/modeler.h"

#include "standin/kernel/model/api_call.h"
#include "kernel/frame.h"

namespace {
struct modeler_state {
  bool initialised = false;
  bool started = false;
  yvk_configuration config;
};
modeler_state g_modeler;
int g_exception_control = 0;

// Stops a started modeler: its stop callbacks, then the delta states.
void stop_modeler() {
  // Makes stop and terminate repeatable: terminate after stop, or stop before a start, runs no
  // callback and deletes nothing.
  if (!g_modeler.started) return;
  // The callbacks run first, while the modeler still counts as started and before the delta states
  // are deleted here.
  call_stop_callbacks();
  delete_all_delta_states(get_default_stream(false), 0);
  g_modeler.started = false;
}
}  // namespace

outcome QVR_MODELER::init(const yvk_configuration& config) {
  return api_call("QVR_MODELER::init", bb_none, [&] {
    g_modeler.config = config;
    g_modeler.initialised = true;
  });
}

outcome QVR_MODELER::start() {
  return api_call("QVR_MODELER::start", bb_none, [] {
    // A start needs no earlier init; without one, the configuration is simply the
    // default-constructed one.
    g_modeler.initialised = true;
    g_modeler.started = true;
  });
}

outcome QVR_MODELER::stop() {
  return api_call("QVR_MODELER::stop", bb_none, [] { stop_modeler(); });
}

outcome QVR_MODELER::terminate() {
  return api_call("QVR_MODELER::terminate", bb_none, [] {
    stop_modeler();
    // Puts the configuration and the initialised flag back to their defaults too, which stop
    // leaves as they are.
    g_modeler = modeler_state();
  });
}

bool QVR_MODELER::is_started() {
  note_call("QVR_MODELER::is_started");
  return g_modeler.started;
}

void set_default_exception_control(int mode) {
  note_call("set_default_exception_control");
  g_exception_control = mode;
}
