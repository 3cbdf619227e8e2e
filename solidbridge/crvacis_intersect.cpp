// Where a curve meets another curve, itself, a line segment or a circular
// arc, in the host's list of intersection points. Lines and arcs are made as
// temporary edges for the call.
#include <cmath>

#include "kernel/api.h"
#include "kernel/intersections.h"
#include "kernelshim/acisobjects.h"
#include "solidbridge/crvacis.h"
#include "solidbridge/crvgeometry.h"
#include "solidbridge/crvutil.h"
#include "solidbridge/modldelete.h"
#include "solidbridge/modlreport.h"

namespace {
using crvutil::positionOf;
using crvutil::vectorOf;

constexpr double kSideStep = 1e-5;  // parameter step to the segments beside a point
// Within this distance of zero the direction counts as running along the line, on neither side.
constexpr double kSideTol = 1e-7;

void deleteCurveIntersections(curve_curve_int*& records) { acisDeleteCurveCurveInt(records); }

// The caller passes its own line number, so the report names the place of the kernel call and not
// this helper. False means the call failed.
bool reported(outcome& result, int line) {
  return modelerReportOutcome(result, nullptr, true, crvutil::kAcisSourceFile, line);
}

// The parameter on the first curve is passed apart from the record because
// modelerIntersectCurveLine may have adjusted it; the second one is taken from the record as it
// is.
void addRecord(CurveIntxnPtList& list, const curve_curve_int* r, double param1, CurveSegIntType* types1,
               CurveSegIntType* types2) {
  list.addPoint(r->int_point.x(), r->int_point.y(), r->int_point.z(), param1, r->param2, types1, types2, 0);
}

// The piece of the curve with parameters below the intersection, or the one above it.
enum class Segment { kBefore, kAfter };

// The side of the line on which the curve runs next to the point at t.
CurveSegIntType classifyLineCrossing(Segment segment, const ENTITY* curve, double t, double tNear,
                                     curve_curve_rel rel, const vector& side) {
  OvGePoint3d p;
  OvGeVector3d d1, d2;
  vector direction;
  if (rel == cur_cur_tangent) {
    // The curve's bending shows the side of a touch.
    modelerEvalCurve(curve, tNear, p, &d1, &d2);
    direction = vectorOf(d2);
  } else {
    modelerEvalCurve(curve, t, p, &d1, &d2);
    direction = vectorOf(d1);
    // The first derivative points towards growing parameters, while the piece before the point
    // leaves it the other way. For a curve going along (0,1) with side (0,1), the piece after the
    // point gives +1, on the side, and the piece before gives -1, on the other side.
    if (segment == Segment::kBefore) direction = -direction;
  }
  const double dot = normalise(direction) % side;  // a zero direction stays zero
  const bool touch = rel == cur_cur_tangent;
  if (dot > kSideTol) return touch ? kCurveSegOnSideTouching : kCurveSegOnSide;
  if (dot < -kSideTol) return touch ? kCurveSegOnOtherSideTouching : kCurveSegOnOtherSide;
  // Neither side won: the piece lies on the line if the kernel says so, otherwise the question
  // stays open.
  return rel == cur_cur_coin ? kCurveSegCoincident : kCurveSegUndecided;
}

bool isEllipseEdge(const EDGE* edge) { return edge && edge->geometry() && is_ELLIPSE(edge->geometry()); }
}  // namespace

// Adds isolated meetings only and returns how many were added. 0 can mean no such point or a
// failed, reported kernel call.
int modelerIntersectCurveCurve(const ENTITY* curve1, const ENTITY* curve2, CurveIntxnPtList& list) {
  curve_curve_int* records = nullptr;
  outcome result = api_inter_ed_ed(entityToEdge(curve1), entityToEdge(curve2), records);
  if (!reported(result, __LINE__)) return 0;
  int added = 0;
  CurveSegIntType types[2] = {kCurveSegUndecided, kCurveSegUndecided};
  for (const curve_curve_int* r = records; r; r = r->next) {
    // A record that touches a coincident stretch on either side marks an end of an overlap, not a
    // crossing, and isn't counted.
    if (r->low_rel == cur_cur_coin || r->high_rel == cur_cur_coin) continue;
    addRecord(list, r, r->param1, types, types);
    ++added;
  }
  deleteCurveIntersections(records);
  return added;
}

// Unlike modelerIntersectCurveCurve it doesn't drop records of coincident stretches, so for
// overlapping curves the two can return different counts.
int modelerIntersectCurveCurve2(const ENTITY* curve1, const ENTITY* curve2, CurveIntxnPtList& list) {
  curve_curve_int* records = nullptr;
  api_intersect_curves(entityToEdge(curve1), entityToEdge(curve2), 1, records);
  int added = 0;
  CurveSegIntType types[2] = {kCurveSegUndecided, kCurveSegUndecided};
  for (const curve_curve_int* r = records; r; r = r->next, ++added) addRecord(list, r, r->param1, types, types);
  deleteCurveIntersections(records);
  return added;
}

