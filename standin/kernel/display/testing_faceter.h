// Test interface of the kernel's faceter. Deliverables never include this
// header.
#pragma once

namespace standin::kernel::test {

// What the last faceting run was given (its first face's refinement, or
// none) and what it passed to the mesher.
struct facet_run_record {
  bool ran = false;
  bool had_refinement = false;
  double surface_deviation = 0, surface_tol = 0, normal_tol = 0, flatness = 0, grid_aspect_ratio = 0,
         max_edge_length = 0;
  float aspect_ratio = 0;
  int mode = 0, grid_mode = 0, triang_mode = 0, conversion_mode = 0, max_grid_lines = 0, min_u_grid_lines = 0,
      min_v_grid_lines = 0;
  double deflection = 0, angle = 0;  // distance, radians
  int faces = 0;                      // faces announced to the manager
};
facet_run_record last_facet_run();
// In the next faceting run, face number n (0-based, among the faces the run
// facets) is aborted after announce_counts: the manager gets
// abort_mesh_output and the run goes on with the next face. -1 clears it.
void abort_face_after_counts(int n);

}  // namespace standin::kernel::test
