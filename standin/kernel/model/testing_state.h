// State the test interface controls: fault injection, the call recorder and
// the pending interrupt. Internal to the kernel stand-in.
#pragma once

#include <map>
#include <utility>
#include <string>
#include <vector>

#include "standin/kernel/model/testing.h"
#include "standin/kernel/sweeps/testing_sweeps.h"

struct kernel_test_state {
  std::map<std::string, int> fail_next;  // api function -> error number
  std::map<std::string, int> pass_before_fault;  // api function -> calls still let through
  bool recording = false;
  bool recording_options = false;
  std::vector<std::string> calls;
  bool interrupted = false;
  std::map<std::string, double> next_accuracy;               // function -> achieved accuracy to report
  std::map<std::string, std::vector<double>> requested;      // function -> requested accuracies
  std::vector<std::pair<void*, double>> next_ray_extras;     // entities added to the next body ray test
  int ray_scene_builds = 0;                                  // body ray-test caches made
  bool hidden_line_scripted = false;                         // the next hidden-line run's outcome is set
  int hidden_line_error = 0;
  std::vector<standin::kernel::test::scripted_hidden_line> hidden_line_results;
  std::vector<standin::kernel::test::sweep_record> sweeps;  // sweeps with options since the reset
};

// The accuracy a mass-property function reports: OCCT's estimate, or what
// the test interface set for its next call; the request is recorded.
double reported_accuracy(const char* function, double requested, double estimate);

kernel_test_state& standin_kernel_state();
