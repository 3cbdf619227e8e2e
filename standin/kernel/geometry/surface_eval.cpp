// Curvature and parameter ranges of surface definitions.
#include <GeomLProp_SLProps.hxx>
#include <Precision.hxx>
#include <cmath>

#include "standin/kernel/model/api_call.h"
#include "standin/kernel/geometry/geom_reps.h"
#include "kernel/surfaces.h"
#include "standin/kernel/model/occt_util.h"

interval surface::param_range_u() const { return param_range().u_range(); }
interval surface::param_range_v() const { return param_range().v_range(); }

void surface::eval_prin_curv(const par_pos& uv, unit_vector& d1, double& k1, unit_vector& d2, double& k2) const {
  occt_guard([&] {
    // Curvature needs second derivatives, hence order 2.
    GeomLProp_SLProps props(rep().s, uv.u, uv.v, 2, Precision::Confusion());
    // point_prin_curv() relies on this raise and turns it into zero curvatures.
    if (!props.IsCurvatureDefined()) raise_geometry_error(0);
    double a = props.MaxCurvature(), b = props.MinCurvature();
    gp_Dir da, db;
    if (props.IsUmbilic()) {
      // Every direction is principal: the u tangent and the one across it.
      if (!props.IsTangentUDefined() || !props.IsNormalDefined()) raise_geometry_error(0);
      props.TangentU(da);
      db = props.Normal().Crossed(da);
    } else {
      props.CurvatureDirections(da, db);
    }
    // OCCT orders the curvatures by sign, while the results here are ordered by size, the larger
    // first. Curvatures 0 and -0.5 give k1 = -0.5 and k2 = 0. The directions must be swapped along
    // with them, or each would describe the other curvature.
    if (std::fabs(b) > std::fabs(a)) {
      std::swap(a, b);
      std::swap(da, db);
    }
    k1 = a;
    k2 = b;
    d1 = from_occ(da);
    d2 = from_occ(db);
  });
}
