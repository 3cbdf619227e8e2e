// OvGeNurbCurve2d: the exact conversion of a circular arc; the rest is
// shared with OvGeNurbCurve3d (genurbcurve.inc).
#include "host/genurbcurve2d.h"

#include "host/gecircarc2d.h"
#include "host/gelineseg2d.h"
#include "host/gematrix2d.h"
#include "standin/host/ge/gedim.h"

using Dim = ge_internal::Dim2;
#define GE_CLASS_NAME OvGeNurbCurve2d
#include "standin/host/ge/genurbcurve.inc"

OvGeNurbCurve2d::OvGeNurbCurve2d(const OvGeCircArc2d& arc) {
  // The unit circle's rational quadratic mapped into the arc's frame (a
  // rational curve follows an affine map of its points).
  OvArray<double> knots;
  OvArray<Homog> unit;
  ge_internal::unitArcNurbs(arc.startAng(), arc.endAng(), knots, unit);
  const OvGeVector2d ref = arc.refVec();
  const OvGeVector2d perp = arc.isClockWise() ? OvGeVector2d(ref.y, -ref.x) : OvGeVector2d(-ref.y, ref.x);
  OvArray<OvGePoint2d> points;
  OvArray<double> weights;
  for (const Homog& h : unit) {
    points.append(arc.center() + (ref * h.x + perp * h.y) * arc.radius());
    weights.append(h.w);
  }
  set(2, OvGeKnotVector(knots), points, weights);
}
