// Line segments, edge copies, and curves projected onto a plane along a
// direction: lines by their end points, ellipses by their projected centre
// and principal axes (or the segment an ellipse seen edge-on becomes),
// splines by the spline projection.
#include <cmath>

#include "kernel/api.h"
#include "solidbridge/crvacis.h"
#include "solidbridge/crvacis_edits.h"
#include "solidbridge/crvgeometry.h"
#include "solidbridge/crvutil.h"
#include "solidbridge/crvutil_projection.h"
#include "solidbridge/modlcopy.h"
#include "solidbridge/modldelete.h"
#include "solidbridge/modlintf_session.h"
#include "solidbridge/modlmessages.h"
#include "solidbridge/modlreport.h"

namespace {
using crvutil::pointOf;
using crvutil::positionOf;
using crvutil::vectorOf;

using crvutil::kTwoPi;
constexpr double kTol = crvutil::kParamTol;
constexpr double kTolSq = crvutil::kPointTolSq;
constexpr double kPi = 3.141592653589793;

bool reported(outcome& result, int line) {
  return modelerReportOutcome(result, nullptr, true, crvutil::kAcisSourceFile, line);
}

// The projection along u onto the plane (origin, unit normal n).
struct Projection {
  position origin;
  unit_vector n, u;
  position of(const position& x) const {
    position out;
    projectPointAlongDirection(x, origin, n, u, out);
    return out;
  }
};

// The projection the arguments ask for; false for a null normal or a
// direction that lies in the plane (it would send points to infinity).
bool projectionOf(const OvGePoint3d& planePoint, const OvGeVector3d& planeNormal, const OvGeVector3d* direction,
                  Projection& p) {
  const vector n = vectorOf(planeNormal);
  const vector u = direction ? vectorOf(*direction) : n;
  if (n.len_sq() <= kTolSq || u.len_sq() <= kTolSq) return false;
  p = {positionOf(planePoint), normalise(n), normalise(u)};
  return std::fabs(p.u % p.n) > kTol;
}

void printMessage(unsigned id) {
  const modlintf::HostCallbacks& host = modlintf::host();
  if (host.print) host.print(u"%s", modelerMessageText(id).c_str());
}

// The segment an ellipse seen edge-on becomes: its extreme points where the
// edge's range holds them, else the projected ends of the edge.
ENTITY* edgeOnSegment(const ENTITY* curve, const Projection& p, const position& centre, const vector& major,
                      const vector& minor) {
  position c = centre, end1, end2;
  double t = 0;
  if (!projectEllipseEdgeOn(p.origin, p.n, p.u, c, major, minor, end1, end2, t)) return nullptr;
  EDGE* edge = entityToEdge(curve);
  double t1 = t, t2 = t + kPi, start = 0, end = 0;
  fixCurveParam(edge, t1);
  fixCurveParam(edge, t2);
  modelerGetCurveParams(curve, start, end);
  const bool in1 = start <= t1 && t1 <= end, in2 = start <= t2 && t2 <= end;
  position first = end1, second = end2;
  if (!in1 || !in2) {
    OvGePoint3d s, e;
    modelerGetCurveEnds(curve, s, e);
    const position ps = p.of(positionOf(s)), pe = p.of(positionOf(e));
    if (!in1 && !in2) {
      first = ps;
      second = pe;
    } else {
      // The extreme outside the range gives way to the projected end farther
      // from the one inside.
      const position& inside = in1 ? end1 : end2;
      const position& farther = (pe - inside).len() > (ps - inside).len() ? pe : ps;
      (in1 ? second : first) = farther;
    }
  }
  return modelerCreateLineSegment(pointOf(first), pointOf(second), is_BODY(curve) ? 1 : 0);
}
}  // namespace

ENTITY* modelerCreateLineSegment(const OvGePoint3d& start, const OvGePoint3d& end, int asWire) {
  EDGE* edge = nullptr;
  outcome result = api_mk_ed_line(positionOf(start), positionOf(end), edge);
  if (!reported(result, __LINE__)) return nullptr;
  if (!asWire) return edge;
  BODY* body = nullptr;
  result = api_make_ewire(1, &edge, body, nullptr);
  if (!reported(result, __LINE__)) {
    modelerDeleteEntity(edge);
    return nullptr;
  }
  return body;
}

EDGE* modelerCurveDataToEdge(ENTITY* curve) {
  EDGE* copy = nullptr;
  outcome result = api_edge(entityToEdge(curve), copy);
  if (!reported(result, __LINE__)) return nullptr;
  return copy;
}

ENTITY* modelerProjectCurve(const ENTITY* curve, const OvGePoint3d& planePoint, const OvGeVector3d& planeNormal,
                            const OvGeVector3d* direction) {
  EDGE* edge = curve ? entityToEdge(curve) : nullptr;
  CURVE* geometry = edge ? edge->geometry() : nullptr;
  if (!geometry) return nullptr;
  switch (geometry->identity(0)) {
    case ELLIPSE_TYPE:
      return modelerCreateEllipseProjection(curve, planePoint, planeNormal, direction);
    case INTCURVE_TYPE:
      return modelerCreateSplineCurveProjection(curve, planePoint, planeNormal, direction);
    case STRAIGHT_TYPE:
      return modelerCreateLineSegmentProjection(curve, planePoint, planeNormal, direction);
    default:
      return nullptr;
  }
}

