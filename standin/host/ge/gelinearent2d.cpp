// OvGeLinearEnt2d, OvGeLine2d, OvGeLineSeg2d: the plane's cross product and
// line crossing, and the overlap of two lines; the rest is shared with the 3D
// classes (gelinearent.inc).
#include "host/gelinearent2d.h"

#include <cmath>

#include "host/geboundblock2d.h"
#include "host/geline2d.h"
#include "host/gelineseg2d.h"
#include "host/gematrix2d.h"
#include "standin/host/ge/gedim.h"

namespace {

double crossLength(const OvGeVector2d& d, const OvGeVector2d& v) { return std::fabs(d.x * v.y - d.y * v.x); }

// p1 + t * v1 = p2 + s * v2
void crossingParams(const OvGePoint2d& p1, const OvGeVector2d& v1, const OvGePoint2d& p2, const OvGeVector2d& v2,
                    double& t, double& s) {
  const OvGeVector2d d = p2 - p1;
  const double cross = v1.x * v2.y - v1.y * v2.x;
  t = (d.x * v2.y - d.y * v2.x) / cross;
  s = (d.x * v1.y - d.y * v1.x) / cross;
}

}  // namespace

using Dim = ge_internal::Dim2;
#include "standin/host/ge/gelinearent.inc"

bool OvGeLinearEnt2d::overlap(const OvGeLinearEnt2d& line, OvGeLinearEnt2d*& overlap, const OvGeTol& tol) const {
  if (!isColinearTo(line, tol)) return false;
  // The other's range expressed in this entity's parameter.
  OvGeInterval other;
  line.getInterval(other);
  OvGeInterval mapped;
  const double lengthSqrd = mVector.lengthSqrd();
  auto toThis = [&](double s) { return (line.evalPoint(s) - mPoint).dotProduct(mVector) / lengthSqrd; };
  if (mVector.dotProduct(line.mVector) > 0.0) {
    if (other.isBoundedBelow()) mapped.setLower(toThis(other.lowerBound()));
    if (other.isBoundedAbove()) mapped.setUpper(toThis(other.upperBound()));
  } else {
    if (other.isBoundedBelow()) mapped.setUpper(toThis(other.lowerBound()));
    if (other.isBoundedAbove()) mapped.setLower(toThis(other.upperBound()));
  }
  OvGeInterval own;
  getInterval(own);
  OvGeInterval common;
  if (!own.intersectWith(mapped, common)) return false;
  if (common.isUnBounded()) {
    overlap = new OvGeLine2d(mPoint, mVector);
    return true;
  }
  if (!common.isBounded()) return false;  // half-bounded parts need rays, which no caller uses
  const OvGePoint2d a = evalPoint(common.lowerBound());
  const OvGePoint2d b = evalPoint(common.upperBound());
  if (a.isEqualTo(b, tol)) return false;
  overlap = new OvGeLineSeg2d(a, b);
  return true;
}
