// Sweeps of planar faces: straight with a draft, along a path and about an
// axis; wire reversal and body copies.
#include <BRepAdaptor_Surface.hxx>
#include <BRepAlgoAPI_Cut.hxx>
#include <BRepBuilderAPI_MakeFace.hxx>
#include <BRepCheck_Analyzer.hxx>
#include <BRepGProp.hxx>
#include <BRepLib.hxx>
#include <BRepBuilderAPI_Transform.hxx>
#include <BRepOffsetAPI_MakeOffset.hxx>
#include <BRepOffsetAPI_MakePipeShell.hxx>
#include <BRepOffsetAPI_ThruSections.hxx>
#include <BRepPrimAPI_MakeRevol.hxx>
#include <BRepTools.hxx>
#include <BRepTools_ReShape.hxx>
#include <BRepTools_WireExplorer.hxx>
#include <BRep_Builder.hxx>
#include <GProp_GProps.hxx>
#include <LocOpe_DPrism.hxx>
#include <ShapeFix_Face.hxx>
#include <TopExp_Explorer.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Solid.hxx>
#include <algorithm>
#include <cmath>
#include <gp_Pln.hxx>
#include <vector>

#include "standin/kernel/model/body_rep.h"
#include "kernel/api.h"
#include "kernel/sweeps.h"
#include "standin/kernel/model/occt_util.h"
#include "standin/kernel/sweeps/sweep_shapes.h"
#include "standin/kernel/construction/wire_shapes.h"

void fold_body_transform(BODY* body);  // transforms.cpp

namespace {
constexpr double kTwoPi = 6.283185307179586;

// The face of a body to sweep, its body folded into model coordinates.
const TopoDS_Face& face_to_sweep(FACE* face) {
  if (!face) raise_api_error(1);
  if (!is_FACE(face) || !face->owning_body()) raise_api_error(2);
  const std::vector<FACE*>& faces = rep_of(face->owning_body()).faces;
  if (std::find(faces.begin(), faces.end(), face) == faces.end()) raise_api_error(2);  // no longer in its body
  fold_body_transform(face->owning_body());
  if (!face->geometry() || !is_PLANE(face->geometry())) raise_topology_error(5);
  return bound_shape(face);
}

// The normal of a planar face as the entity faces.
gp_Dir face_normal(FACE* face, const TopoDS_Face& f) {
  BRepAdaptor_Surface s(f);
  if (s.GetType() != GeomAbs_Plane) raise_topology_error(5);
  gp_Dir n = s.Plane().Axis().Direction();
  if (f.Orientation() == TopAbs_REVERSED) n.Reverse();
  if (face->sense() == REVERSED) n.Reverse();
  return n;
}


// A face of one wire with its sides leaning outwards by draft_angle: the
// ruled solid between the wire and its offset, with sharp corners, moved
// along n by distance.
TopoDS_Shape ruled_draft(const TopoDS_Face& f, const gp_Dir& n, double distance, double draft_angle) {
  BRepOffsetAPI_MakeOffset offset(f, GeomAbs_Intersection);
  offset.Perform(distance * std::tan(draft_angle));
  if (!offset.IsDone()) raise_geometry_error(0);
  gp_Trsf up;
  up.SetTranslation(gp_Vec(n) * distance);
  TopoDS_Shape top = BRepBuilderAPI_Transform(offset.Shape(), up, Standard_True).Shape();
  TopExp_Explorer wires(top, TopAbs_WIRE);
  if (!wires.More()) raise_geometry_error(0);
  const TopoDS_Wire top_wire = TopoDS::Wire(wires.Current());
  wires.Next();
  if (wires.More()) raise_geometry_error(0);  // the offset fell apart
  BRepOffsetAPI_ThruSections sides(Standard_True, Standard_True);
  sides.AddWire(BRepTools::OuterWire(f));
  sides.AddWire(top_wire);
  sides.Build();
  if (!sides.IsDone()) raise_geometry_error(0);
  return sides.Shape();
}

// A face with holes: OCCT's draft prism, whose corners leaning outwards
// are rounded.
TopoDS_Shape draft_prism(const TopoDS_Face& f, const gp_Dir& n, double distance, double draft_angle) {
  // The draft prism runs along its face's plane normal: the face is rebuilt
  // on the plane that faces the way of the sweep.
  BRepAdaptor_Surface s(f);
  BRepBuilderAPI_MakeFace mf(gp_Pln(s.Plane().Location(), n), BRepTools::OuterWire(f), Standard_True);
  for (TopExp_Explorer w(f, TopAbs_WIRE); w.More(); w.Next())
    if (!w.Current().IsSame(BRepTools::OuterWire(f))) mf.Add(TopoDS::Wire(w.Current()));
  if (!mf.IsDone()) raise_topology_error(5);
  ShapeFix_Face fix(mf.Face());
  fix.Perform();
  LocOpe_DPrism prism(fix.Face(), distance / std::cos(draft_angle), -draft_angle);
  if (!prism.IsDone()) raise_geometry_error(0);
  return prism.Shape();
}
}  // namespace

