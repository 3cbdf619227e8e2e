// Wire bodies, covering wires and sheets with planar faces, and sweeping a
// planar face along its normal.
#include <BRepAdaptor_Surface.hxx>
#include <BRepBuilderAPI_MakeFace.hxx>
#include <BRepBuilderAPI_MakePolygon.hxx>
#include <BRepCheck_Analyzer.hxx>
#include <BRepGProp.hxx>
#include <BRepPrimAPI_MakePrism.hxx>
#include <BRep_Builder.hxx>
#include <BRep_Tool.hxx>
#include <GProp_GProps.hxx>
#include <ShapeAnalysis_FreeBounds.hxx>
#include <TopExp.hxx>
#include <TopExp_Explorer.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Compound.hxx>
#include <TopoDS_Shell.hxx>
#include <cmath>
#include <gp_Pln.hxx>

#include "standin/kernel/model/body_rep.h"
#include "kernel/api.h"
#include "standin/kernel/model/occt_util.h"

// Makes wire bodies from points, closes wires and open sheets with faces, and sweeps a planar face
// into a solid. The calls can be chained on one body: a closed wire is covered to give a sheet,
// the sheet is covered again, and one of its faces is swept. Those that change a body call
// fold_body_transform before they read its shape, then build the new shape aside and pass it on to
// be synced. The cover calls look up their new FACE entities after the sync, because the face map
// must describe the new shape by then.
void fold_body_transform(BODY* body);  // transforms.cpp
void sweep_face_with_draft(FACE* face, double distance, double draft_angle);  // sweeps.cpp
TopoDS_Face filling_face(const TopoDS_Wire& wire);                          // wire_filling.cpp
BODY* make_point_wire(const position& p);                                     // makers.cpp

namespace {
gp_Pln occ_plane(const plane& p) { return gp_Pln(to_occ(p.root_point()), gp_Dir(to_occ(p.normal()))); }

bool finite(const position& p) { return std::isfinite(p.x()) && std::isfinite(p.y()) && std::isfinite(p.z()); }

// The orientation an edge has inside a face, FORWARD when it is not there.
TopAbs_Orientation orientation_in(const TopoDS_Shape& face, const TopoDS_Shape& edge) {
  // The first occurrence decides, which matters for a seam edge that a face holds twice.
  for (TopExp_Explorer x(face, TopAbs_EDGE); x.More(); x.Next())
    if (x.Current().IsSame(edge)) return x.Current().Orientation();
  return TopAbs_FORWARD;
}

// Translates shapes into entities, so it must run after sync_bodies. FindIndex counts from 1 and
// gives 0 for a missing shape, while faces counts from 0: index 3 means faces[2], and a missing
// shape is skipped.
void add_faces(ENTITY_LIST& out, BODY* body, const TopTools_ListOfShape& made) {
  const BODY_REP& r = rep_of(body);
  for (TopTools_ListIteratorOfListOfShape it(made); it.More(); it.Next())
    if (int i = r.face_map.FindIndex(it.Value())) out.add(r.faces[i - 1]);
}
}  // namespace

outcome api_make_wire(BODY* body_to_extend, int count, const position* points, BODY*& wire) {
  wire = nullptr;
  return api_call("api_make_wire", bb_normal, [&] {
    // Extending an existing body is refused; the call only makes new ones.
    if (body_to_extend) raise_topology_error(7);
    if (count == 1 && points && finite(points[0])) {
      wire = make_point_wire(points[0]);
      return;
    }
    if (count < 2 || !points) raise_api_error(2);
    // Only neighbours are compared, because two equal points in a row would need an edge of no
    // length. A path may still return to an earlier point.
    for (int i = 0; i < count; ++i)
      if (!finite(points[i]) || (i > 0 && same_point(points[i], points[i - 1]))) raise_api_error(2);
    // A last point equal to the first closes the ring. It is then left out below and Close() runs
    // the last edge back to the first vertex, so the ring shares it: four points A, B, C, A give
    // three vertices and three edges.
    bool closed = count > 2 && same_point(points[0], points[count - 1]);
    TopoDS_Shape shape = occt_guard([&] {
      BRepBuilderAPI_MakePolygon poly;
      for (int i = 0; i < (closed ? count - 1 : count); ++i) poly.Add(to_occ(points[i]));
      if (closed) poly.Close();
      if (!poly.IsDone()) raise_geometry_error(0);
      return TopoDS_Shape(poly.Wire());
    });
    wire = make_body(shape, false);
  });
}

