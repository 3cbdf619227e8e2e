// Primitive solids centred on the origin with their axes along z.
#include <BRepPrimAPI_MakeBox.hxx>
#include <BRepPrimAPI_MakeCone.hxx>
#include <BRepPrimAPI_MakeCylinder.hxx>
#include <BRepPrimAPI_MakeSphere.hxx>
#include <BRepPrimAPI_MakeTorus.hxx>
#include <cmath>
#include <gp_Ax2.hxx>

#include "standin/kernel/model/body_rep.h"
#include "standin/kernel/geometry/geom_reps.h"
#include "kernel/api.h"
#include "standin/kernel/model/occt_util.h"

namespace {
// Sizes must be finite; positive where the shape needs them.
void require_positive(double v) {
  if (!std::isfinite(v) || v <= 0) raise_topology_error(2);
}
void require_not_negative(double v) {
  if (!std::isfinite(v) || v < 0) raise_topology_error(2);
}

template <class Maker>
BODY* primitive(Maker&& make) {
  TopoDS_Shape shape = occt_guard([&] {
    auto m = make();
    m.Build();
    if (!m.IsDone()) raise_geometry_error(0);
    return m.Shape();
  });
  return make_body(shape, true);
}
}  // namespace

outcome api_make_cuboid(double width, double depth, double height, BODY*& body) {
  body = nullptr;
  return api_call("api_make_cuboid", bb_normal, [&] {
    require_positive(width);
    require_positive(depth);
    require_positive(height);
    body = primitive(
        [&] { return BRepPrimAPI_MakeBox(gp_Pnt(-width / 2, -depth / 2, -height / 2), width, depth, height); });
  });
}

outcome api_make_frustum(double height, double radius1, double radius2, double top, BODY*& body) {
  body = nullptr;
  return api_call("api_make_frustum", bb_normal, [&] {
    require_positive(height);
    require_not_negative(radius1);
    require_not_negative(radius2);
    require_not_negative(top);
    if (radius1 == 0 && top == 0) raise_topology_error(2);
    if (radius1 != radius2) {
      // Elliptical sections: both base radii are needed, and a top (a
      // pointed one would get no apex edge).
      if (radius1 == 0 || radius2 == 0) raise_topology_error(2);
      if (top == 0) raise_topology_error(7);
      body = make_body(elliptical_frustum(height, radius1, radius2, top), true);
      return;
    }
    gp_Ax2 axis(gp_Pnt(0, 0, -height / 2), gp::DZ());
    if (radius1 == top)
      body = primitive([&] { return BRepPrimAPI_MakeCylinder(axis, radius1, height); });
    else
      body = primitive([&] { return BRepPrimAPI_MakeCone(axis, radius1, top, height); });
  });
}

outcome api_make_sphere(double radius, BODY*& body) {
  body = nullptr;
  return api_call("api_make_sphere", bb_normal, [&] {
    require_positive(radius);
    body = primitive([&] { return BRepPrimAPI_MakeSphere(radius); });
  });
}

outcome api_make_torus(double major_radius, double minor_radius, BODY*& body) {
  body = nullptr;
  return api_call("api_make_torus", bb_normal, [&] {
    require_positive(major_radius);
    require_positive(minor_radius);
    if (minor_radius >= major_radius) raise_topology_error(7);  // self-intersecting tori
    body = primitive([&] { return BRepPrimAPI_MakeTorus(major_radius, minor_radius); });
  });
}
