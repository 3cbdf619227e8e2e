// Test interface of the lofts, skins, network surfaces and patches: the
// settings of the last build, the live skinning interfaces and the
// annotation switch. Deliverables never include this header.
#pragma once

#include <string>

namespace standin::kernel::test {

// What the last loft, skin, blend, network or patch build was asked for.
struct loft_build_settings {
  std::string maker;  // "api_build_body_sli", "QVR_LOFT::build_body", "QVR_BLEND_LOFT::build_body",
                      // "QVR_NETWORK_LOFT::build_body", "QVR_NPATCH::compute"
  int sections = 0, v_sections = 0, guides = 0;
  bool centerline = false, ruled = false, solid = false, closed = false, periodic = false;
  bool simplify = false, arc_length = false, no_twist = false, align = false, virtual_guides = false;
  int end_continuity[2] = {0, 0};
  double end_bulge[2] = {0, 0};
  // Blends.
  bool approximate = false, coplanar_point = false, coplanar_direction = false;
  int quality = 0, drive_mode = 0;
  // Patches: continuities 0, 1 or 2 as set.
  int degree = 0, boundary_edges = 0, boundary_continuity = -1, constraint_edges = 0, constraint_continuity = -1,
      constraint_vertices = 0;
  double scale_factor = 0;
};
loft_build_settings last_loft_build();
// Skinning and lofting interfaces made and not yet deleted.
int live_skin_interfaces();
// While on, SkinAnnoManager records nothing (so no edge has a progenitor).
void stop_skin_annotation(bool on);

}  // namespace standin::kernel::test
