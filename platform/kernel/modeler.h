// Start and stop of the modeler.
#pragma once

#include "kernel/outcome.h"

// Start-up configuration: three switches and two sizes, kept as given.
struct yvk_configuration {
  bool enable_freelists = false;
  bool enable_audit_leaks = false;
  bool enable_audit_logs = false;
  int audit_level = 0;
  int heap_size = 0x1000000;
};

class QVR_MODELER {
 public:
  // init takes the configuration; start marks the kernel ready; stop calls
  // the stop callbacks and frees the delta states; terminate forgets the
  // configuration. The api functions themselves do not check the state.
  static outcome init(const yvk_configuration& config = yvk_configuration());
  static outcome start();
  static outcome stop();
  static outcome terminate();
  static bool is_started();
};

void set_default_exception_control(int mode);
