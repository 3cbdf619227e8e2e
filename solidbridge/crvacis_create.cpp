// Splines made from fit points, control points, ellipses and spline bodies.
#include <utility>
#include <vector>

#include "host/genurbcurve3d.h"
#include "kernel/api.h"
#include "kernel/splines.h"
#include "solidbridge/attgeom.h"
#include "solidbridge/attsplin.h"
#include "solidbridge/crvacis.h"
#include "solidbridge/crvutil.h"
#include "solidbridge/iswhat.h"
#include "solidbridge/modldelete.h"

namespace {
using crvutil::pointOf;
using crvutil::positionOf;
using crvutil::vectorOf;


// The points in a position array of the kernel heap; null when none can be had.
position* kernelPoints(const OvArray<OvGePoint3d>& points) {
  const int n = points.length();
  position* out = nullptr;
  kernel_frame(bb_none, [&] {
    // An empty array still gets room for one position, so that null means a failed allocation and
    // not an empty input.
    out = static_cast<position*>(acis_allocate(sizeof(position) * (n > 0 ? n : 1), eDefault, eNewArray));
  });
  if (out)
    for (int i = 0; i < n; ++i) out[i] = positionOf(points[i]);
  return out;
}
void freePoints(position* points) {
  // Memory from acis_allocate has to go back through acis_discard, not through a plain delete[].
  if (points) kernel_frame(bb_none, [&] { acis_discard(points, eDeleteArray); });
}
}  // namespace

// The unnamed integer is ignored. Each tangent is optional on its own.
ENTITY* modelerCreateSplineFromFitPts(const OvArray<OvGePoint3d>& fitPoints, int, double fitTolerance,
                                      const OvGeVector3d& startTangent, const OvGeVector3d& endTangent) {
  const int n = fitPoints.length();
  position* points = kernelPoints(fitPoints);
  if (!points) return nullptr;
  OvGeTol tol;
  // A tangent no longer than the kernel's resolution counts as not given, and the wire maker then
  // gets a null pointer for that end.
  tol.setEqualVector(get_resabs());
  const bool hasStart = !startTangent.isZeroLength(tol);
  const bool hasEnd = !endTangent.isZeroLength(tol);
  const vector start = hasStart ? vectorOf(startTangent) : vector();
  const vector end = hasEnd ? vectorOf(endTangent) : vector();
  BODY* wire = makeCubicWireBody(n, points, fitTolerance, hasStart ? &start : nullptr, hasEnd ? &end : nullptr);
  if (wire) {
    kernel_frame(bb_normal, [&] {
      const vector tangents[2] = {start, end};
      // The fit input is kept as an attribute on the new edge, since the finished spline no longer
      // shows which points and tolerance it was made from.
      ATTRIB_SPLINEDATA* data = Yvk_heap::make<ATTRIB_SPLINEDATA>(n, points, tangents, fitTolerance);
      data->move(entityToEdge(wire));
    });
  }
  // Freed only now because both the wire and the attribute are made from this array.
  freePoints(points);
  return wire;
}

ENTITY* modelerCreateSplineFromControlPts(int degree, int rational, int closed, int periodic,
                                          const OvArray<OvGePoint3d>& controlPoints, const OvGeKnotVector& knots,
                                          const OvArray<double>& weights, double tolerance) {
  const int n = controlPoints.length();
  // The kernel reads one weight per control point.
  if (rational && weights.length() < n) return nullptr;
  position* points = kernelPoints(controlPoints);
  if (!points) return nullptr;
  // The knots are copied into a flat buffer because the wire maker takes a plain pointer. The
  // vector's own tolerance is passed separately from the fitting tolerance.
  std::vector<double> knotValues(static_cast<size_t>(knots.length()));
  for (int i = 0; i < knots.length(); ++i) knotValues[static_cast<size_t>(i)] = knots[i];
  BODY* wire = makeSplineWireFromControlPoints(degree, rational, closed, periodic, n, points, knots.length(),
                                               knotValues.data(), weights.length() ? weights.asArrayPtr() : nullptr,
                                               tolerance, knots.tolerance());
  freePoints(points);
  return wire;
}

