// Knot vectors of B-spline surface data, read through the surface edit
// object (outside any kernel frame; these routines never raise).
#include "solidbridge/modlsurface_knots.h"

#include <algorithm>
#include <vector>

namespace {
// Copies the u or v knots of B-spline surface data into the host's knot vector, one routine
// serving both directions.
void knotsOf(bs3_surface data, OvGeKnotVector& knots, bool trulyPeriodic, bool inU) {
  const bs3_surface_const_xs xs(data);
  const int n = inU ? xs.num_knots_u() : xs.num_knots_v();
  QVR_BS3_SURFACE_EDIT edit(data);
  const bool periodic = inU ? xs.periodic_u() : xs.periodic_v();
  // The order of the tests matters: the data is switched to its truly periodic view only when the
  // caller wants it and the direction is periodic.
  const bool truly =
      trulyPeriodic && periodic && (inU ? edit.set_truly_periodic_u(true) : edit.set_truly_periodic_v(true));
  std::vector<double> buffer(n);
  if (inU)
    edit.knots_u(buffer.data());
  else
    edit.knots_v(buffer.data());
  const int d = truly ? (inU ? xs.degree_u() : xs.degree_v()) : 0;
  // With 12 knots, degree 3 and the view granted, 12 - 6 = 6 knots stay, those at 3 to 8.
  // Otherwise d is 0 and all stay.
  knots.setPhysicalLength(std::max(0, n - 2 * d));
  knots.setLogicalLength(0);
  for (int i = d; i < n - d; ++i) knots.append(buffer[i]);
}
}  // namespace

void getNurbsSurfaceKnotsU(bs3_surface data, OvGeKnotVector& knots, bool trulyPeriodic) {
  knotsOf(data, knots, trulyPeriodic, true);
}
void getNurbsSurfaceKnotsV(bs3_surface data, OvGeKnotVector& knots, bool trulyPeriodic) {
  knotsOf(data, knots, trulyPeriodic, false);
}
