// Curves on surfaces and projections of wires onto bodies. The curve on a
// surface reports nothing: each step that yields nothing gives
// eInvalidInput. The projections report kernel failures without context.
#include <vector>

#include "host/dbacis.h"
#include "host/dbcurve.h"
#include "host/rxclass.h"
#include "kernel/api.h"
#include "kernel/curve_edits.h"
#include "kernel/curves_on_surfaces.h"
#include "solidbridge/modlcurveonsurface.h"
#include "solidbridge/modldelete.h"
#include "solidbridge/modlintf_session.h"
#include "solidbridge/modlreport.h"

namespace {
// The length of the surface's range in a periodic direction, else 0.
double periodOf(const surface& s, bool inU) {
  const surface_const_xs xs(s);
  if (!(inU ? xs.periodic_u() : xs.periodic_v())) return 0;
  const par_box range = xs.param_range();
  return (inU ? range.u_range() : range.v_range()).length();
}

// Each point after the first within half a period of the one before.
void unwrapSeams(std::vector<OvGePoint2d>& points, double periodU, double periodV) {
  for (size_t i = 1; i < points.size(); ++i) {
    const OvGePoint2d& p = points[i - 1];
    if (periodU > 0)
      points[i].x = map_into_interval(interval(p.x - periodU / 2, p.x + periodU / 2), points[i].x, periodU);
    if (periodV > 0)
      points[i].y = map_into_interval(interval(p.y - periodV / 2, p.y + periodV / 2), points[i].y, periodV);
  }
}

// The parameter-space B-spline fitted through the points; null when none.
bs2_curve fitParamCurve(const std::vector<OvGePoint2d>& points) {
  const int n = static_cast<int>(points.size());
  std::vector<position> positions;
  for (const OvGePoint2d& p : points) positions.emplace_back(p.x, p.y, 0.0);
  QVR_BS3_CURVE_FIT fit;
  fit.set_point_array(n, positions.data());
  if (n >= 4 && points.back().isEqualTo(points.front())) fit.set_periodic(true);
  fit.set_degree(n == 2 ? 1 : n == 3 ? 2 : 3);
  fit.fit();
  bs3_curve fitted = nullptr;
  fit.get_bs3_curve(fitted);
  if (!fitted) return nullptr;
  const bs3_curve_const_xs data(fitted);
  std::vector<par_pos> controls;
  std::vector<double> knots;
  for (int i = 0; i < data.num_control_points(); ++i) {
    const position c = data.control_point(i);
    controls.emplace_back(c.x(), c.y());
  }
  for (int i = 0; i < data.num_knots(); ++i) knots.push_back(data.knot(i));
  const int degree = data.degree();
  bs3_curve_delete(fitted);
  if (static_cast<int>(knots.size()) != static_cast<int>(controls.size()) + degree + 1) return nullptr;
  return bs2_curve_xs::make(degree, static_cast<int>(controls.size()), controls.data(), false, nullptr, knots.data());
}

Vorn::ErrorStatus failed(outcome& result, int line) {
  modelerReportOutcome(result, nullptr, false, modlintf::kSourceFile, line);
  return Vorn::eGeneralModelingFailure;
}
}  // namespace

Vorn::ErrorStatus modelerCreateCurveOnSurface(FACE* face, const OvArray<OvGePoint2d>& uvPoints, OvDbCurve*& curve) {
  curve = nullptr;
  if (!face || uvPoints.length() < 2) return Vorn::eInvalidInput;
  const surface* s = FACE_const_xs(face).get_surface();
  if (!s) return Vorn::eInvalidInput;
  std::vector<OvGePoint2d> points(uvPoints.asArrayPtr(), uvPoints.asArrayPtr() + uvPoints.length());
  unwrapSeams(points, periodOf(*s, true), periodOf(*s, false));
  bs2_curve pcur = fitParamCurve(points);
  if (!pcur) return Vorn::eInvalidInput;
  ::curve* onSurface = nullptr;  // the kernel curve (the parameter "curve" is the host's)
  QVR_MAKE_CURVE::param_curve(*s, pcur, onSurface);
  bs2_curve_delete(pcur);
  if (!onSurface) return Vorn::eInvalidInput;
  EDGE* edge = nullptr;
  QVR_CONSTRUCT::edge_from_curve(*onSurface, edge, nullptr, 0);
  curve_xs::destroy(onSurface);
  if (!edge) return Vorn::eInvalidInput;
  OvDbEntity* converted = acisEntity2OvDbEntity(1, edge, 1, 0, nullptr, 1);
  // The host's curve holds its own geometry: the edge is not needed after.
  modelerDeleteEntity(edge);
  if (converted && converted->isA()->isDerivedFrom(OvDbCurve::desc())) {
    curve = static_cast<OvDbCurve*>(converted);
    return Vorn::eOK;
  }
  delete converted;
  return Vorn::eNotThatKindOfClass;
}

Vorn::ErrorStatus modelerNormalProjectCurveOnBody(ENTITY* wire, BODY* body, ENTITY*& projection) {
  projection = nullptr;
  QVR_NORMAL_PROJECTION project;
  project.set_wire_body(wire);
  project.set_projection_body(body);
  outcome result = project.compute();
  if (!result.ok()) return failed(result, __LINE__);
  if (BODY* found = project.get_projection()) projection = found;
  return Vorn::eOK;
}

Vorn::ErrorStatus modelerProjectCurveOnBody(BODY* wire, BODY* body, double direction[3], ENTITY*& projection) {
  projection = nullptr;
  if (!direction) return Vorn::eGeneralModelingFailure;
  if (direction[0] == 0 && direction[1] == 0 && direction[2] == 0)
    return modelerNormalProjectCurveOnBody(wire, body, projection);
  QVR_SWEEP_INTERSECT sweep;
  sweep.set_sweep1(wire, normalise(vector(direction[0], direction[1], direction[2])), true);
  sweep.set_body2(body);
  outcome result = sweep.compute();
  if (!result.ok()) return failed(result, __LINE__);
  BODY* found = sweep.get_intersection();
  if (!found) return Vorn::eGeneralModelingFailure;
  projection = found;
  return Vorn::eOK;
}