void check_solid(TopoDS_Shape& solid) {
  if (solid.IsNull() || !BRepCheck_Analyzer(solid).IsValid()) raise_geometry_error(1);
  // A closed solid is turned outwards by classifying a point outside it,
  // far cheaper than integrating its volume; other shapes by their volume.
  if (solid.ShapeType() == TopAbs_SOLID) {
    TopoDS_Solid s = TopoDS::Solid(solid);
    if (BRepLib::OrientClosedSolid(s)) {
      solid = s;
      return;
    }
  }
  GProp_GProps g;
  BRepGProp::VolumeProperties(solid, g);
  if (g.Mass() < 0) solid.Reverse();
}

TopoDS_Shape drafted_prism(const TopoDS_Face& f, const gp_Dir& n, double distance, double draft_angle) {
  int wires = 0;
  for (TopExp_Explorer w(f, TopAbs_WIRE); w.More(); w.Next()) ++wires;
  TopoDS_Shape made = wires == 1 ? ruled_draft(f, n, distance, draft_angle) : draft_prism(f, n, distance, draft_angle);
  check_solid(made);
  return made;
}

// The straight sweep with a draft: the face along its normal by distance
// (measured along the normal), its sides leaning outwards by draft_angle
// (inwards for a negative one). Part of api_sw_face_norm (sheets.cpp).
void sweep_face_with_draft(FACE* face, double distance, double draft_angle) {
  if (!std::isfinite(draft_angle) || std::fabs(draft_angle) >= 1.5707963267948966) raise_topology_error(2);
  const TopoDS_Face& f = face_to_sweep(face);
  BODY* body = face->owning_body();
  TopoDS_Shape solid = occt_guard([&] {
    gp_Dir n = face_normal(face, f);
    if (distance < 0) n.Reverse();
    return drafted_prism(f, n, std::fabs(distance), draft_angle);
  });
  replace_shape(body, solid, false);
}