namespace {
// Serves both public overloads. With a plane, each closed wire must be coverable on it; with a
// null surface each wire finds its own plane or, failing that, gets a filling face.
outcome cover_wires(BODY* body, const plane* surface, ENTITY_LIST& faces) {
  return api_call("api_cover_wires", bb_normal, [&] {
    if (!body) raise_topology_error(0);
    if (!is_BODY(body)) raise_topology_error(1);
    // Accepts only a body of wires: one that already has a lump, or has no wire at all, is
    // refused.
    if (body->lump() || !body->wire()) raise_topology_error(4);
    fold_body_transform(body);
    const TopoDS_Shape& old = rep_of(body).shape;
    TopoDS_Compound result;
    TopTools_ListOfShape made;
    occt_guard([&] {
      BRep_Builder b;
      b.MakeCompound(result);
      TopoDS_Shell shell;
      b.MakeShell(shell);
      for (TopExp_Explorer x(old, TopAbs_WIRE); x.More(); x.Next()) {
        const TopoDS_Wire& w = TopoDS::Wire(x.Current());
        // An open wire bounds no area. It is carried over beside the new shell, so covering a
        // mixed body does not lose it.
        if (!BRep_Tool::IsClosed(w)) {
          b.Add(result, w);
          continue;
        }
        // The last argument differs in meaning: with a plane it asks for the bounded side of the
        // wire, without one it accepts only a planar surface.
        BRepBuilderAPI_MakeFace mf = surface ? BRepBuilderAPI_MakeFace(occ_plane(*surface), w, Standard_True)
                                             : BRepBuilderAPI_MakeFace(w, Standard_True);
        TopoDS_Face face;
        if (mf.IsDone())
          face = mf.Face();
        else if (!surface)
          face = filling_face(w);  // a wire in no plane gets a surface through it
        // Reached when the given plane does not fit the wire, or when the filling gave no face.
        // The error comes before the sync, so no partly covered shape reaches the body.
        if (face.IsNull()) raise_topology_error(5);
        b.Add(shell, face);
        made.Append(face);
      }
      if (made.IsEmpty()) raise_topology_error(4);
      b.Add(result, shell);
    });
    sync_bodies(body, {body}, result, nullptr);
    add_faces(faces, body, made);
  });
}
}  // namespace

outcome api_cover_wires(BODY* body, const plane& surface, ENTITY_LIST& faces) {
  return cover_wires(body, &surface, faces);
}
outcome api_cover_wires(BODY* body, ENTITY_LIST& faces) { return cover_wires(body, nullptr, faces); }

