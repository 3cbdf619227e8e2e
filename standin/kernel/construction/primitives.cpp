// Primitive solids centred on the origin with their axes along z.
#include <BRepBuilderAPI_MakeFace.hxx>
#include <BRepCheck_Analyzer.hxx>
#include <BRepLib.hxx>
#include <BRepPrimAPI_MakeBox.hxx>
#include <BRep_Builder.hxx>
#include <BRepPrimAPI_MakeCone.hxx>
#include <BRepPrimAPI_MakeCylinder.hxx>
#include <BRepPrimAPI_MakeSphere.hxx>
#include <BRepPrimAPI_MakeTorus.hxx>
#include <cmath>
#include <Geom_ToroidalSurface.hxx>
#include <Precision.hxx>
#include <TopoDS_Shell.hxx>
#include <TopoDS_Solid.hxx>
#include <gp_Ax2.hxx>
#include <gp_Torus.hxx>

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

// A torus whose tube crosses the axis (a spindle torus): the solid of
// revolution of the tube's circle's arc on its centre's side of the axis. Its
// one face is the torus between the two tube angles at which the circle meets
// the axis, closing to a point at each, so the body is one closed solid
// without the inner overlap.
TopoDS_Shape spindle_torus(double major, double minor) {
  // Equal radii touch the axis at one point only: no manifold solid.
  if (minor == major) raise_topology_error(7);
  return occt_guard([&] {
    const double end = std::acos(-major / minor);  // the tube angle of the points on the axis
    Handle(Geom_ToroidalSurface) torus = new Geom_ToroidalSurface(gp_Torus(gp_Ax3(gp::XOY()), major, minor));
    BRepBuilderAPI_MakeFace face(torus, 0, 2 * M_PI, -end, end, Precision::Confusion());
    if (!face.IsDone()) raise_geometry_error(0);
    TopoDS_Shell shell;
    BRep_Builder build;
    build.MakeShell(shell);
    build.Add(shell, face.Face());
    shell.Closed(Standard_True);
    TopoDS_Solid made;
    build.MakeSolid(made);
    build.Add(made, shell);
    BRepLib::OrientClosedSolid(made);
    if (!BRepCheck_Analyzer(made).IsValid()) raise_geometry_error(0);
    return TopoDS_Shape(made);
  });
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
      // Elliptical sections: both base radii are needed; a top of 0 is a
      // pointed cone.
      if (radius1 == 0 || radius2 == 0) raise_topology_error(2);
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
    if (minor_radius >= major_radius)
      body = make_body(spindle_torus(major_radius, minor_radius), true);
    else
      body = primitive([&] { return BRepPrimAPI_MakeTorus(major_radius, minor_radius); });
  });
}
