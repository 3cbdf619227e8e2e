// Sweeps of entities along vectors and paths and revolutions about axes:
// the host's options become the kernel's sweep options, and the sweep
// chooses between the kernel's own frame, rail laws and a second rail.
#include <algorithm>
#include <cmath>
#include <optional>

#include "kernel/api.h"
#include "kernel/sweep_options.h"
#include "solidbridge/darray.h"
#include "solidbridge/modldelete.h"
#include "solidbridge/modlintf_session.h"
#include "solidbridge/modlreport.h"
#include "solidbridge/modlsweepentity.h"
#include "solidbridge/modlsweeplaws.h"

namespace {
// The rail laws, the path's edges and the second rail one sweep makes,
// given back however the sweep ends.
struct RailParts {
  OvArray<law*> laws{0, 8};
  Darray edges;
  BODY* railWire = nullptr;
  ~RailParts() {
    if (railWire) modelerDeleteEntity(railWire);
    for (law* l : laws) l->remove();
    laws.removeAll();
    edges.clear();
  }
};

// Only a pending user interrupt is raised again past the empty frame.
Vorn::ErrorStatus failed() {
  kernel_frame(bb_none, [] {});
  return Vorn::eGeneralModelingFailure;
}

// The second rail's distance from the path: half the largest coordinate
// difference of P3 from P1 and P2, within [0.01, 1].
double railDistance(const OvDbSweepData& data) {
  const OvGePoint3d& a = data.point1;
  const OvGePoint3d& b = data.point2;
  const OvGePoint3d& c = data.point3;
  double m = 0.0;
  for (double d : {c.x - a.x, c.x - b.x, c.y - a.y, c.y - b.y, c.z - a.z, c.z - b.z}) m = std::max(m, std::fabs(d));
  return std::clamp(0.5 * m, 0.01, 1.0);
}

void setOptions(sweep_options& o, const OvDbSweepOptions& host, bool solid) {
  if (host.draftAngle() != 0.0) o.set_draft_angle(-host.draftAngle());
  if (host.startDraftDist() != 0.0) o.set_start_draft_dist(host.startDraftDist());
  if (host.endDraftDist() != 0.0) o.set_end_draft_dist(host.endDraftDist());
  if (host.twistAngle() != 0.0) o.set_twist_angle(host.twistAngle());
  if (!host.checkIntersections()) o.set_check_intersections(0);
  const int miter = host.miterOption();
  o.set_miter(miter >= 1 && miter <= 4 ? static_cast<sweep_miter_type>(miter) : miter_default);
  if (solid) o.set_cap_attributes(1);
  o.set_solid(solid);
}

// The kernel sweep's outcome: reported when the host checks intersections;
// a BODY profile swept in place is the result.
Vorn::ErrorStatus finish(outcome& swept, ENTITY* profile, const OvDbSweepOptions& host, BODY*& result, int line) {
  if (!swept.ok()) {
    if (host.checkIntersections()) modelerReportOutcome(swept, nullptr, false, modlintf::kSourceFile, line);
    return failed();
  }
  if (is_BODY(profile)) result = static_cast<BODY*>(profile);
  return result ? Vorn::eOK : Vorn::eGeneralModelingFailure;
}

}  // namespace

Vorn::ErrorStatus modelerSweepEntity(ENTITY* profile, ENTITY* path, const OvGeVector3d& direction, OvDbSweepData& data,
                                     bool solid, OvDbSweepOptions& options, BODY*& result) {
  result = nullptr;
  std::optional<yvk_set_version> version;
  if (path && data.flag5) version.emplace(AcisVersion(212, 0, 1));
  if (!profile) return Vorn::eGeneralModelingFailure;
  sweep_options o;
  setOptions(o, options, solid);
  RailParts rails;
  const double distance = railDistance(data);
  const double resabs = get_resabs();
  const double scale = options.scaleFactor();
  const bool scaled = std::fabs(scale - 1.0) > resabs;
  const bool twisted = std::fabs(options.twistAngle()) > resabs;

  enum class Route { kPlainPath, kTwoRails, kVector };
  Route route = Route::kPlainPath;
  bool wantLaws = false;
  if (data.referenceVector.isZeroLength(OvGeContext::gTol) || (options.bank() && !data.flag2 && data.flag3))
    route = Route::kPlainPath;  // no rails
  else if (!path)
    route = Route::kVector;
  else if (!data.flag2)
    route = Route::kTwoRails, wantLaws = true;
  else if (twisted)
    route = Route::kTwoRails, wantLaws = true;
  else if (scaled)
    route = Route::kTwoRails;  // a second rail for the scale alone
  if (!path) route = Route::kVector;  // whatever the rails would have been

  outcome swept;
  switch (route) {
    case Route::kVector:
      swept = api_sweep_with_options(profile, vector(direction.x, direction.y, direction.z), &o, result);
      return finish(swept, profile, options, result, __LINE__);
    case Route::kTwoRails: {
      BODY* pathBody = is_BODY(path) ? static_cast<BODY*>(path) : nullptr;
      const bool laws = makeRailLaws(pathBody, options.bank(), options.twistAngle(), data.referenceVector, rails.laws,
                                     rails.edges) == Vorn::eOK;
      if (laws && makeRailWire(scale, distance, rails.laws, rails.edges, rails.railWire) == Vorn::eOK &&
          rails.railWire) {
        o.set_use_linear_map(1);
        o.set_break_always(0);
        if (scaled) {
          o.set_x_scaling(1);
          o.set_y_scaling(1);
        }
        o.set_twist_angle(0.0);  // the rail carries the twist
        swept = api_sweep_two_rails(profile, path, rails.railWire, &o, result);
        return finish(swept, profile, options, result, __LINE__);
      }
      break;
    }
    case Route::kPlainPath:
      break;
  }
  // Along the path without a second rail: a scale needs one.
  if (scaled) return failed();
  if (!wantLaws) {
    if (!data.flag1) o.set_sweep_portion(5, NULL_REF, NULL_REF);
  } else {
    if (rails.laws.isEmpty()) return failed();
    o.set_twist_angle(0.0);
    o.set_rail_laws(rails.laws.asArrayPtr(), rails.laws.length());
  }
  swept = api_sweep_with_options(profile, path, &o, result);
  return finish(swept, profile, options, result, __LINE__);
}

Vorn::ErrorStatus modelerRevolveEntity(ENTITY* profile, const OvGePoint3d& axisPoint, const OvGeVector3d& axisDirection,
                                       double angle, double, bool solid, OvDbRevolveOptions& options, BODY*& result) {
  result = nullptr;
  if (!profile) return Vorn::eGeneralModelingFailure;
  sweep_options o;
  o.set_sweep_angle(angle);
  if (options.draftAngle() != 0.0) o.set_draft_angle(options.draftAngle());  // the host's sign, unlike the sweep
  if (options.twistAngle() != 0.0) o.set_twist_angle(options.twistAngle());
  o.set_solid(solid);
  o.set_close_to_axis(options.closeToAxis());
  outcome swept =
      api_sweep_with_options(profile, position(axisPoint.x, axisPoint.y, axisPoint.z),
                             vector(axisDirection.x, axisDirection.y, axisDirection.z), &o, result);
  if (!modelerReportOutcome(swept, nullptr, false, modlintf::kSourceFile, __LINE__)) return failed();
  if (is_BODY(profile)) result = static_cast<BODY*>(profile);
  return result ? Vorn::eOK : Vorn::eGeneralModelingFailure;
}
