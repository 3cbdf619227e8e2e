// Spline rebuild, point edits, control points and knots through the
// kernel's B-spline edit object, and periodic fitting through its fit
// object.
#include "solidbridge/modlcurve.h"

#include <vector>

#include "host/dbmodeler.h"
#include "host/getol.h"
#include "kernel/api.h"
#include "kernel/construct.h"
#include "kernel/curve_edits.h"
#include "solidbridge/crvutil.h"
#include "solidbridge/modlmessages.h"
#include "solidbridge/modlreport.h"

namespace {
using crvutil::pointOf;
using crvutil::positionOf;
using crvutil::vectorOf;

// Reads and edits the B-spline behind a curve entity, and fits new splines through points. The
// read and edit functions reach the spline through edgeBs3Curve and return eInvalidInput when
// there is none. Edits go through a kernel edit object built on that spline, with no separate step
// to write the result back. Fitting builds a spline, then an edge, then a wire body, and frees the
// intermediate object when a later step fails.
constexpr char16_t kSourceFile[] = u"modlCurve.cpp";

// The spline of a curve entity's edge; null when it is not a B-spline curve.
bs3_curve splineOf(const ENTITY* curve) { return edgeBs3Curve(entityToEdge(curve)); }

// The kernel's knot type for the host's parameterization.
int knotType(OvGe::KnotParameterization p) {
  switch (p) {
    case OvGe::kChord:
      return QVR_BS3_CURVE_FIT::chord_length;
    case OvGe::kSqrtChord:
      return QVR_BS3_CURVE_FIT::centripetal;
    default:
      return QVR_BS3_CURVE_FIT::uniform;
  }
}

bool reportedWith(outcome& result, const WCHAR* context, int line) {
  return modelerReportOutcome(result, context, true, kSourceFile, line);
}
}  // namespace

bs3_curve edgeBs3Curve(EDGE* edge) {
  CURVE* c = edge ? edge->geometry() : nullptr;
  if (!c) return nullptr;
  bs3_curve spline = nullptr;
  kernel_frame(bb_none, [&] {
    // Only an intcurve is asked for a spline, so other curve types, such as straight lines, give
    // null. A kernel error inside the frame also leaves spline null.
    const curve& eq = c->equation();
    if (eq.type() == intcurve_type) spline = static_cast<const intcurve&>(eq).cur();
  });
  return spline;
}

Vorn::ErrorStatus modelerSplineRebuild(ENTITY*& curve, int degree, const OvGeKnotVector& knots) {
  bs3_curve spline = splineOf(curve);
  if (!spline) return Vorn::eInvalidInput;
  std::vector<double> values(static_cast<size_t>(knots.length()));
  for (int i = 0; i < knots.length(); ++i) values[static_cast<size_t>(i)] = knots[i];
  bool done = false;
  outcome result = kernel_frame(bb_normal, [&] {
    QVR_BS3_CURVE_EDIT edit(spline);
    done = edit.rebuild(degree, knots.length(), values.data());
  });
  // Two things can go wrong: the kernel raises an error, or rebuild itself answers false. done
  // starts false, so an edit cut short by an error never counts as done.
  return result.ok() && done ? Vorn::eOK : Vorn::eGeneralModelingFailure;
}

Vorn::ErrorStatus modelerSplineEditPoint(ENTITY*& curve, double t, const OvGePoint3d& point,
                                         const OvGeVector3d* tangent) {
  bs3_curve spline = splineOf(curve);
  if (!spline) return Vorn::eInvalidInput;
  bool done = false;
  outcome result = kernel_frame(bb_normal, [&] {
    const bool pointOnly = tangent == nullptr;
    // The edit object takes arrays of parameters and flags; here both have length 1, so the
    // addresses of single variables serve.
    QVR_BS3_CURVE_EDIT edit(spline, 1, &t, &pointOnly);
    if (bs3_curve_periodic(spline)) edit.set_truly_periodic(true);
    done = tangent ? edit.edit(t, positionOf(point), vectorOf(*tangent)) : edit.edit(t, positionOf(point));
  });
  return result.ok() && done ? Vorn::eOK : Vorn::eGeneralModelingFailure;
}

