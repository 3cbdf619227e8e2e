// OvGeLinearEnt3d, OvGeLine3d, OvGeLineSeg3d: the closest approach of two
// lines, and the plane and projected intersections; the rest is shared with
// the 2D classes (gelinearent.inc).
#include "host/gelinearent3d.h"

#include <cmath>

#include "host/geboundblock3d.h"
#include "host/geline3d.h"
#include "host/gelineseg3d.h"
#include "host/gematrix3d.h"
#include "host/geplane.h"
#include "host/geray3d.h"
#include "standin/host/ge/gedim.h"

namespace {

double crossLength(const OvGeVector3d& d, const OvGeVector3d& v) { return d.crossProduct(v).length(); }

// Closest approach of the two unbounded lines.
void crossingParams(const OvGePoint3d& p1, const OvGeVector3d& v1, const OvGePoint3d& p2, const OvGeVector3d& v2,
                    double& t, double& s) {
  const OvGeVector3d d = p2 - p1;
  const OvGeVector3d n = v1.crossProduct(v2);
  const double nn = n.lengthSqrd();
  t = d.crossProduct(v2).dotProduct(n) / nn;
  s = d.crossProduct(v1).dotProduct(n) / nn;
}

}  // namespace

using Dim = ge_internal::Dim3;
#include "standin/host/ge/gelinearent.inc"

bool OvGeLinearEnt3d::intersectWith(const OvGePlane& plane, OvGePoint3d& point, const OvGeTol& tol) const {
  return plane.intersectWith(*this, point, tol);
}

bool OvGeLinearEnt3d::projIntersectWith(const OvGeLinearEnt3d& line, const OvGeVector3d& projDir,
                                        OvGePoint3d& pointOnThis, OvGePoint3d& pointOnOther, const OvGeTol& tol) const {
  if (projDir.isZeroLength(tol)) return false;
  // Solve t * u1 - s * u2 = -w in the plane normal to projDir, where u1, u2
  // and w are the parts of v1, v2 and p1 - p2 normal to projDir.
  const OvGeVector3d n = projDir.normal(tol);
  auto flat = [&](const OvGeVector3d& v) { return v - n * v.dotProduct(n); };
  const OvGeVector3d u1 = flat(mVector);
  const OvGeVector3d u2 = flat(line.mVector);
  if (u1.isZeroLength(tol) || u2.isZeroLength(tol) || u1.isParallelTo(u2, tol)) return false;
  const OvGeVector3d w = flat(mPoint - line.mPoint);
  const double denom = u1.crossProduct(u2).dotProduct(n);
  const double t = -w.crossProduct(u2).dotProduct(n) / denom;
  const double s = -w.crossProduct(u1).dotProduct(n) / denom;
  if (!widenedRange(*this, tol).contains(t) || !widenedRange(line, tol).contains(s)) return false;
  pointOnThis = evalPoint(t);
  pointOnOther = line.evalPoint(s);
  return true;
}

OvGeRay3d& OvGeRay3d::set(const OvGePoint3d& point, const OvGeVector3d& vector) {
  mPoint = point;
  mVector = vector;
  return *this;
}

OvGeRay3d& OvGeRay3d::set(const OvGePoint3d& point1, const OvGePoint3d& point2) { return set(point1, point2 - point1); }

OvGeRay3d& OvGeRay3d::reverseParam() {
  mVector = -mVector;
  return *this;
}

void OvGeRay3d::getInterval(OvGeInterval& interval) const { interval.set(true, 0.0); }
