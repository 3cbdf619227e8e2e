// Polylines of curves: a curve definition is faceted over a parameter range
// to a chordal tolerance by OCCT's deflection sampler.
#include <GCPnts_QuasiUniformDeflection.hxx>
#include <GeomAdaptor_Curve.hxx>
#include <Geom_Line.hxx>
#include <cmath>

#include "geom_reps.h"
#include "kernel/api.h"
#include "kernel/curves.h"
#include "occt_util.h"

namespace {
// The OCCT curve with the parameters of the definition: a line by length
// from its root, an ellipse by angle from its major axis, an intcurve by the
// parameters of its B-spline.
Handle(Geom_Curve) occ_curve(const curve& c) {
  if (auto* s = dynamic_cast<const straight*>(&c))
    return new Geom_Line(to_occ(s->root_point()), gp_Dir(to_occ(s->direction())));
  if (auto* e = dynamic_cast<const ellipse*>(&c))
    return make_occ_ellipse(e->centre(), e->normal(), e->major_axis(), e->radius_ratio());
  if (auto* i = dynamic_cast<const intcurve*>(&c)) {
    if (!i->fit_data() || !i->fit_data()->cur()) raise_api_error(2);
    return i->fit_data()->cur()->rep().c;
  }
  raise_api_error(4);
}
}  // namespace

outcome api_facet_curve(const curve& crv, double start, double end, double tolerance, int max_points, int& count,
                        position* points) {
  count = 0;
  return api_call("api_facet_curve", bb_none, [&] {
    if (!points || max_points < 2) raise_api_error(2);
    if (!std::isfinite(start) || !std::isfinite(end) || !(start < end)) raise_api_error(2);
    if (!std::isfinite(tolerance) || !(tolerance > 0)) raise_api_error(2);
    occt_guard([&] {
      GeomAdaptor_Curve adaptor(occ_curve(crv), start, end);
      GCPnts_QuasiUniformDeflection sampler(adaptor, tolerance, start, end);
      if (!sampler.IsDone() || sampler.NbPoints() < 2) raise_geometry_error(0);
      if (sampler.NbPoints() > max_points) raise_geometry_error(3);
      const int n = sampler.NbPoints();
      for (int k = 0; k < n; ++k) points[k] = from_occ(sampler.Value(k + 1));
      count = n;
    });
  });
}
