// Test interface of the kernel stand-in's sweeps with options and of its
// laws. Deliverables never include this header.
#pragma once

#include <string>
#include <vector>

namespace standin::kernel::test {

// The settings one sweep with options was built with, read as it started.
struct sweep_record {
  std::string kind;  // "path", "vector", "axis" or "two_rails"
  bool solid = true;
  double draft_angle = 0, start_draft_dist = 0, end_draft_dist = 0, twist_angle = 0, sweep_angle = 0;
  bool check_intersections = true, cap_attributes = false, use_linear_map = false, break_always = true,
       x_scaling = false, y_scaling = false, close_to_axis = false;
  int miter = 0;
  int portion = 0;
  bool portion_start_given = false, portion_end_given = false;
  int rail_laws = 0;
  double rail_distance = 0;  // two rails: from the path's start to the rail's
  int version[3] = {};  // the version the kernel behaved as
};
// The sweeps with options since the last reset, in call order (failed ones
// too, once their arguments were read); the last 1,024 of them.
std::vector<sweep_record> sweep_records();
// Laws and law data alive in the process.
int live_laws();

}  // namespace standin::kernel::test
