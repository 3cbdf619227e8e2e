// Edge geometry data for the host's curve entities, region plane
// comparison and adjacent face normals.
#include <cmath>

#include "host/gepoint3d.h"
#include "host/gevector3d.h"
#include "kernel/api.h"
#include "solidbridge/iswhat.h"
#include "solidbridge/modledgedata.h"
#include "solidbridge/modlintf_shared.h"
#include "solidbridge/modlwires.h"

namespace {
// Turns kernel edges, vertices and planar faces into host points, vectors and angles. The curve
// getters first test the entity's kind and fail before writing their outputs if it does not match.
// Circle data comes from the arc getter, which in turn builds on the ellipse getter and
// re-measures the angles from an axis derived from the normal. Plane normals are turned with the
// face's sense before they are compared or returned.
constexpr double kTwoPi = 6.283185307179586;

OvGePoint3d pointOf(const VERTEX* v) {
  const position& p = v->geometry()->coords();
  return OvGePoint3d(p.x(), p.y(), p.z());
}
OvGeVector3d vectorOf(const vector& v) { return OvGeVector3d(v.x(), v.y(), v.z()); }

// The angle about n from a to b, in [0, 2 pi].
double angleAboutAxis(const vector& n, const vector& a, const vector& b) {
  const vector u = normalise(a * n);
  const vector v = normalise(b * n);
  const double d = u % v;
  // Rounding can push the dot of two unit vectors just past 1 or -1, where acos would return NaN.
  double angle = d > 1 ? 0 : d < -1 ? M_PI : std::acos(d);
  if (((a * b) % n) < 0) angle = -angle;
  if (angle < 0) angle += kTwoPi;
  if (angle > kTwoPi) angle -= kTwoPi;
  return angle;
}

FACE* firstFace(BODY* body) {
  LUMP* l = body ? body->lump() : nullptr;
  SHELL* s = l ? l->shell() : nullptr;
  return s ? s->first_face() : nullptr;
}

// The plane's normal of a coedge's face, turned with the face; false when
// the coedge lies on no planar face.
bool planarNormal(const COEDGE* c, OvGeVector3d& normal) {
  LOOP* loop = c ? c->loop() : nullptr;
  FACE* face = loop ? loop->face() : nullptr;
  SURFACE* s = face ? face->geometry() : nullptr;
  // On false the normal is left as it was; modelerGetAdjacentFaceNormal relies on this to keep its
  // zero vectors.
  if (!s || !is_PLANE(s)) return false;
  plane p = static_cast<PLANE*>(s)->equation();
  if (face->sense() == REVERSED) p.negate();
  normal = vectorOf(p.normal());
  return true;
}
}  // namespace

double normalizeAngle(double angle) {
  // fmod keeps the sign of its argument, so -pi/2 stays negative and needs one turn added to
  // become 3 pi/2.
  double a = std::fmod(angle, kTwoPi);
  return a < 0 ? a + kTwoPi : a;
}

Vorn::ErrorStatus getLineData(ENTITY* entity, OvGePoint3d& start, OvGePoint3d& end) {
  if (!isLine(entity)) return Vorn::eGeneralModelingFailure;
  EDGE* e = entityEdge(entity);
  if (!e->start() || !e->end()) return Vorn::eGeneralModelingFailure;
  start = pointOf(e->start());
  end = pointOf(e->end());
  return Vorn::eOK;
}

Vorn::ErrorStatus modelerGetPointData(ENTITY* entity, OvGePoint3d& point) {
  if (!modelerIsPoint(entity)) return Vorn::eGeneralModelingFailure;
  // A point arrives either as a bare vertex or as an entity with an edge, whose start vertex then
  // stands for it.
  if (entity->identity(1) == VERTEX_TYPE) {
    point = pointOf(static_cast<VERTEX*>(entity));
    return Vorn::eOK;
  }
  EDGE* e = entityEdge(entity);
  if (!e || !e->start()) return Vorn::eGeneralModelingFailure;
  point = pointOf(e->start());
  return Vorn::eOK;
}

