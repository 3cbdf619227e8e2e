// Fit data of splines made from fit points: the spline-data attribute on
// the curve's edge, read, edited, re-read from the curve, purged, and used
// to make the curve again.
#include <cmath>
#include <vector>

#include "kernel/api.h"
#include "kernel/splines.h"
#include "solidbridge/attgeom.h"
#include "solidbridge/attsplin.h"
#include "solidbridge/crvacis.h"
#include "solidbridge/crvutil.h"
#include "solidbridge/modldelete.h"
#include "solidbridge/modlintf_session.h"
#include "solidbridge/modlmessages.h"
#include "solidbridge/modlreport.h"

namespace {
using crvutil::pointOf;
using crvutil::positionOf;
using crvutil::vectorOf;

// The attribute hangs on the edge, not on the entity passed in, so a wire body and its edge lead
// to the same data. Null means no edge or no such attribute, and no message is printed.
ATTRIB_SPLINEDATA* findSplineData(const ENTITY* curve) {
  EDGE* edge = entityToEdge(curve);
  if (!edge) return nullptr;
  return static_cast<ATTRIB_SPLINEDATA*>(find_attrib(edge, ATTRIB_VORNGEOM_TYPE, ATTRIB_SPLINEDATA_TYPE));
}

// The attribute, or null after message 8133.
ATTRIB_SPLINEDATA* fitDataOrMessage(const ENTITY* curve) {
  ATTRIB_SPLINEDATA* data = findSplineData(curve);
  if (!data) {
    const modlintf::HostCallbacks& host = modlintf::host();
    if (host.print) host.print(u"%s", modelerMessageText(modlmsg::kNoFitData).c_str());
  }
  return data;
}


}  // namespace

// Uses the silent lookup, so asking about a curve without fit data prints nothing.
int modelerHasFitData(const ENTITY* curve) { return findSplineData(curve) ? 1 : 0; }

int modelerGetNumFitPoints(const ENTITY* curve) {
  ATTRIB_SPLINEDATA* data = findSplineData(curve);
  return data ? data->numFitPoints() : 0;
}

// Returns the number of fit points, not a success flag, and writes the point only for a valid
// index. With 4 points, index 3 fills the point and returns 4; index 4 also returns 4 but leaves
// the point alone.
int modelerGetInterpPoint(const ENTITY* curve, int i, OvGePoint3d& point) {
  ATTRIB_SPLINEDATA* data = fitDataOrMessage(curve);
  if (!data || i < 0) return 0;
  if (i < data->numFitPoints()) point = pointOf(data->fitPoints()[i]);
  return data->numFitPoints();
}

int modelerGetFitTolerance(const ENTITY* curve, double& tolerance) {
  ATTRIB_SPLINEDATA* data = fitDataOrMessage(curve);
  if (!data) return 0;
  tolerance = data->fitTolerance();
  return 1;
}

int modelerGetFitTangents(const ENTITY* curve, OvGeVector3d& start, OvGeVector3d& end) {
  ATTRIB_SPLINEDATA* data = fitDataOrMessage(curve);
  if (!data) return 0;
  start = vectorOf(data->startTangent());
  end = vectorOf(data->endTangent());
  return 1;
}

// Points are appended, so whatever the array already holds stays in front of them. An attribute
// without points gives 0 and leaves the outputs untouched.
int modelerGetAllFitData(const ENTITY* curve, OvArray<OvGePoint3d>& points, double& tolerance, int& tangentsGiven,
                         OvGeVector3d& start, OvGeVector3d& end) {
  ATTRIB_SPLINEDATA* data = fitDataOrMessage(curve);
  if (!data) return 0;
  const int n = data->numFitPoints();
  if (n < 1) return 0;
  for (int i = 0; i < n; ++i) points.append(pointOf(data->fitPoints()[i]));
  start = vectorOf(data->startTangent());
  end = vectorOf(data->endTangent());
  tolerance = data->fitTolerance();
  tangentsGiven = 1;
  return n;
}

// Changes the stored data only; the curve keeps its shape until modelerReInterpSplineCurve makes
// it again.
int modelerSetInterpPoint(ENTITY* curve, int i, const OvGePoint3d& point) {
  ATTRIB_SPLINEDATA* data = findSplineData(curve);
  if (!data || i < 0 || i >= data->numFitPoints()) return 0;
  // backup() has to come before the change, so that the kernel records the old state and can roll
  // the edit back.
  data->backup();
  data->setFitPoint(i, positionOf(point));
  return 1;
}

int modelerSetFitTolerance(ENTITY* curve, double tolerance) {
  ATTRIB_SPLINEDATA* data = findSplineData(curve);
  if (!data) return 0;
  data->backup();
  data->setFitTolerance(tolerance);
  return 1;
}

// Like the other setters it prints no message without fit data, and it leaves the curve's own
// shape alone.
int modelerSetFitTangents(ENTITY* curve, const OvGeVector3d& start, const OvGeVector3d& end) {
  ATTRIB_SPLINEDATA* data = findSplineData(curve);
  if (!data) return 0;
  data->backup();
  data->setStartTangent(vectorOf(start));
  data->backup();
  data->setEndTangent(vectorOf(end));
  return 1;
}

Vorn::ErrorStatus modelerCalculateEndTangent(const OvGePoint3d& p0, const OvGePoint3d& p1, const OvGePoint3d& p2,
                                             const OvGePoint3d& p3, OvGeVector3d& tangent) {
  vector t;
  // A result other than 0 is the kernel's failure, and the caller's tangent then stays unchanged.
  if (bs3_curve_tan_from_4pt(positionOf(p0), positionOf(p1), positionOf(p2), positionOf(p3), 1, t) != 0)
    return Vorn::eGeneralModelingFailure;
  tangent = vectorOf(t);
  return Vorn::eOK;
}

