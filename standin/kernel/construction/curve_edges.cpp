// Edges made from curve equations, each as the edge of a one-edge wire body.
#include <BRepBuilderAPI_MakeEdge.hxx>
#include <TopoDS_Edge.hxx>
#include <cmath>

#include "standin/kernel/model/body_rep.h"
#include "standin/kernel/geometry/geom_reps.h"
#include "kernel/api.h"
#include "standin/kernel/model/occt_util.h"

namespace {
const double two_pi = 6.283185307179586476925;

bool finite(const vector& v) { return std::isfinite(v.x()) && std::isfinite(v.y()) && std::isfinite(v.z()); }
}  // namespace

outcome api_mk_ed_ellipse(const position& centre, const unit_vector& normal, const vector& major_axis,
                          double radius_ratio, double start_angle, double end_angle, EDGE*& ellipse) {
  ellipse = nullptr;
  return api_call("api_mk_ed_ellipse", bb_normal, [&] {
    // Copied into a vector so that the same finiteness check serves the centre, the normal and the
    // axis.
    vector c(centre.x(), centre.y(), centre.z());
    double major = major_axis.len();
    if (!finite(c) || !finite(normal) || !finite(major_axis) || !std::isfinite(start_angle) ||
        !std::isfinite(end_angle) || !std::isfinite(radius_ratio))
      raise_api_error(2);
    if (major <= get_resabs() || normal.is_zero(get_resnor())) raise_api_error(2);
    if (radius_ratio <= 0) raise_api_error(2);  // above 1 kept as given
    // The normal has unit length, so the product is the axis length times the cosine between them.
    // Scaling the limit by that length makes the test one of angle, whatever the ellipse's size.
    if (std::fabs(normal % major_axis) > get_resnor() * major) raise_api_error(2);
    double sweep = end_angle - start_angle;
    if (sweep <= 0 || sweep > two_pi + get_resnor()) raise_api_error(2);
    // A sweep within the tolerance of a full turn is made exactly one, so the ends meet and the
    // edge closes on one vertex instead of leaving a tiny gap.
    bool full = sweep >= two_pi - get_resnor();
    TopoDS_Edge edge = occt_guard([&] {
      Handle(Geom_Curve) curve = make_occ_ellipse(centre, normal, major_axis, radius_ratio);
      BRepBuilderAPI_MakeEdge make(curve, start_angle, full ? start_angle + two_pi : end_angle);
      if (!make.IsDone()) raise_geometry_error(0);
      return make.Edge();
    });
    ellipse = make_edge_wire_body(edge);
  });
}
