// Pyramids, one-point wires, thickened sheets and spline conversion.
#include <BRepBuilderAPI_MakePolygon.hxx>
#include <BRepBuilderAPI_NurbsConvert.hxx>
#include <BRepCheck_Analyzer.hxx>
#include <BRepGProp.hxx>
#include <BRepOffsetAPI_MakeOffsetShape.hxx>
#include <BRepOffsetAPI_MakeThickSolid.hxx>
#include <BRepOffsetAPI_ThruSections.hxx>
#include <BRepBuilderAPI_MakeVertex.hxx>
#include <BRep_Builder.hxx>
#include <GProp_GProps.hxx>
#include <TopExp_Explorer.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Compound.hxx>
#include <cmath>

#include "standin/kernel/model/body_rep.h"
#include "kernel/api.h"
#include "standin/kernel/model/occt_util.h"

// Makes pyramids and one-point wires as new bodies, and thickens sheets or converts geometry to
// B-splines in bodies that exist already. Each shape is built first, with failures raised as
// errors, and only then handed over to a body. The operations on existing bodies fold the body's
// transform into its shape beforehand, so that they work in model coordinates. The pyramid and the
// thickened sheet share a check that refuses invalid solids and turns inside-out ones round.
void fold_body_transform(BODY* body);  // transforms.cpp

namespace {
constexpr double kTwoPi = 6.283185307179586;

void positive_solid(TopoDS_Shape& solid) {
  if (solid.IsNull() || !BRepCheck_Analyzer(solid).IsValid()) raise_geometry_error(1);
  GProp_GProps g;
  BRepGProp::VolumeProperties(solid, g);
  // The volume is signed by the way the faces point, so a negative one means that they face
  // inwards.
  if (g.Mass() < 0) solid.Reverse();
}
}  // namespace

outcome api_make_pyramid(double height, double radius1, double radius2, double top, int sides, BODY*& body) {
  body = nullptr;
  return api_call("api_make_pyramid", bb_normal, [&] {
    for (double v : {height, radius1, radius2})
      if (!std::isfinite(v) || v <= 0) raise_topology_error(2);
    // The top may be 0, which makes an apex, while the base radii and the height must be above 0.
    // Fewer than three sides enclose no area.
    if (!std::isfinite(top) || top < 0 || sides < 3) raise_topology_error(2);
    TopoDS_Shape shape = occt_guard([&] {
      // The corners lie on an ellipse at equal steps of its angle, starting on the positive x
      // axis. With 4 sides, radii 2 and 1 and scale 1 they are (2, 0), (0, 1), (-2, 0) and (0,
      // -1).
      auto ring = [&](double scale, double z) {
        BRepBuilderAPI_MakePolygon p;
        for (int i = 0; i < sides; ++i) {
          const double a = kTwoPi * i / sides;
          p.Add(gp_Pnt(scale * radius1 * std::cos(a), scale * radius2 * std::sin(a), z));
        }
        p.Close();
        if (!p.IsDone()) raise_geometry_error(0);
        return p.Wire();
      };
      // The first True asks for a solid and not a shell, the second for ruled sides between the
      // sections.
      BRepOffsetAPI_ThruSections loft(Standard_True, Standard_True);
      loft.AddWire(ring(1, -height / 2));
      // Here top is the first radius of the upper ring, and the second shrinks in proportion:
      // radii 4 and 2 with top 1 give scale 0.25 and an upper ring of 1 by 0.5. At 0 the ring
      // would collapse, so a single vertex takes its place.
      if (top > 0)
        loft.AddWire(ring(top / radius1, height / 2));
      else
        loft.AddVertex(BRepBuilderAPI_MakeVertex(gp_Pnt(0, 0, height / 2)).Vertex());
      loft.Build();
      if (!loft.IsDone()) raise_geometry_error(0);
      TopoDS_Shape solid = loft.Shape();
      positive_solid(solid);
      return solid;
    });
    body = make_body(shape, false);
  });
}

