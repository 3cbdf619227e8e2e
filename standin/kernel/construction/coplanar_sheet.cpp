// A planar sheet with holes from coplanar closed wires.
#include <BRepAdaptor_Curve.hxx>
#include <BRepBuilderAPI_MakeFace.hxx>
#include <BRepCheck_Analyzer.hxx>
#include <BRep_Builder.hxx>
#include <BRep_Tool.hxx>
#include <Geom_Plane.hxx>
#include <ShapeAnalysis.hxx>
#include <TopExp_Explorer.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Compound.hxx>
#include <TopoDS_Shell.hxx>
#include <TopoDS_Wire.hxx>
#include <gp_Pln.hxx>
#include <vector>

#include "standin/kernel/model/api_call.h"
#include "standin/kernel/model/body_rep.h"
#include "kernel/construct.h"
#include "standin/kernel/model/occt_util.h"

// Turns a list of wire bodies into one planar face, the first wire giving the plane and the outer
// boundary and the others its holes. The entities are checked and gathered first, then their
// transforms are folded in so that all wires are compared in the same coordinates. The face is
// built and checked inside the guard, and only after that are the entities matched to it. The
// first body becomes the sheet and the rest are lost, so on a failed build every wire body is
// still there.
void fold_body_transform(BODY* body);  // transforms.cpp

namespace {
// The one closed wire of a wire body; raises for any other body.
TopoDS_Wire closed_wire_of(BODY* body) {
  TopoDS_Wire wire;
  int wires = 0;
  for (TopExp_Explorer x(rep_of(body).shape, TopAbs_WIRE); x.More(); x.Next(), ++wires)
    wire = TopoDS::Wire(x.Current());
  // The loop keeps the last wire it met, which is the only one when the count is 1. With a count
  // of 0 the null wire never reaches the closedness test.
  if (wires != 1 || !BRep_Tool::IsClosed(wire)) raise_topology_error(5);
  return wire;
}

// Whether every edge of the wire lies in the plane (sampled along each).
bool in_plane(const TopoDS_Wire& wire, const gp_Pln& plane) {
  const double tol = 10 * get_resabs();
  for (TopExp_Explorer x(wire, TopAbs_EDGE); x.More(); x.Next()) {
    const TopoDS_Edge& e = TopoDS::Edge(x.Current());
    if (BRep_Tool::Degenerated(e)) continue;
    BRepAdaptor_Curve c(e);
    // Nine points at equal steps of the parameter, both ends included.
    for (int i = 0; i <= 8; ++i)
      if (plane.Distance(c.Value(c.FirstParameter() + (c.LastParameter() - c.FirstParameter()) * i / 8)) > tol)
        return false;
  }
  return true;
}
}  // namespace

outcome QVR_CONSTRUCT::sheet_from_coplanar_wires(ENTITY_LIST& wires, BODY*& sheet, bool) {
  // Cleared ahead of the call and set again only as its last step, so a refusal hands back null.
  sheet = nullptr;
  return api_call("QVR_CONSTRUCT::sheet_from_coplanar_wires", bb_normal, [&] {
    std::vector<BODY*> bodies;
    for (int i = 0; i < wires.count(); ++i) {
      ENTITY* e = wires[i];
      // Null entries are passed over; a list of nothing else ends up as empty as one without
      // entries.
      if (!e) continue;
      if (!is_BODY(e)) raise_api_error(2);
      BODY* b = static_cast<BODY*>(e);
      if (b->lump() || !b->wire()) raise_topology_error(4);
      bodies.push_back(b);
    }
    if (bodies.empty()) raise_api_error(1);
    for (BODY* b : bodies) fold_body_transform(b);
    TopoDS_Compound result;
    occt_guard([&] {
      // The True asks for a planar surface only, so a closed wire that bends out of its plane
      // fails here.
      BRepBuilderAPI_MakeFace outer(closed_wire_of(bodies[0]), Standard_True);
      if (!outer.IsDone()) raise_geometry_error(0);  // not planar
      const Handle(Geom_Plane) surface = Handle(Geom_Plane)::DownCast(BRep_Tool::Surface(outer.Face()));
      if (surface.IsNull()) raise_geometry_error(0);
      const gp_Pln plane = surface->Pln();
      TopoDS_Face made = outer.Face();
      if (bodies.size() > 1) {
        BRepBuilderAPI_MakeFace face(made);
        for (size_t i = 1; i < bodies.size(); ++i) {
          TopoDS_Wire hole = closed_wire_of(bodies[i]);
          if (!in_plane(hole, plane)) raise_geometry_error(0);
          // A hole runs clockwise about the face's normal (the probe keeps
          // the wire's own turn).
          BRepBuilderAPI_MakeFace probe(plane, hole, Standard_False);
          if (!probe.IsDone()) raise_topology_error(5);
          // If the probe sees the wire as an outer bound, it runs counter-clockwise and would
          // enclose material, so it is turned round before it is added.
          if (ShapeAnalysis::IsOuterBound(probe.Face())) hole.Reverse();
          face.Add(hole);
        }
        if (!face.IsDone()) raise_topology_error(5);
        made = face.Face();
      }
      if (!BRepCheck_Analyzer(made).IsValid()) raise_topology_error(5);  // holes crossing or outside
      BRep_Builder b;
      // The face goes into a shell and the shell into a compound, the form from which the body
      // gets a lump.
      b.MakeCompound(result);
      TopoDS_Shell shell;
      b.MakeShell(shell);
      b.Add(shell, made);
      b.Add(result, shell);
    });
    // The matching needs the entities of all the bodies, so the others may be lost only after it.
    sync_bodies(bodies[0], bodies, result, nullptr);
    for (size_t i = 1; i < bodies.size(); ++i) bodies[i]->lose();
    sheet = bodies[0];
  });
}