ENTITY* modelerCreateLineSegmentProjection(const ENTITY* line, const OvGePoint3d& planePoint,
                                           const OvGeVector3d& planeNormal, const OvGeVector3d* direction) {
  Projection p;
  if (!line || !projectionOf(planePoint, planeNormal, direction, p)) return nullptr;
  EDGE* source = entityToEdge(line);
  if (!source || !source->geometry() || !is_STRAIGHT(source->geometry())) return nullptr;
  ENTITY* copy = nullptr;
  if (modelerCopyEntity(const_cast<ENTITY*>(line), copy) != Vorn::eOK || !copy) return nullptr;
  EDGE* edge = entityToEdge(copy);
  const position s = p.of(edge->start_pos()), e = p.of(edge->end_pos());
  outcome result = kernel_frame(bb_normal, [&] {
    static_cast<STRAIGHT*>(edge->geometry())->set_root_point(s);
    vector dir = normalise(e - s);
    if (dir.len_sq() < kTolSq) {
      // No length left: a direction in the plane.
      const unit_vector& n = p.n;
      dir = std::fabs(n.x()) > std::fabs(n.y()) ? normalise(vector(n.z(), 0, -n.x()))
                                                 : normalise(vector(0, n.z(), -n.y()));
    }
    static_cast<STRAIGHT*>(edge->geometry())->set_direction(normalise(dir));
    edge->start()->geometry()->set_coords(s);
    edge->end()->geometry()->set_coords(e);
    // The range follows the moved vertices, as the edge's ends define it.
    edge->set_param_range();
  });
  if (!result.ok()) {
    modelerDeleteEntity(copy);
    return nullptr;
  }
  return copy;
}

ENTITY* modelerCreateEllipseProjection(const ENTITY* ellipse, const OvGePoint3d& planePoint,
                                       const OvGeVector3d& planeNormal, const OvGeVector3d* direction) {
  EDGE* edge = ellipse ? entityToEdge(ellipse) : nullptr;
  CURVE* geometry = edge ? edge->geometry() : nullptr;
  Projection p;
  if (!geometry || !is_ELLIPSE(geometry) || !projectionOf(planePoint, planeNormal, direction, p)) return nullptr;
  const ELLIPSE* k = static_cast<const ELLIPSE*>(geometry);
  const unit_vector n = k->normal();
  const vector sourceMajor = k->major_axis();
  const vector sourceMinor = k->radius_ratio() * (n * sourceMajor);
  if (std::fabs(p.u % n) <= kTol) return edgeOnSegment(ellipse, p, k->centre(), sourceMajor, sourceMinor);

  position centre = k->centre();
  vector major = sourceMajor, minor = sourceMinor;
  projectEllipseData(p.origin, p.n, p.u, centre, major, minor);
  double sourceStart = 0, sourceEnd = 0;
  modelerGetCurveParams(ellipse, sourceStart, sourceEnd);
  OvGePoint3d s, e;
  modelerGetCurveEnds(ellipse, s, e);
  // The parameters of the projected ends on the projected ellipse: with x
  // and y along its axes, x = |M| cos t and y = |m| sin t.
  const unit_vector u = normalise(major), w = normalise(p.n * major);
  const double a = major.len(), b = minor.len();
  auto paramOf = [&](const OvGePoint3d& x) {
    const vector d = p.of(positionOf(x)) - centre;
    return std::atan2((w % d) * a, (u % d) * b);
  };
  double start = paramOf(s), end = paramOf(e);
  const double nn = p.n % n, un = p.u % n, nu = p.n % p.u;
  if ((std::fabs(nn) > kTol && nn < 0) || (std::fabs(nn) <= kTol && un != 0 && nu != 0 && (un < 0) != (nu < 0)))
    std::swap(start, end);
  if (sourceEnd - sourceStart >= kTwoPi - kTol)
    end = start + kTwoPi;
  else if (end < start)
    end += kTwoPi;  // the same arc, counted on from its start
  double ratio = b / a;
  if (std::fabs(ratio) <= get_resabs()) {
    printMessage(modlmsg::kFlatEllipse);
    ratio = get_resabs();
  }
  ENTITY* result = nullptr;
  if (is_BODY(ellipse)) {
    result = modelerCreateEllipse(pointOf(centre), planeNormal, vectorOf(major), ratio, start, end, 1);
  } else if (ellipse->identity(1) == EDGE_TYPE) {
    EDGE* made = nullptr;
    outcome r = api_mk_ed_ellipse(centre, p.n, major, ratio, start, end, made);
    if (!modelerReportOutcome(r, nullptr, true, crvutil::kAcisSourceFile, __LINE__)) return nullptr;
    result = made;
  }
  if (result) modelerNormalizeRadiusRatio(result);
  return result;
}
