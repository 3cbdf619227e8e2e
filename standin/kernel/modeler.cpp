// Modeler start and stop.
#include "kernel/modeler.h"

#include "kernel/frame.h"

namespace {
// Tracks whether the modeler is running in one file-level record. Starting without a prior init
// goes ahead with the default configuration. Stopping runs the stop callbacks, then deletes the
// delta states, and clears the started flag last; terminating stops a running modeler before
// resetting the record.
struct modeler_state {
  bool initialised = false;
  bool started = false;
  yvk_configuration config;
};
modeler_state g_modeler;
int g_exception_control = 0;
}  // namespace

outcome QVR_MODELER::init(const yvk_configuration& config) {
  g_modeler.config = config;
  g_modeler.initialised = true;
  return outcome();
}

outcome QVR_MODELER::start() {
  if (!g_modeler.initialised) g_modeler.initialised = true;
  g_modeler.started = true;
  return outcome();
}

outcome QVR_MODELER::stop() {
  if (!g_modeler.started) return outcome();
  call_stop_callbacks();
  delete_all_delta_states(get_default_stream(false), 0);
  g_modeler.started = false;
  return outcome();
}

outcome QVR_MODELER::terminate() {
  if (g_modeler.started) stop();
  g_modeler = modeler_state();
  return outcome();
}

bool QVR_MODELER::is_started() { return g_modeler.started; }

void set_default_exception_control(int mode) { g_exception_control = mode; }
