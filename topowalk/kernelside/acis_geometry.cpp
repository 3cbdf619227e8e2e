// Type ids, curve copies, points, transforms and NURB forms of kernel
// geometry.
#include "topowalk/kernelside/acis_geometry.h"

#include <cmath>
#include <cstring>
#include <new>

#include "host/geexternalcurve3d.h"
#include "host/gematrix3d.h"
#include "host/genurbcurve3d.h"
#include "host/geknotvector.h"
#include "host/gepoint3d.h"
#include "host/gevector3d.h"
#include "kernel/curve_conversion.h"
#include "kernel/curve_edits.h"
#include "kernel/curves.h"
#include "kernel/frame.h"
#include "kernel/splines.h"
#include "kernel/topology.h"
#include "topowalk/kernelside/acis_queries.h"
#include "topowalk/kernelside/acis_traversers.h"

namespace topowalk {

namespace {

// Hands kernel geometry to the host as type ids, points, matrices and curves; where a function
// returns a status, 0 is success. Curves take one of two routes: acisEdgeCurveCopy makes a limited
// copy in model space, which wrapCurve turns into an external curve, while acisEdgeCurveAsNurb
// builds a spline in body coordinates and places it afterwards. Both take their limits from
// acisEdgeParamRange, and edges and vertices are placed by the same acisModelTransf.
constexpr int kNothingMade = 5;
constexpr int kNoMemory = 6;

bool bounded(const interval& r) { return std::isfinite(r.start_pt()) && std::isfinite(r.end_pt()); }

// An inverted bounded range (start above end).
bool inverted(const interval& r) { return r.empty() && r.start_pt() > r.end_pt(); }

// A new external curve over the copy, which goes in every case.
int wrapCurve(curve* copy, OvGeCurve3d*& out) {
  OvGeExternalCurve3d* made = new (std::nothrow) OvGeExternalCurve3d(copy, OvGe::kSolidKernelEntity, true);
  // The deletion comes before the null check, so the copy is released even when the allocation
  // failed. Callers must not touch the pointer again; out changes only on success.
  kernel_frame(bb_normal, [&] { delete copy; });
  if (made == nullptr) return kNoMemory;
  out = made;
  return 0;
}

// The kernel keeps the scale apart from the 3x3 part: the axes carry it.
OvGeMatrix3d hostMatrix(const transf& t) {
  const double* a = t.affine();
  const double s = t.scaling();
  const vector o = t.translation();
  OvGeMatrix3d m;
  // The nine values are read as three consecutive axes. With scale 2 and a[0..2] = (1, 0, 0) the X
  // axis becomes (2, 0, 0), while the translation goes in unscaled.
  m.setCoordSystem(OvGePoint3d(o.x(), o.y(), o.z()), OvGeVector3d(a[0] * s, a[1] * s, a[2] * s),
                   OvGeVector3d(a[3] * s, a[4] * s, a[5] * s), OvGeVector3d(a[6] * s, a[7] * s, a[8] * s));
  return m;
}

}  // namespace

int acisBodyTransform(ENTITY* body, OvGeMatrix3d& m) {
  if (body == nullptr || acisEntityKind(body) != kKindBody) return kNoFirstElement;
  TRANSFORM* t = static_cast<BODY*>(body)->transform();
  if (t == nullptr) return 0;
  outcome r = kernel_frame(bb_normal, [&] { m = hostMatrix(t->transform()); });
  return r.ok() ? 0 : r.error_number();
}

bool acisBodyTransformIs(ENTITY* body, const OvGeMatrix3d& m) {
  if (body == nullptr || acisEntityKind(body) != kKindBody) return false;
  // The comparison is of bits, not values: a matrix with -0.0 where the other has 0.0 counts as
  // different. A body without a transform is compared with the identity because acisBodyTransform
  // would leave m as it was.
  if (static_cast<BODY*>(body)->transform() == nullptr) {
    static const OvGeMatrix3d identity;
    return std::memcmp(&identity, &m, sizeof m) == 0;
  }
  OvGeMatrix3d now;
  return acisBodyTransform(body, now) == 0 && std::memcmp(&now, &m, sizeof m) == 0;
}

bool acisModelMatrix(ENTITY* e, OvGeMatrix3d& m, double& scale) {
  const transf* t = acisModelTransf(e);
  if (t == nullptr) return false;
  m = hostMatrix(*t);
  // m already carries this scale in its axes. It is returned as well so that lengths such as fit
  // tolerances can be converted.
  scale = t->scaling();
  return true;
}

int acisCurveType(EDGE* edge, int& id) {
  // Set before the checks, so id holds the external type on every failure and for curve kinds the
  // switch does not list.
  id = kGeExternalCurve3d;
  if (edge == nullptr || acisEntityKind(edge) != kKindEdge) return kNoFirstElement;
  CURVE* c = edge->geometry();
  if (c == nullptr) return kNoGeometry;
  switch (c->identity(2)) {
    case STRAIGHT_TYPE: id = kGeLineSeg3d; break;
    case ELLIPSE_TYPE: id = static_cast<ELLIPSE*>(c)->radius_ratio() == 1 ? kGeCircArc3d : kGeEllipArc3d; break;
    case INTCURVE_TYPE: id = kGeNurbCurve3d; break;
    default: break;
  }
  return 0;
}

int acisSurfaceType(FACE* face, int& id) {
  id = kGeExternalBoundedSurface;
  if (face == nullptr || acisEntityKind(face) != kKindFace) return kNoFirstElement;
  SURFACE* s = face->geometry();
  if (s == nullptr) return kNoGeometry;
  switch (s->identity(2)) {
    case PLANE_TYPE: id = kGePlane; break;
    case CONE_TYPE: {
      const CONE* cone = static_cast<CONE*>(s);
      // Cones and cylinders share one kernel type, so two tests pick among four ids: a ratio of
      // exactly 1 with cylinder() true gives kGeCylinder, a ratio of 0.5 with cylinder() false
      // gives kGeEllipCone.
      if (cone->radius_ratio() == 1)
        id = cone->cylinder() ? kGeCylinder : kGeCone;
      else
        id = cone->cylinder() ? kGeEllipCylinder : kGeEllipCone;
      break;
    }
    case SPHERE_TYPE: id = kGeSphere; break;
    case TORUS_TYPE: id = kGeTorus; break;
    case SPLINE_TYPE: id = kGeNurbSurface; break;
    default: break;
  }
  return 0;
}

interval acisEdgeParamRange(EDGE* edge) {
  interval range;
  if (edge == nullptr) return range;
  kernel_frame(bb_normal, [&] {
    interval r = edge->param_range();
    // Negating also swaps the ends to keep the start below the end: [2, 5] on a reversed edge
    // becomes [-5, -2]. A null edge or a kernel error leaves the default-constructed interval.
    range = edge->sense() == REVERSED ? interval(-r.end_pt(), -r.start_pt()) : r;
  });
  return range;
}

int acisEdgeCurveCopy(EDGE* edge, curve*& copy) {
  copy = nullptr;
  if (edge == nullptr || acisEntityKind(edge) != kKindEdge) return kNoFirstElement;
  CURVE* c = edge->geometry();
  if (c == nullptr) return kNoGeometry;
  curve* made = nullptr;
  outcome r = kernel_frame(bb_normal, [&] { made = c->equation().make_copy(); });
  if (!r.ok() || made == nullptr) return kNoGeometry;
  interval range = acisEdgeParamRange(edge);
  if (inverted(range)) {
    delete made;
    return kNothingMade;
  }
  // The limit goes on before the transform because the range is measured on the curve as the edge
  // stores it. An unbounded or empty range leaves the copy whole.
  if (bounded(range) && !range.empty()) made->limit(range);
  // The condition does the work: the copy is transformed here, and the block runs only when that
  // failed.
  if (const transf* t = acisModelTransf(edge); t != nullptr && !kernel_frame(bb_normal, [&] { *made *= *t; }).ok()) {
    delete made;
    return kNoGeometry;
  }
  copy = made;
  return 0;
}

int acisVertexPoint(VERTEX* vertex, OvGePoint3d& point) {
  if (vertex == nullptr || acisEntityKind(vertex) != kKindVertex) return kNoFirstElement;
  APOINT* p = vertex->geometry();
  if (p == nullptr) return kNoGeometry;
  position at = p->coords();
  if (const transf* t = acisModelTransf(vertex)) at *= *t;
  point.set(at.x(), at.y(), at.z());
  return 0;
}

int acisVertexPoint(VERTEX* vertex, OvGePoint3d*& point) {
  OvGePoint3d at;
  if (int s = acisVertexPoint(vertex, at); s != 0) return s;
  OvGePoint3d* made = new (std::nothrow) OvGePoint3d(at);
  if (made == nullptr) return kNoMemory;
  point = made;
  return 0;
}

int acisEdgeCurveAsNurb(EDGE* edge, OvGeNurbCurve3d& nurb, double requested, double& achieved, bool reverse) {
  if (edge == nullptr || acisEntityKind(edge) != kKindEdge) return kNoFirstElement;
  CURVE* c = edge->geometry();
  if (c == nullptr) return kNoGeometry;
  interval range = acisEdgeParamRange(edge);
  if (inverted(range)) return kNothingMade;
  // Made in body coordinates, then placed in model space.
  OvGeMatrix3d placed;
  double scale = 1;
  const bool moved = acisModelMatrix(edge, placed, scale);
  // The fit runs in body coordinates, so the tolerance is brought down to them first: 0.01 asked
  // for at scale 10 becomes 0.001, and achieved is multiplied back by 10 at the end.
  requested /= scale;
  const curve& eq = c->equation();
  bs3_curve spline = nullptr;
  bool own = true;
  if (eq.type() == intcurve_type) {
    // A procedural curve's own approximation: whole, or an exact copy cut to
    // the edge when the edge is shorter; copied before any reversal so the
    // model stays as it is. Either is the curve itself: achieved 0.
    spline = static_cast<const intcurve&>(eq).cur();
    own = false;
    if (spline == nullptr) return kNoGeometry;
    interval whole = bs3_curve_range(spline);
    const double tol = bs3_curve_knottol();
    // The knot tolerance stops rounding at the ends from causing a needless cut. With a spline
    // over [0, 10], an edge over [2, 7] is cut and an edge over [0, 10] uses the spline as it is.
    if (bounded(range) && !range.empty() &&
        (range.start_pt() > whole.start_pt() + tol || range.end_pt() < whole.end_pt() - tol)) {
      double reached = 0;
      bs3_curve cut = nullptr;
      outcome r = kernel_frame(bb_normal, [&] {
        cut = bs3_curve_make_cur(eq, range.start_pt(), range.end_pt(), requested, reached);
      });
      if (!r.ok() || cut == nullptr) return kNothingMade;
      spline = cut;
      own = true;
    }
    achieved = 0;
  } else {
    double reached = 0;
    outcome r = kernel_frame(bb_normal, [&] {
      spline = bs3_curve_make_cur(eq, range.start_pt(), range.end_pt(), requested, reached);
    });
    if (!r.ok() || spline == nullptr) return kNothingMade;
    achieved = reached;
  }
  if (reverse) {
    if (!own) {
      spline = bs3_curve_copy(spline);
      own = true;
    }
    bs3_curve_reverse(spline);
  }
  int dim = 0, degree = 0, rational = 0, count = 0, knotCount = 0;
  position* points = nullptr;
  double* weights = nullptr;
  double* knots = nullptr;
  // The call allocates the arrays, which are released at the end of the function; that is why a
  // wrong dimension sets status instead of returning.
  bs3_curve_to_array(spline, dim, degree, rational, count, points, weights, knotCount, knots);
  const bool periodic = bs3_curve_periodic(spline) && bs3_curve_closed(spline);
  int status = 0;
  if (dim != 3) {
    status = kNothingMade;
  } else {
    OvArray<OvGePoint3d> controls(count);
    for (int i = 0; i < count; ++i) controls.append(OvGePoint3d(points[i].x(), points[i].y(), points[i].z()));
    OvGeKnotVector knotVector(knotCount, knots, OvGeKnotVector::globalKnotTolerance);
    if (rational != 0 && weights != nullptr) {
      OvArray<double> w(count);
      for (int i = 0; i < count; ++i) w.append(weights[i]);
      nurb = OvGeNurbCurve3d(degree, knotVector, controls, w, periodic);
    } else {
      nurb = OvGeNurbCurve3d(degree, knotVector, controls, periodic);
    }
    if (moved) {
      nurb.transformBy(placed);
      achieved *= scale;
    }
  }
  delete[] points;
  delete[] weights;
  delete[] knots;
  // Only a spline made here is deleted. A borrowed one still belongs to the intcurve in the model.
  if (own) bs3_curve_delete(spline);
  return status;
}

int acisEdgeCurve(EDGE* edge, OvGeCurve3d*& out) {
  curve* copy = nullptr;
  int status = acisEdgeCurveCopy(edge, copy);
  if (status != 0) return status;
  if (copy == nullptr) return kNoGeometry;
  return wrapCurve(copy, out);
}

int acisOrientedEdgeCurve(AcisLoopEdgeTraverser& walker, OvGeCurve3d*& out) {
  EDGE* edge = static_cast<EDGE*>(walker.current());
  if (edge == nullptr) return kNoFirstElement;
  curve* copy = nullptr;
  int status = acisEdgeCurveCopy(edge, copy);
  if (status != 0) return status;
  if (copy == nullptr) return kNoGeometry;
  const COEDGE* coedge = static_cast<COEDGE*>(walker.currentCoedge());
  const bool coedgeReversed = coedge != nullptr && coedge->sense() == REVERSED;
  // Two reversals cancel: edge and coedge both reversed leave the copy running along the kernel
  // curve, one reversed turns it round. The copy is negated, not the model's curve. A missing
  // coedge counts as forward.
  if ((edge->sense() == REVERSED) != coedgeReversed) kernel_frame(bb_normal, [&] { copy->negate(); });
  return wrapCurve(copy, out);
}

}  // namespace topowalk