Vorn::ErrorStatus getEllipseData(ENTITY* entity, OvGePoint3d& center, OvGeVector3d& normal, OvGeVector3d& majorAxis,
                                 double& radiusRatio, double& startParam, double& endParam) {
  if (!isEllipse(entity)) return Vorn::eGeneralModelingFailure;
  EDGE* e = entityEdge(entity);
  auto* k = static_cast<ELLIPSE*>(e->geometry());
  center.set(k->centre().x(), k->centre().y(), k->centre().z());
  normal = vectorOf(k->normal());
  majorAxis = vectorOf(k->major_axis());
  radiusRatio = k->radius_ratio();
  interval range;
  {
    exception_save trap;
    trap.begin();
    range = e->param_range();
  }
  // A reversed edge runs against its curve, so its range is negated and swapped to give parameters
  // on the ellipse itself: an edge range of -2 to -0.5 becomes 0.5 to 2.
  if (e->sense() == REVERSED) {
    startParam = -range.end_pt();
    endParam = -range.start_pt();
  } else {
    startParam = range.start_pt();
    endParam = range.end_pt();
  }
  return Vorn::eOK;
}

Vorn::ErrorStatus getArcData(ENTITY* entity, OvGePoint3d& center, OvGeVector3d& normal, double& radius,
                             double& startAngle, double& endAngle) {
  if (!isArc(entity)) return Vorn::eGeneralModelingFailure;
  OvGeVector3d major;
  double ratio = 0, t0 = 0, t1 = 0;
  getEllipseData(entity, center, normal, major, ratio, t0, t1);
  radius = major.length();
  const double n[3] = {normal.x, normal.y, normal.z};
  double reference[3];
  arbitraryAxis(n, reference);
  const vector m = normalise(vector(major.x, major.y, major.z));
  // Ellipse parameters count from the major axis, so phi, the angle from the reference axis to the
  // major axis, has to be added to them.
  const double phi = angleAboutAxis(vector(n[0], n[1], n[2]), vector(reference[0], reference[1], reference[2]), m);
  startAngle = normalizeAngle(phi + t0);
  // Not normalised, so that the sweep is kept: phi = 3 pi/2 with parameters 0 to pi gives 3 pi/2
  // to 5 pi/2.
  endAngle = (t1 - t0) + startAngle;
  return Vorn::eOK;
}

Vorn::ErrorStatus getCircleData(ENTITY* entity, OvGePoint3d& center, OvGeVector3d& normal, double& radius) {
  if (!isCircle(entity)) return Vorn::eGeneralModelingFailure;
  double start = 0, end = 0;
  return getArcData(entity, center, normal, radius, start, end);
}

int coplanarRegions(BODY* a, BODY* b) {
  // The casts to PLANE below rest on this test, as the surface type is not checked again. Zero is
  // also the answer for a missing face or surface.
  if (!isRegion(a) || !isRegion(b)) return 0;
  FACE* fa = firstFace(a);
  FACE* fb = firstFace(b);
  if (!fa || !fb || !fa->geometry() || !fb->geometry()) return 0;
  plane pa = static_cast<PLANE*>(fa->geometry())->equation();
  plane pb = static_cast<PLANE*>(fb->geometry())->equation();
  if (fa->sense() == REVERSED) pa.negate();
  if (fb->sense() == REVERSED) pb.negate();
  return comparePlanes(pa, pb);
}

Vorn::ErrorStatus modelerGetAdjacentFaceNormal(ENTITY* entity, OvGeVector3d& normal1, OvGeVector3d& normal2) {
  if (!entity || entity->identity(1) != EDGE_TYPE) return Vorn::eGeneralModelingFailure;
  // Zero vectors mean that no planar face was found; the status is still eOK in that case.
  normal1.set(0, 0, 0);
  normal2.set(0, 0, 0);
  COEDGE* c = static_cast<EDGE*>(entity)->coedge();
  if (!c) return Vorn::eOK;
  COEDGE* partner = c->partner();
  if (planarNormal(c, normal1)) {
    if (partner) planarNormal(partner, normal2);
    return Vorn::eOK;
  }
  // With no planar face on the first side, the partner's normal moves up into normal1 and normal2
  // stays zero.
  if (partner) planarNormal(partner, normal1);
  return Vorn::eOK;
}