// A wire body of one vertex at p: a wire of one edge without a curve.
BODY* make_point_wire(const position& p) {
  TopoDS_Shape shape = occt_guard([&] {
    BRep_Builder b;
    TopoDS_Vertex v = BRepBuilderAPI_MakeVertex(to_occ(p)).Vertex();
    TopoDS_Edge e;
    b.MakeEdge(e);
    // The same vertex is added in both orientations, so the edge starts and ends at it.
    b.Add(e, v.Oriented(TopAbs_FORWARD));
    b.Add(e, v.Oriented(TopAbs_REVERSED));
    // The flag marks the edge as having no curve in space, so code that tests for it can pass over
    // the edge.
    b.Degenerated(e, Standard_True);
    TopoDS_Wire w;
    b.MakeWire(w);
    b.Add(w, e);
    TopoDS_Compound c;
    b.MakeCompound(c);
    b.Add(c, w);
    return TopoDS_Shape(c);
  });
  return make_body(shape, false);
}

outcome api_sheet_thicken(BODY* sheet, double thickness, bool both_sides, const position&, const position&, void*,
                          bool) {
  return api_call("api_sheet_thicken", bb_normal, [&] {
    if (!sheet) raise_topology_error(0);
    if (!is_BODY(sheet)) raise_topology_error(1);
    // The sign is kept and only the size is tested, so a negative thickness goes to the other
    // side.
    if (!std::isfinite(thickness) || std::fabs(thickness) < get_resabs()) raise_topology_error(2);
    fold_body_transform(sheet);
    const TopoDS_Shape& old = rep_of(sheet).shape;
    // Needs at least one face and no solid, which refuses both wires and bodies that are thick
    // already.
    if (TopExp_Explorer(old, TopAbs_SOLID).More() || !TopExp_Explorer(old, TopAbs_FACE).More())
      raise_topology_error(4);
    TopoDS_Shape solid = occt_guard([&] {
      TopoDS_Shape from = old;
      // The sheet is first moved back by half the thickness and then thickened by the whole of it.
      // For a thickness of 2 it moves to -1 and grows to +1, which leaves the old sheet in the
      // middle.
      if (both_sides) {
        BRepOffsetAPI_MakeOffsetShape half;
        half.PerformBySimple(old, -thickness / 2);
        if (!half.IsDone()) raise_geometry_error(0);
        from = half.Shape();
      }
      BRepOffsetAPI_MakeThickSolid thick;
      thick.MakeThickSolidBySimple(from, thickness);
      if (!thick.IsDone()) raise_geometry_error(0);
      TopoDS_Shape made = thick.Shape();
      // The maker's result may wrap the solid, so the first solid inside it is taken out and the
      // rest is dropped.
      TopExp_Explorer solids(made, TopAbs_SOLID);
      if (!solids.More()) raise_geometry_error(1);
      made = solids.Current();
      positive_solid(made);
      return made;
    });
    replace_shape(sheet, solid, false);
  });
}

// Converts the geometry of the body (of a face: of its whole body) into
// B-splines in place. Part of QVR_APPROX_BODY::approx (approx.cpp).
void convert_to_splines(ENTITY* entity, const QVR_APPROX_BODY::conversions&) {
  BODY* body = nullptr;
  if (is_BODY(entity))
    body = static_cast<BODY*>(entity);
  else if (is_FACE(entity))
    body = static_cast<FACE*>(entity)->owning_body();
  // Still null for any other kind of entity, and for a face that belongs to no body.
  if (!body) raise_api_error(3);
  fold_body_transform(body);
  const TopoDS_Shape shape = rep_of(body).shape;
  // A body without a shape has nothing to convert and counts as done, not as an error.
  if (shape.IsNull()) return;
  // The True makes the converter copy the geometry, so the old shape is left as it was while the
  // new one is made.
  sync_operation(body, shape, [&] { return BRepBuilderAPI_NurbsConvert(shape, Standard_True); },
                 [](BRepBuilderAPI_NurbsConvert&, TopoDS_Shape& result) {
                   if (!BRepCheck_Analyzer(result).IsValid()) raise_geometry_error(1);
                 });
}