// Closes the holes of a sheet: each closed free boundary of a shell gets a face on the given
// plane, added to that shell.
outcome api_cover_sheet(BODY* sheet, const plane& surface, ENTITY_LIST& faces, bool) {
  return api_call("api_cover_sheet", bb_normal, [&] {
    if (!sheet) raise_topology_error(0);
    if (!is_BODY(sheet)) raise_topology_error(1);
    if (!sheet->lump()) raise_topology_error(4);
    fold_body_transform(sheet);
    const TopoDS_Shape& old = rep_of(sheet).shape;
    TopoDS_Compound result;
    TopTools_ListOfShape made;
    occt_guard([&] {
      BRep_Builder b;
      b.MakeCompound(result);
      for (TopExp_Explorer x(old, TopAbs_SHELL); x.More(); x.Next()) {
        // The kernel adds new faces at the front of the shell's face list.
        TopoDS_Shell shell = TopoDS::Shell(x.Current().EmptyCopied());
        TopTools_ListOfShape covers;
        // Finds the edges that only one face of the shell uses and joins them by their shared
        // vertices, without sewing. Only the closed wires are covered.
        ShapeAnalysis_FreeBounds bounds(x.Current(), Standard_False, Standard_True);
        for (TopExp_Explorer w(bounds.GetClosedWires(), TopAbs_WIRE); w.More(); w.Next()) {
          BRepBuilderAPI_MakeFace mf(occ_plane(surface), TopoDS::Wire(w.Current()), Standard_True);
          if (!mf.IsDone()) raise_topology_error(5);
          TopoDS_Face f = mf.Face();
          // The new face runs its edges against the face they bound.
          TopExp_Explorer first(f, TopAbs_EDGE);
          if (first.More()) {
            // One edge settles the direction of the whole cover. If it runs FORWARD in both the
            // cover and the neighbouring face, the cover is reversed, so that the edge then runs
            // opposite ways as a consistently oriented shell needs.
            TopAbs_Orientation here = first.Current().Orientation();
            TopAbs_Orientation there = TopAbs_FORWARD;
            for (TopoDS_Iterator it(x.Current()); it.More(); it.Next())
              for (TopExp_Explorer e(it.Value(), TopAbs_EDGE); e.More(); e.Next())
                if (e.Current().IsSame(first.Current())) there = orientation_in(it.Value(), first.Current());
            if (here == there) f.Reverse();
          }
          covers.Append(f);
          made.Append(f);
        }
        for (TopTools_ListIteratorOfListOfShape it(covers); it.More(); it.Next()) b.Add(shell, it.Value());
        for (TopoDS_Iterator it(x.Current()); it.More(); it.Next()) b.Add(shell, it.Value());
        b.Add(result, shell);
      }
    });
    // A shell without closed free bounds, such as a closed one, gives nothing to cover and is
    // refused before the body is synced.
    if (made.IsEmpty()) raise_topology_error(4);
    sync_bodies(sheet, {sheet}, result, nullptr);
    add_faces(faces, sheet, made);
  });
}

outcome api_sw_face_norm(FACE* face, bool, double distance, double draft_angle, int) {
  return api_call("api_sw_face_norm", bb_normal, [&] {
    if (!face) raise_api_error(1);
    if (!is_FACE(face) || !face->owning_body()) raise_api_error(2);
    // Zero would give a prism without volume. A negative distance is allowed and sweeps against
    // the face's normal.
    if (!std::isfinite(distance) || distance == 0) raise_topology_error(2);
    if (draft_angle != 0) return sweep_face_with_draft(face, distance, draft_angle);
    BODY* body = face->owning_body();
    fold_body_transform(body);
    const BODY_REP& r = rep_of(body);
    TopoDS_Shape f;
    // Looked up after the fold, so that the sweep starts from the shape now in the body's rep. The
    // map counts from 1, hence i + 1.
    for (int i = 0; i < static_cast<int>(r.faces.size()); ++i)
      if (r.faces[i] == face) f = r.face_map(i + 1);
    sync_operation(
        body, f,
        [&] {
          BRepAdaptor_Surface s(TopoDS::Face(f));
          if (s.GetType() != GeomAbs_Plane) raise_topology_error(5);
          // The plane's axis knows nothing of the face's direction, so a REVERSED face turns it; a
          // positive distance then follows the face's own normal.
          gp_Dir n = s.Plane().Axis().Direction();
          if (face->sense() == REVERSED) n.Reverse();
          return BRepPrimAPI_MakePrism(f, gp_Vec(n) * distance, Standard_False, Standard_True);
        },
        [](BRepPrimAPI_MakePrism&, TopoDS_Shape& solid) {
          GProp_GProps g;
          BRepGProp::VolumeProperties(solid, g);
          // The volume is signed: a negative one means the solid is inside out, as can happen when
          // the sweep runs against the base face. It is reversed before the validity check.
          if (g.Mass() < 0) solid.Reverse();
          if (!BRepCheck_Analyzer(solid).IsValid()) raise_geometry_error(1);
        });
  });
}