ENTITY* modelerCreateSplineEllipse(const OvGePoint3d& centre, const OvGeVector3d& normal,
                                   const OvGeVector3d& majorAxis, double radiusRatio, double startAngle,
                                   double endAngle) {
  bs3_curve spline = nullptr;
  kernel_frame(bb_none, [&] {
    ellipse geometry(positionOf(centre), unit_vector(vectorOf(normal)), vectorOf(majorAxis), radiusRatio);
    double actual = 0;
    spline = bs3_curve_make_ell(geometry, startAngle, endAngle, -1.0, actual);
  });
  if (!spline) return nullptr;
  BODY* wire = wireFromBs3Curve(spline, nullptr);
  // The spline still belongs to this function after the wire is made, so it is deleted whether or
  // not the wire came.
  bs3_curve_delete(spline);
  return wire;
}

// The kind of result depends on asNurbs: a kernel wire body without it, a host OvGeNurbCurve3d
// behind the ENTITY pointer with it. The caller has to remember which one was asked for, because
// the two are disposed of differently.
ENTITY* modelerCreateSplineFromBody(BODY* body, int deleteSource, int asNurbs, double tolerance) {
  if (!body || !isSpline(body)) return nullptr;
  EDGE* source = entityToEdge(body);
  bs3_curve copy = nullptr;
  kernel_frame(bb_none, [&] {
    const auto& eq = static_cast<const intcurve&>(source->geometry()->equation());
    // A copy is taken so that it can be deleted below without touching the spline of the source
    // edge.
    copy = bs3_curve_copy(eq.custom_cur(tolerance, 0));
  });
  ENTITY* result = nullptr;
  if (copy) {
    BODY* wire = wireFromBs3Curve(copy, source);
    bs3_curve_delete(copy);
    if (!asNurbs) {
      if (wire && modelerHasFitData(body)) {
        kernel_frame(bb_normal, [&] {
          // The fit data is moved, not copied, so the source loses it even when deleteSource is 0.
          find_attrib(source, ATTRIB_VORNGEOM_TYPE, ATTRIB_SPLINEDATA_TYPE)->move(entityToEdge(wire));
        });
      }
      result = wire;
    } else if (wire) {
      // On this path the wire is only a step on the way: its definition is read into a host curve,
      // and the wire is deleted afterwards.
      int degree = 0, rational = 0, periodic = 0;
      OvArray<OvGePoint3d> points;
      OvGeKnotVector knots(OvGeKnotVector::globalKnotTolerance);
      OvArray<double> weights;
      modelerGetSplineDefnData(wire, degree, rational, periodic, points, knots, weights);
      auto* nurbs = rational ? new OvGeNurbCurve3d(degree, knots, points, weights, periodic != 0)
                             : new OvGeNurbCurve3d(degree, knots, points, periodic != 0);
      // Starts as closed, so that a failed query skips the trimming.
      bool closed = true;
      kernel_frame(bb_none, [&] { closed = entityToEdge(wire)->geometry()->equation().closed(); });
      // The edge may cover only part of its curve, so the host curve is cut to the edge's end
      // points. A closed curve is left whole, and so is one asked for with a tolerance other than
      // exactly -1.0.
      if (tolerance == -1.0 && !closed && source->start() && source->end()) {
        const position s = source->start_pos(), e = source->end_pos();
        double a = nurbs->paramOf(OvGePoint3d(s.x(), s.y(), s.z()), OvGeContext::gTol);
        double b = nurbs->paramOf(OvGePoint3d(e.x(), e.y(), e.z()), OvGeContext::gTol);
        // The edge may run against its curve. On a range of 0 to 10, ends at 8 and 2 are swapped
        // and the curve is trimmed to 2 to 8; ends at 0 and 10 cover it all, so nothing is cut.
        if (b < a) std::swap(a, b);
        if (!(a <= nurbs->startParam() && b >= nurbs->endParam())) nurbs->hardTrimByParams(a, b);
      }
      api_del_entity(wire);
      result = reinterpret_cast<ENTITY*>(nurbs);
    }
    // Comes last because the source edge is still needed above for its attribute and its end
    // points.
    if (deleteSource) modelerDeleteEntity(body);
  }
  return result;
}