// Goes the other way from modelerReInterpSplineCurve: the curve is the source, and the end
// tangents and fit points are taken from it. The number of stored points doesn't change, so a
// curve with more distinct knots than stored points is refused.
int modelerUpdateSplineDefnData(ENTITY* curve) {
  ATTRIB_SPLINEDATA* data = findSplineData(curve);
  if (!data) return 0;
  bs3_curve spline = curveSpline(curve);
  if (!spline) return 0;
  int knotCount = 0;
  // Filled by bs3_curve_knots and owned by this method, which is why each way out after that call
  // frees it.
  double* knots = nullptr;
  interval range;
  position at;
  vector startTangent, endTangent;
  if (!kernel_frame(bb_none, [&] {
         bs3_curve_knots(spline, knotCount, knots);
         range = bs3_curve_range(spline);
         bs3_curve_eval(range.start_pt(), spline, at, &startTangent);
         bs3_curve_eval(range.end_pt(), spline, at, &endTangent);
       }).ok()) {
    delete[] knots;
    return 0;
  }
  data->backup();
  // The tangents are stored before the knots are examined, so a later return of 0 leaves them
  // updated and the fit points as they were.
  data->setStartTangent(startTangent);
  data->backup();
  data->setEndTangent(endTangent);
  if (knotCount < 1) {
    delete[] knots;
    return 0;
  }
  // A point at the first knot and at every knot more than 1e-7 past the
  // last one that gave a point.
  const int n = data->numFitPoints();
  std::vector<position> points;
  double last = knots[0];
  bool tooMany = false;
  kernel_frame(bb_none, [&] {
    const ::curve& eq = entityToEdge(curve)->geometry()->equation();
    points.push_back(eq.eval_position(knots[0]));
    for (int i = 1; i < knotCount && !tooMany; ++i) {
      // Repeated knots give one point: 0, 0, 0, 0, 1, 2, 2, 2, 2 leads to points at 0, 1 and 2.
      // The distance is measured from the last knot that gave a point, so small steps add up:
      // after 0, a knot at 0.6e-7 is skipped but one at 1.2e-7 counts.
      if (std::fabs(knots[i] - last) <= crvutil::kParamTol) continue;
      // Reached only when a further distinct knot turns up with all stored places used; in the
      // example above, 2 stored points end the search at knot 2.
      if (static_cast<int>(points.size()) == n) {
        tooMany = true;
        break;
      }
      last = knots[i];
      points.push_back(eq.eval_position(knots[i]));
    }
  });
  delete[] knots;
  // Points are collected first and stored only past this check, so a refusal never leaves a mix of
  // old and new fit points.
  if (tooMany) return 0;
  // Fit points beyond those found keep their values.
  for (size_t i = 0; i < points.size(); ++i) {
    data->backup();
    data->setFitPoint(static_cast<int>(i), points[i]);
  }
  return 1;
}

// Returns 1 also when there was no attribute, since the curve is then already in the wanted state.
int modelerPurgeSplineDefnData(ENTITY* curve) {
  ATTRIB_SPLINEDATA* data = findSplineData(curve);
  if (!data) return 1;
  // Taken off the edge before it is deleted, so the edge doesn't keep a link to a deleted
  // attribute.
  kernel_frame(bb_normal, [&] { data->unhook(); });
  modelerDeleteEntity(data);
  return 1;
}

// Replaces the curve by a new wire body made from the stored data and sets the caller's pointer to
// it; other pointers to the old curve are no longer valid. If the body can't be made, the old
// curve and its data stay.
int modelerReInterpSplineCurve(ENTITY*& curve) {
  ATTRIB_SPLINEDATA* data = findSplineData(curve);
  if (!data) return 0;
  BODY* made = makeCubicWireBody(data->numFitPoints(), data->fitPoints(), data->fitTolerance(), &data->startTangent(),
                                 &data->endTangent());
  if (!made) return 0;
  // The attribute must move to the new edge before the old curve is deleted, or it would still
  // belong to the entity being removed.
  kernel_frame(bb_normal, [&] { data->move(entityToEdge(made)); });
  modelerDeleteEntity(curve);
  curve = made;
  return 1;
}

// Gives the curve a spline of its own by way of a temporary edge: the spline is copied, an edge is
// made from the copy, and that edge's equation is assigned to the curve. A curve without a spline
// is left alone.
void modelerUnshareSplineData(ENTITY* curve) {
  bs3_curve spline = curveSpline(curve);
  if (!spline) return;
  EDGE* edge = nullptr;
  bs3_curve copy = bs3_curve_copy(spline);
  outcome result = api_mk_ed_bs3_curve(copy, edge);
  // Freed before the outcome is looked at, so the copy is released on failure as well.
  bs3_curve_delete(copy);
  const std::u16string context = modelerMessageText(modlmsg::kUnshareFailed);
  if (!modelerReportOutcome(result, context.c_str(), true, crvutil::kAcisSourceFile, __LINE__)) return;
  kernel_frame(bb_normal, [&] {
    auto& own = static_cast<intcurve&>(entityToEdge(curve)->geometry()->equation_for_update());
    own = static_cast<const intcurve&>(edge->geometry()->equation());
  });
  modelerDeleteEntity(edge);
}