// Only an INTCURVE is examined; a missing edge or another kind of curve gives 0 without asking the
// kernel. Each record's two relations are passed on as coincident or undecided.
int modelerIntersectCurveWithSelf(const ENTITY* curve, CurveIntxnPtList& list) {
  EDGE* edge = curve ? entityToEdge(curve) : nullptr;
  CURVE* geometry = edge ? edge->geometry() : nullptr;
  if (!geometry || !is_INTCURVE(geometry)) return 0;
  bs3_curve spline = curveSpline(curve);
  curve_curve_int* records = nullptr;
  kernel_frame(bb_none, [&] { records = bs3_curve_self_int(spline); });
  int added = 0;
  for (const curve_curve_int* r = records; r; r = r->next, ++added) {
    CurveSegIntType types[2] = {r->low_rel == cur_cur_coin ? kCurveSegCoincident : kCurveSegUndecided,
                                r->high_rel == cur_cur_coin ? kCurveSegCoincident : kCurveSegUndecided};
    addRecord(list, r, r->param1, types, types);
  }
  deleteCurveIntersections(records);
  return added;
}

// Without a normal the points are added with no segment types. With one, each point also tells on
// which side of the line the curve runs just before and just after it. The temporary line edge is
// deleted on both the failing and the normal way out.
int modelerIntersectCurveLine(const ENTITY* curve, const OvGePoint3d& lineStart, const OvGePoint3d& lineEnd,
                              CurveIntxnPtList& list, const OvGeVector3d* normal) {
  EDGE* line = nullptr;
  outcome result = api_mk_ed_line(positionOf(lineStart), positionOf(lineEnd), line);
  if (!reported(result, __LINE__)) return 0;
  EDGE* edge = entityToEdge(curve);
  curve_curve_int* records = nullptr;
  result = api_inter_ed_ed(edge, line, records);
  if (!reported(result, __LINE__)) {
    modelerDeleteEntity(line);
    return 0;
  }
  vector side;
  bool closed = false;
  if (normal) {
    const STRAIGHT* s = static_cast<const STRAIGHT*>(line->geometry());
    // Normal times line direction points sideways from the line, in the plane of the normal:
    // (0,0,1) times (1,0,0) gives (0,1,0), the left of a line running along x.
    side = vectorOf(*normal) * s->direction();
    // Start and end being the same vertex makes the curve closed, so a point at one end of the
    // range still has a neighbour at the other.
    closed = edge->start() == edge->end();
  }
  const bool ellipse = isEllipseEdge(edge);
  int added = 0;
  for (curve_curve_int* r = records; r; r = r->next, ++added) {
    double t = r->param1;
    // Works on the local copy, which is why t and not r->param1 goes into the list and the side
    // tests.
    if (ellipse) fixCurveParam(edge, t);
    if (!normal) {
      addRecord(list, r, t, nullptr, nullptr);
      continue;
    }
    double lo = 0, hi = 0;
    modelerGetCurveParams(curve, lo, hi);
    // This value stays for a piece that doesn't exist, as before the start or after the end of an
    // open curve.
    CurveSegIntType types[2] = {kCurveSegNone, kCurveSegNone};
    // At the start of a closed curve the piece before the point lies at the end of the range. With
    // a range of 0 to 6.283 and t = 0, a touch is judged at hi - 1e-5.
    if (t > lo + kSideStep)
      types[0] = classifyLineCrossing(Segment::kBefore, curve, t, t - kSideStep, r->low_rel, side);
    else if (closed)
      types[0] = classifyLineCrossing(Segment::kBefore, curve, t, hi - kSideStep, r->low_rel, side);
    // The mirror case: with t at the end of a closed curve, the piece after it begins at lo +
    // 1e-5.
    if (hi - kSideStep > t)
      types[1] = classifyLineCrossing(Segment::kAfter, curve, t, t + kSideStep, r->high_rel, side);
    else if (closed)
      types[1] = classifyLineCrossing(Segment::kAfter, curve, t, lo + kSideStep, r->high_rel, side);
    addRecord(list, r, t, types, nullptr);
  }
  deleteCurveIntersections(records);
  modelerDeleteEntity(line);
  return added;
}

// The arc becomes a temporary ellipse edge of ratio 1. The reference vector isn't normalised, so
// it must have unit length for the radius to hold, and the angles are counted from it.
int modelerIntersectCurveArc(const ENTITY* curve, const OvGePoint3d& centre, const OvGeVector3d& normal,
                             const OvGeVector3d& reference, double radius, double startAngle, double endAngle,
                             CurveIntxnPtList& list) {
  const position c = positionOf(centre);
  const unit_vector n = normalise(vectorOf(normal));
  const vector major = vectorOf(reference) * radius;
  EDGE* arc = nullptr;
  outcome result = api_mk_ed_ellipse(c, n, major, 1.0, 0.0, 1.0, arc);
  if (!reported(result, __LINE__)) return 0;
  kernel_frame(bb_none, [&] {
    ELLIPSE* k = static_cast<ELLIPSE*>(arc->geometry());
    k->set_centre(c);
    k->set_major_axis(major);
  });
  // The edge was made with the range 0 to 1 as a start; the wanted angles must be set before the
  // intersection, which works on the edge's range.
  setEdgeParamRange(arc, startAngle, endAngle);
  curve_curve_int* records = nullptr;
  result = api_inter_ed_ed(entityToEdge(curve), arc, records);
  if (!reported(result, __LINE__)) {
    modelerDeleteEntity(arc);
    return 0;
  }
  int added = 0;
  for (const curve_curve_int* r = records; r; r = r->next, ++added) addRecord(list, r, r->param1, nullptr, nullptr);
  // Released after the loop, which still follows the next pointers of the records.
  deleteCurveIntersections(records);
  modelerDeleteEntity(arc);
  return added;
}
