// Boxes of lumps, shells, loops and edges; the outer shell of a lump; loop
// classes from the loop's parameter-space extent and the face's outer wire.
#include <BRepBndLib.hxx>
#include <BRepClass3d.hxx>
#include <BRepTools.hxx>
#include <BRep_Tool.hxx>
#include <Bnd_Box2d.hxx>
#include <BndLib_Add2dCurve.hxx>
#include <Geom_Surface.hxx>
#include <TopExp_Explorer.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Shell.hxx>
#include <TopoDS_Solid.hxx>
#include <TopoDS_Wire.hxx>
#include <Geom2d_Curve.hxx>

#include <set>

#include "standin/kernel/model/api_call.h"
#include "kernel/api.h"
#include "kernel/construct.h"
#include "standin/kernel/model/occt_util.h"
#include "standin/kernel/model/body_rep.h"
#include "kernel/entity_boxes.h"
#include "kernel/topology.h"

namespace {

// Works on two levels: boxes are merged bottom up in model coordinates, while shells and loops are
// classified by searching the OCCT shape bound to their faces. A lump gathers its shells, a shell
// its faces and wires, a loop its edges, and an edge its end vertices plus its own shape. Null
// input gives an empty box, loop_unknown or, for the shell query, an API error.
box vertex_box(const VERTEX* v) {
  if (!v || !v->geometry() || !v->owning_body()) return box();
  position p = model_position(v->owning_body(), v->geometry()->coords());
  return box(p, p);
}

// The solid of the body's shape holding the face, and its shell holding it.
bool solid_and_shell_of(const FACE* face, TopoDS_Solid& solid, TopoDS_Shell& shell) {
  const TopoDS_Face& f = bound_shape(face);
  // Only shells inside solids are visited, so a face of a free sheet shell gives false. IsSame
  // ignores orientation, so a reversed use of the face still matches.
  for (TopExp_Explorer s(rep_of(face->owning_body()).shape, TopAbs_SOLID); s.More(); s.Next())
    for (TopExp_Explorer sh(s.Current(), TopAbs_SHELL); sh.More(); sh.Next())
      for (TopExp_Explorer fe(sh.Current(), TopAbs_FACE); fe.More(); fe.Next())
        if (fe.Current().IsSame(f)) {
          solid = TopoDS::Solid(s.Current());
          shell = TopoDS::Shell(sh.Current());
          return true;
        }
  return false;
}

}  // namespace

box get_edge_box(const EDGE* edge) {
  if (!edge || !edge->owning_body()) return box();
  box b = vertex_box(edge->start());
  b |= vertex_box(edge->end());
  try {
    const TopoDS_Edge& e = bound_shape(edge);
    // A degenerated edge has no 3D curve to bound, so its vertices alone supply the box.
    if (!BRep_Tool::Degenerated(e)) b |= shape_box(model_shape(edge->owning_body(), e));
  } catch (const Standard_Failure&) {
  }
  // After an OCCT failure the box still holds what was merged before it, at least the vertices.
  return b;
}

box get_loop_box(const LOOP* loop) {
  box b;
  if (!loop || !loop->start()) return b;
  COEDGE* c = loop->start();
  do {
    if (c->edge()) b |= get_edge_box(c->edge());
    // The ring ends back at the start coedge; an open chain ends at a null next.
    c = c->next();
  } while (c && c != loop->start());
  return b;
}

box get_shell_box(const SHELL* shell) {
  box b;
  if (!shell) return b;
  for (FACE* f = shell->first_face(); f; f = f->next_face()) b |= get_face_box(f);
  for (WIRE* w = shell->wire(); w; w = w->next()) b |= get_wire_box(w);
  return b;
}

box get_lump_box(const LUMP* lump) {
  box b;
  if (!lump) return b;
  for (SHELL* s = lump->shell(); s; s = s->next()) b |= get_shell_box(s);
  return b;
}

outcome api_shell_external(SHELL* shell, int& external) {
  return api_call("api_shell_external", bb_none, [&] {
    if (!shell || !is_SHELL(shell)) raise_api_error(1);
    // -1 remains the answer when the shell has no face, the face has no body, or no solid holds
    // it.
    external = -1;
    FACE* face = shell->first_face();
    if (!face || !face->owning_body()) return;
    occt_guard([&] {
      TopoDS_Solid solid;
      TopoDS_Shell own;
      if (!solid_and_shell_of(face, solid, own)) return;
      TopoDS_Shell outer = BRepClass3d::OuterShell(solid);
      external = !outer.IsNull() && outer.IsSame(own) ? 1 : 0;
    });
  });
}

int classify_loop_box(const LOOP* loop) {
  if (!loop || !loop->start() || !loop->face() || !loop->face()->owning_body()) return loop_unknown;
  try {
    const TopoDS_Face& face = bound_shape(loop->face());
    Handle(Geom_Surface) surface = BRep_Tool::Surface(face);
    if (surface.IsNull()) return loop_unknown;
    // The loop's extent in the face's parameters; a seam (an edge used twice)
    // closes the loop in parameter space.
    Bnd_Box2d uv;
    std::set<const EDGE*> edges;
    bool seam = false;
    COEDGE* c = loop->start();
    do {
      if (c->edge()) {
        // insert reports false for an edge already met. A full cylinder side bounded by one loop
        // runs along its seam edge twice, so its full turn in u must not count as a separation.
        seam |= !edges.insert(c->edge()).second;
        const TopoDS_Edge& e = bound_shape(c->edge());
        Standard_Real first, last;
        Handle(Geom2d_Curve) pc = BRep_Tool::CurveOnSurface(e, face, first, last);
        if (!pc.IsNull()) BndLib_Add2dCurve::Add(pc, first, last, 0.0, uv);
      }
      c = c->next();
    } while (c && c != loop->start());
    if (!seam && !uv.IsVoid()) {
      Standard_Real u0, v0, u1, v1;
      uv.Get(u0, v0, u1, v1);
      const double tol = 1e-7;
      // A circle round a cylinder spans u from 0 to 2 pi, which reaches the period; the tolerance
      // absorbs rounding in the extent.
      if (surface->IsUPeriodic() && u1 - u0 >= surface->UPeriod() - tol) return loop_u_separation;
      if (surface->IsVPeriodic() && v1 - v0 >= surface->VPeriod() - tol) return loop_u_separation;
    }
    // The outer wire holds the face's periphery loop.
    TopoDS_Wire outer = BRepTools::OuterWire(face);
    const TopoDS_Edge& first_edge = bound_shape(loop->start()->edge());
    // One edge is enough to identify the wire.
    for (TopExp_Explorer e(outer, TopAbs_EDGE); e.More(); e.Next())
      if (e.Current().IsSame(first_edge)) return loop_periphery;
    return loop_hole;
  } catch (const Standard_Failure&) {
    return loop_unknown;
  }
}
