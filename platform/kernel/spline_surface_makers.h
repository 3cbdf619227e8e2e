// B-spline surfaces made from their data in the stored form of
// kernel/spline_surfaces.h: control point (i, j) at i * num_v + j, weights
// alike, each direction's full knot vector of num + degree + 1
// non-decreasing knots. A direction whose data are the stored form of a
// periodic one (its first degree rows repeated after the last, its knots
// running on past both ends of the period by the spacing of the period's
// own) is made periodic; any other direction is made as given (clamped or
// not). The data are the caller's to end with bs3_surface_delete, unless a
// spline takes them (spline::set_sur).
#pragma once

#include "kernel/geometry.h"
#include "kernel/outcome.h"
#include "kernel/spline_surfaces.h"

namespace Yvk {
class bs3_surface_xs {
 public:
  // New data of the degrees (>= 1) over num_u x num_v control points
  // (num > degree), rational when weights (all > 0) are given. Bad data (a
  // count or knot vector that does not fit, a NaN, a multiplicity above
  // the degree inside) fail with the api module's invalid argument error
  // and leave made null.
  static outcome make(int degree_u, int num_u, int degree_v, int num_v, const position* ctrlpts,
                      const double* weights, int num_knots_u, const double* knots_u, int num_knots_v,
                      const double* knots_v, bs3_surface& made);
};
}  // namespace Yvk
using Yvk::bs3_surface_xs;

// The data of bs3_surface_to_array (kernel/surface_conversion.h) made into
// a surface again: rational flags (either set: weights are read), forms
// (2: the direction was read periodic and is made so when its data still
// are), pole codes, counts, control points, weights and knots. Points
// closer than point_tol and knots closer than knot_tol count as equal when
// the periodic form is recognised. flag is kept for the kernel's signature
// and must be 0. Null for data that make refuses.
bs3_surface bs3_surface_from_ctrlpts(int degree_u, int rational_u, int form_u, int pole_u, int num_u, int degree_v,
                                     int rational_v, int form_v, int pole_v, int num_v, const position* ctrlpts,
                                     const double* weights, double point_tol, int num_knots_u, const double* knots_u,
                                     int num_knots_v, const double* knots_v, double knot_tol, int flag = 0);

class spline;
// A spline surface over the data, which it takes over (null: none made); the
// caller deletes it.
spline* make_spline(bs3_surface data);