outcome api_sw_face_wire(FACE* face, bool, BODY* path, double draft_angle, int) {
  return api_call("api_sw_face_wire", bb_normal, [&] {
    if (!path) raise_api_error(1);
    if (!is_BODY(path) || path->lump()) raise_api_error(2);
    if (!std::isfinite(draft_angle) || std::fabs(draft_angle) >= 1.5707963267948966) raise_topology_error(2);
    const TopoDS_Face& f = face_to_sweep(face);
    BODY* body = face->owning_body();
    TopoDS_Shape spine_shape = model_shape(path);
    TopExp_Explorer first_wire(spine_shape, TopAbs_WIRE);
    if (!first_wire.More()) raise_api_error(2);
    const TopoDS_Wire spine = TopoDS::Wire(first_wire.Current());
    TopoDS_Shape solid = occt_guard([&] {
      if (draft_angle != 0) {
        // The face's offsets in its plane as the pipe's sections; a face
        // with holes is not drafted.
        TopExp_Explorer second(f, TopAbs_WIRE);
        second.Next();
        if (second.More()) raise_topology_error(7);
        drafted_path d;
        d.angle = draft_angle;
        TopoDS_Shape first, last;
        TopoDS_Shape s = drafted_pipe(spine, BRepTools::OuterWire(f), d, true, first, last);
        check_solid(s);
        return s;
      }
      auto sweep = [&](const TopoDS_Wire& profile) {
        BRepOffsetAPI_MakePipeShell pipe(spine);
        // Corners between the path's edges are mitred.
        pipe.SetTransitionMode(BRepBuilderAPI_RightCorner);
        pipe.Add(profile);
        pipe.Build();
        if (!pipe.IsDone() || !pipe.MakeSolid()) raise_geometry_error(0);
        TopoDS_Shape s = pipe.Shape();
        check_solid(s);
        return s;
      };
      const TopoDS_Wire outer = BRepTools::OuterWire(f);
      TopoDS_Shape made = sweep(outer);
      for (TopExp_Explorer w(f, TopAbs_WIRE); w.More(); w.Next()) {
        if (w.Current().IsSame(outer)) continue;
        BRepAlgoAPI_Cut cut(made, sweep(TopoDS::Wire(w.Current())));
        if (!cut.IsDone() || cut.HasErrors()) raise_geometry_error(0);
        made = cut.Shape();
      }
      check_solid(made);
      return made;
    });
    replace_shape(body, solid, false);
  });
}

outcome api_sw_face_axis(FACE* face, bool, const position& root, const unit_vector& axis, double angle, int, double,
                         int) {
  return api_call("api_sw_face_axis", bb_normal, [&] {
    if (!std::isfinite(angle) || angle == 0 || std::fabs(angle) > kTwoPi + 1e-12) raise_topology_error(2);
    const TopoDS_Face f = face_to_sweep(face);
    BODY* body = face->owning_body();
    const double turn = std::fabs(std::fabs(angle) - kTwoPi) < 1e-12 ? kTwoPi : std::fabs(angle);
    const gp_Ax1 ax(to_occ(root), gp_Dir(angle > 0 ? to_occ(axis) : -to_occ(axis)));
    sync_operation(
        body, f, [&] { return BRepPrimAPI_MakeRevol(f, ax, turn, Standard_True); },
        [](BRepPrimAPI_MakeRevol&, TopoDS_Shape& solid) {
          TopExp_Explorer solids(solid, TopAbs_SOLID);
          if (!solids.More()) raise_geometry_error(1);
          solid = solids.Current();
          check_solid(solid);
        });
  });
}

outcome api_reverse_wire(WIRE* wire) {
  return api_call("api_reverse_wire", bb_normal, [&] {
    if (!wire) raise_api_error(1);
    if (!is_WIRE(wire) || !wire->owning_body() || !wire->coedge()) raise_api_error(2);
    BODY* body = wire->owning_body();
    const TopoDS_Edge& edge = bound_shape(wire->coedge()->edge());
    const TopoDS_Shape& shape = rep_of(body).shape;
    TopoDS_Shape result;
    Handle(BRepTools_History) history;
    occt_guard([&] {
      const TopoDS_Wire found = free_wire_holding(shape, edge);
      if (found.IsNull()) raise_api_error(2);
      std::vector<TopoDS_Shape> edges;
      for (BRepTools_WireExplorer w(found); w.More(); w.Next()) edges.push_back(w.Current());
      BRep_Builder b;
      TopoDS_Wire reversed;
      b.MakeWire(reversed);
      for (auto it = edges.rbegin(); it != edges.rend(); ++it) b.Add(reversed, it->Reversed());
      reversed.Closed(found.Closed());
      Handle(BRepTools_ReShape) reshape = new BRepTools_ReShape;
      reshape->Replace(found, reversed);
      result = reshape->Apply(shape);
      history = reshape->History();
    });
    sync_bodies(body, {body}, result, history);
  });
}

outcome api_copy_body(BODY* body, BODY*& copy) {
  copy = nullptr;
  return api_call("api_copy_body", bb_normal, [&] {
    if (!body) raise_topology_error(0);
    if (!is_BODY(body)) raise_topology_error(1);
    return QVR_COPY().copy_body(body, copy);
  });
}
