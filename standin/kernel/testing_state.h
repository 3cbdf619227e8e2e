// State the test interface controls: fault injection, the call recorder and
// the pending interrupt. Internal to the kernel stand-in.
#pragma once

#include <map>
#include <string>
#include <vector>

struct kernel_test_state {
  std::map<std::string, int> fail_next;  // api function -> error number
  bool recording = false;
  bool recording_options = false;
  std::vector<std::string> calls;
  bool interrupted = false;
};

kernel_test_state& standin_kernel_state();
