// Polylines of curves: a curve definition is faceted over a parameter range
// to a chordal tolerance by OCCT's deflection sampler.
#include <GCPnts_QuasiUniformDeflection.hxx>
#include <GeomAdaptor_Curve.hxx>
#include <Geom_Line.hxx>
#include <cmath>

#include "standin/kernel/geometry/geom_reps.h"
#include "kernel/api.h"
#include "kernel/curves.h"
#include "standin/kernel/model/occt_util.h"


// Samples a curve between two finite, rising parameters into the caller's array, using OCCT to
// keep the polyline near the curve. The count starts at zero and is set only after the last point
// is written, so a failure reports no points. A polyline longer than the array is an error, not
// cut short.
outcome api_facet_curve(const curve& crv, double start, double end, double tolerance, int max_points, int& count,
                        position* points) {
  count = 0;
  return api_call("api_facet_curve", bb_none, [&] {
    if (!points || max_points < 2) raise_api_error(2);
    if (!std::isfinite(start) || !std::isfinite(end) || !(start < end)) raise_api_error(2);
    if (!std::isfinite(tolerance) || !(tolerance > 0)) raise_api_error(2);
    occt_guard([&] {
      GeomAdaptor_Curve adaptor(occ_curve_view(crv), start, end);
      GCPnts_QuasiUniformDeflection sampler(adaptor, tolerance, start, end);
      if (!sampler.IsDone() || sampler.NbPoints() < 2) raise_geometry_error(0);
      if (sampler.NbPoints() > max_points) raise_geometry_error(3);
      const int n = sampler.NbPoints();
      // OCCT numbers its samples from 1, the array from 0.
      for (int k = 0; k < n; ++k) points[k] = from_occ(sampler.Value(k + 1));
      count = n;
    });
  });
}