Vorn::ErrorStatus modelerSplineGetControlPoints(ENTITY*& curve, OvArray<OvGePoint3d>& points) {
  bs3_curve spline = splineOf(curve);
  if (!spline) return Vorn::eInvalidInput;
  std::vector<position> found;
  outcome result = kernel_frame(bb_none, [&] {
    QVR_BS3_CURVE_EDIT edit(spline);
    if (!edit.get_truly_periodic()) edit.set_truly_periodic(true);
    // The array is sized after the switch to periodic form, from the spline as it then stands,
    // because get_control_points receives a bare pointer with no length.
    found.resize(static_cast<size_t>(bs3_curve_const_xs(spline).num_control_points()));
    edit.get_control_points(found.data());
  });
  if (!result.ok()) return Vorn::eGeneralModelingFailure;
  // Points are appended, so entries the caller already had stay in front. modelerSplineGetKnots
  // empties its output first.
  for (const position& p : found) points.append(pointOf(p));
  return Vorn::eOK;
}

Vorn::ErrorStatus modelerSplineGetKnots(ENTITY* curve, OvGeKnotVector& knots) {
  bs3_curve spline = splineOf(curve);
  if (!spline) return Vorn::eInvalidInput;
  std::vector<double> values;
  kernel_frame(bb_none, [&] {
    bs3_curve_const_xs view(spline);
    for (int i = 0; i < view.num_knots(); ++i) values.push_back(view.knot(i));
  });
  knots.setLogicalLength(0);
  for (double k : values) knots.append(k);
  return Vorn::eOK;
}

Vorn::ErrorStatus modelerSplineFitPeriodic(const OvArray<OvGePoint3d>& points, int degree, double tolerance,
                                           OvGe::KnotParameterization parameterization, ENTITY*& result) {
  const int n = points.length();
  if (n < 3) return Vorn::eInvalidInput;
  modelerStart();
  QVR_BS3_CURVE_FIT fit;
  fit.set_degree(degree);
  fit.set_tolerance(tolerance);
  // The fit is periodic only when the first and last points coincide within gTol. The repeated
  // last point is still passed on with the others.
  if (points[0].isEqualTo(points[n - 1], OvGeContext::gTol)) fit.set_periodic(true);
  std::vector<position> kernelPoints(static_cast<size_t>(n));
  for (int i = 0; i < n; ++i) kernelPoints[static_cast<size_t>(i)] = positionOf(points[i]);
  fit.set_point_array(n, kernelPoints.data());
  fit.set_knot_type(knotType(parameterization));
  outcome step = fit.fit();
  if (!reportedWith(step, u"Failed to fit", __LINE__)) return Vorn::eGeneralModelingFailure;
  bs3_curve spline = nullptr;
  step = fit.get_bs3_curve(spline);
  if (!reportedWith(step, u"Failed to fit", __LINE__)) return Vorn::eGeneralModelingFailure;
  EDGE* edge = nullptr;
  step = api_mk_ed_bs3_curve(spline, edge);
  // The spline is freed before the outcome of making the edge is checked, so the failure return
  // does not leak it.
  bs3_curve_delete(spline);
  const std::u16string fitContext = modelerMessageText(modlmsg::kCubicFailed);
  if (!reportedWith(step, fitContext.c_str(), __LINE__)) return Vorn::eGeneralModelingFailure;
  BODY* wire = nullptr;
  step = api_make_ewire(1, &edge, wire, nullptr);
  const std::u16string wireContext = modelerMessageText(modlmsg::kWireFailed);
  if (!reportedWith(step, wireContext.c_str(), __LINE__)) {
    // With no wire made, the edge belongs to nothing that would be returned, so it is deleted
    // here.
    api_del_entity(edge);
    return Vorn::eGeneralModelingFailure;
  }
  result = wire;
  return Vorn::eOK;
}
