// Circles tangent to three splines (or through points in place of some)
// and lines tangent to two, through the kernel's spline solvers.
#include <cmath>

#include "kernel/api.h"
#include "kernel/curve_edits.h"
#include "solidbridge/crvacis_edits.h"
#include "solidbridge/crvutil.h"
#include "solidbridge/modlcurve.h"

namespace {
// Passes tangency problems to the spline solvers and copies the answers back into the caller's
// plain arrays of three doubles. Both entry points check their pointers, normalise the plane
// normal, and use SplineSide to get each spline and its sense, because the solvers work in curve
// parameters while callers give edge parameters. The arrays for points and the line's parameters
// serve as output, so callers lose the values they passed in.
position positionAt(const double* p) { return position(p[0], p[1], p[2]); }
void write(const position& p, double* out) {
  out[0] = p.x();
  out[1] = p.y();
  out[2] = p.z();
}

// The unit normal of a three-double array; false for a zero or bad one.
bool unitNormal(const double* n, unit_vector& unit) {
  const vector v(n[0], n[1], n[2]);
  const double l = v.len();
  // The negated test also catches NaN, and isfinite refuses a length that overflowed.
  if (!(l > 0) || !std::isfinite(l)) return false;
  unit = normalise(v);
  return true;
}

// The spline of a given curve and whether its edge runs against it.
struct SplineSide {
  bs3_curve spline = nullptr;
  bool reversed = false;
  explicit SplineSide(const ENTITY* curve) {
    EDGE* edge = entityToEdge(curve);
    spline = edgeBs3Curve(edge);
    reversed = edge && edge->sense() == REVERSED;
  }
};
}  // namespace

Vorn::ErrorStatus modelerCircleTangentTo3Curves(ENTITY* c1, double t1, double* p1, ENTITY* c2, double t2, double* p2,
                                                ENTITY* c3, double t3, double* p3, double* centre, double* normal,
                                                double& radius) {
  if (!p1 || !p2 || !p3 || !centre || !normal) return Vorn::eGeneralModelingFailure;
  unit_vector unit;
  if (!unitNormal(normal, unit)) return Vorn::eGeneralModelingFailure;
  ENTITY* curves[3] = {c1, c2, c3};
  double params[3] = {t1, t2, t3};
  bs3_curve splines[3] = {nullptr, nullptr, nullptr};
  for (int i = 0; i < 3; ++i) {
    // A null curve keeps a null spline, which tells the solver to use the given point in its
    // place. A curve that is given but has no spline is an error.
    if (!curves[i]) continue;
    SplineSide side(curves[i]);
    if (!side.spline) return Vorn::eGeneralModelingFailure;
    splines[i] = side.spline;
    if (side.reversed) params[i] = -params[i];
  }
  double* points[3] = {p1, p2, p3};
  // Holds the starting points on the way in and the solver's points on the way out.
  position positions[3] = {positionAt(p1), positionAt(p2), positionAt(p3)};
  position middle(0, 0, 0);
  // Starts as a failure, so a frame that ends early is not taken for success; the solver reports
  // success with 0.
  int s = 1;
  kernel_frame(bb_none,
               [&] { s = bs3_curve_arc_3curve_modified(splines, positions, params, unit, radius, middle); });
  // Written back even when the solver fails, so the point arrays and the centre are meaningful
  // only with eOK.
  for (int i = 0; i < 3; ++i) write(positions[i], points[i]);
  write(middle, centre);
  return s != 0 ? Vorn::eGeneralModelingFailure : Vorn::eOK;
}

Vorn::ErrorStatus modelerLineTangentTo2Curves(ENTITY* c1, double* t1, double* q1, ENTITY* c2, double* t2, double* q2,
                                              double* normal) {
  const int given = (c1 ? 1 : 0) + (c2 ? 1 : 0);
  // With no curves there is nothing to do, which counts as success; a single curve cannot define
  // the line.
  if (given == 0) return Vorn::eOK;
  if (given == 1) return Vorn::eGeneralModelingFailure;
  if (!t1 || !q1 || !t2 || !q2 || !normal) return Vorn::eGeneralModelingFailure;
  unit_vector unit;
  if (!unitNormal(normal, unit)) return Vorn::eGeneralModelingFailure;
  const SplineSide first(c1), second(c2);
  if (!first.spline || !second.spline) return Vorn::eGeneralModelingFailure;
  // Curve parameters for the solver, edge parameters back to the caller.
  double u1 = first.reversed ? -*t1 : *t1;
  double u2 = second.reversed ? -*t2 : *t2;
  position x1, x2;
  // Starts at 0, which means failure for this solver, the opposite of the circle solver's
  // convention.
  int ok = 0;
  kernel_frame(bb_none, [&] {
    ok = bs3_curve_line_tan_2crv(first.spline, u1, second.spline, u2, unit, x1, x2);
    if (!ok) return;
    // The starting values are copied because the inversion takes a pointer to its guess while its
    // result goes into u1 or u2. Inverting the tangent points gives the parameters that belong to
    // them.
    const double g1 = u1, g2 = u2;
    u1 = bs3_curve_invert(x1, get_resabs(), first.spline, &g1);
    u2 = bs3_curve_invert(x2, get_resabs(), second.spline, &g2);
  });
  // Returns before anything is written, so the parameters and points stay as given when no line is
  // found.
  if (!ok) return Vorn::eGeneralModelingFailure;
  *t1 = first.reversed ? -u1 : u1;
  *t2 = second.reversed ? -u2 : u2;
  write(x1, q1);
  write(x2, q2);
  return Vorn::eOK;
}
