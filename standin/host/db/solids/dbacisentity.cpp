// Kernel edges as host curves. The database library sits on the kernel, so
// this stand-in reads the kernel stand-in's edges and curves directly.
#include <cmath>

#include "host/dbacis.h"
#include "host/dbarc.h"
#include "host/dbcircle.h"
#include "host/dbellipse.h"
#include "host/dbline.h"
#include "host/dbspline.h"
#include "kernel/curves.h"
#include "kernel/frame.h"
#include "kernel/topology.h"
#include "standin/host/db/entities/dbgeom.h"

namespace db = standin::host::db;

namespace {

// Turns a kernel edge into a newly allocated host curve: a line, circle, arc, ellipse or spline,
// chosen by the type of the edge's curve. acisEntity2OvDbEntity reads the curve and the edge's
// parameter range inside a kernel frame and passes both to ellipseEntity or splineEntity, while a
// straight edge needs only its two end positions. The result is null for an entity that is no
// edge, an edge without geometry, a curve type with no case, or a spline that could not be built.
OvGePoint3d pointOf(const position& p) { return OvGePoint3d(p.x(), p.y(), p.z()); }
OvGeVector3d vectorOf(const vector& v) { return OvGeVector3d(v.x(), v.y(), v.z()); }

OvDbEntity* ellipseEntity(const ellipse& e, double t0, double t1) {
  // Takes the curve's own parameter offset out of both ends, so that the angles below count from
  // the major axis.
  t0 -= e.param_off();
  t1 -= e.param_off();
  const OvGePoint3d centre = pointOf(e.centre());
  const OvGeVector3d normal = vectorOf(e.normal());
  const bool whole = std::fabs(t1 - t0 - db::kTwoPi) < 1e-10;
  if (std::fabs(e.radius_ratio() - 1) < 1e-10) {
    const double radius = e.major_axis().len();
    if (whole) return new OvDbCircle(centre, normal, radius);
    // Arc angles count from the normal's reference direction.
    OvGeVector3d x, y;
    db::ecsAxes(normal, x, y);
    const OvGeVector3d major = vectorOf(e.major_axis());
    // The angle from the reference direction to the major axis. With the major axis along y, phi
    // is pi/2, and an edge running from 0 to pi/2 becomes an arc from pi/2 to pi.
    const double phi = std::atan2(major.dotProduct(y), major.dotProduct(x));
    return new OvDbArc(centre, normal, radius, t0 + phi, t1 + phi);
  }
  return new OvDbEllipse(centre, normal, vectorOf(e.major_axis()), e.radius_ratio(), t0, t1);
}

OvDbEntity* splineEntity(const intcurve& c, const interval& range) {
  bs3_curve piece = bs3_curve_subset(c.cur(), range);
  if (!piece) return nullptr;
  int dim = 0, degree = 0, rational = 0, count = 0, knotCount = 0;
  position* points = nullptr;
  double *weights = nullptr, *knots = nullptr;
  bs3_curve_to_array(piece, dim, degree, rational, count, points, weights, knotCount, knots);
  bs3_curve_delete(piece);
  OvGePoint3dArray hostPoints;
  OvArray<double> hostWeights, hostKnots;
  for (int i = 0; i < count; ++i) hostPoints.append(pointOf(points[i]));
  // The null test sits in the loop condition, so a curve without weights leaves hostWeights empty.
  for (int i = 0; weights && i < count; ++i) hostWeights.append(weights[i]);
  for (int i = 0; i < knotCount; ++i) hostKnots.append(knots[i]);
  delete[] points;
  delete[] weights;
  delete[] knots;
  auto* spline = new OvDbSpline(degree, rational != 0, false, false, hostPoints, hostKnots, hostWeights);
  if (!spline) return nullptr;  // the class allocation gave no memory
  if (spline->isNull()) {
    delete spline;
    return nullptr;
  }
  return spline;
}

}  // namespace

OvDbEntity* acisEntity2OvDbEntity(int, ENTITY* entity, int, int, OvGeVector3d*, int) {
  // The type is tested here because the static_cast below does not test it.
  if (!entity || entity->identity(1) != EDGE_TYPE) return nullptr;
  auto* edge = static_cast<EDGE*>(entity);
  OvDbEntity* made = nullptr;
  kernel_frame(bb_none, [&] {
    const CURVE* geometry = edge->geometry();
    // Leaves only the lambda; made is still null and is returned as such.
    if (!geometry) return;
    const curve& c = geometry->equation();
    const interval range = edge->param_range();
    switch (c.type()) {
      case straight_type:
        made = new OvDbLine(pointOf(edge->start_pos()), pointOf(edge->end_pos()));
        break;
      case ellipse_type:
        made = ellipseEntity(static_cast<const ellipse&>(c), range.start_pt(), range.end_pt());
        break;
      case intcurve_type:
        made = splineEntity(static_cast<const intcurve&>(c), range);
        break;
      default:
        break;
    }
  });
  return made;
}
