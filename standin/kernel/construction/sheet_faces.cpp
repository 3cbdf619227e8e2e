// Sheets of faces, uncovering and turning faces, two-dimensional bodies.
#include <BRepBuilderAPI_Copy.hxx>
#include <BRep_Builder.hxx>
#include <TopExp.hxx>
#include <TopExp_Explorer.hxx>
#include <TopTools_IndexedDataMapOfShapeListOfShape.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Compound.hxx>
#include <TopoDS_Iterator.hxx>
#include <TopoDS_Shell.hxx>
#include <functional>
#include <vector>

#include "standin/kernel/model/body_rep.h"
#include "kernel/api.h"
#include "kernel/approx.h"
#include "standin/kernel/model/occt_util.h"

// Converts the body's geometry into B-splines in place (makers.cpp).
void convert_to_splines(ENTITY* entity, const QVR_APPROX_BODY::conversions& asked);

namespace {
// Turns a bad face argument into an error before anyone reads its body: null, not a face and a
// face outside any body each raise their own code. The methods here that take faces call it first,
// so the rep_of calls after it have a body to work on.
BODY* body_of_face(const FACE* face) {
  if (!face) raise_api_error(1);
  if (!is_FACE(face)) raise_api_error(2);
  if (!face->owning_body()) raise_topology_error(9);
  return face->owning_body();
}

// The face as it stands in its body's shape (with its orientation there).
TopoDS_Shape face_in_shape(const FACE* face) {
  // Walks the shape from the root because the explorer adds up the orientations of the containers
  // on the way down. IsSame ignores orientation, so the face is found whichever way it is turned
  // there, and the result carries the orientation of that occurrence. A face that is not found
  // comes back as its bound shape.
  const BODY_REP& r = rep_of(face->owning_body());
  for (TopExp_Explorer x(r.shape, TopAbs_FACE); x.More(); x.Next())
    if (x.Current().IsSame(bound_shape(face))) return x.Current();
  return bound_shape(face);
}
}  // namespace

// Builds one shell from copies of the given faces and leaves the source bodies as they are. The
// faces may come from different bodies, since each is looked up in its own.
outcome api_sheet_from_ff(int count, FACE* const* faces, BODY*& sheet) {
  sheet = nullptr;
  return api_call("api_sheet_from_ff", bb_normal, [&] {
    if (count < 1 || !faces) raise_api_error(2);
    // Checks the whole array before anything is built, so one bad entry stops the call while sheet
    // is still null.
    for (int i = 0; i < count; ++i) body_of_face(faces[i]);
    TopoDS_Shape shape = occt_guard([&] {
      BRep_Builder b;
      TopoDS_Shell shell;
      b.MakeShell(shell);
      for (int i = 0; i < count; ++i) {
        TopoDS_Shape f = model_shape(faces[i]->owning_body(), face_in_shape(faces[i]));
        // Copies the geometry too, but no mesh. Each face is copied on its own, so two faces that
        // shared an edge at the source have separate edges in the new shell.
        b.Add(shell, BRepBuilderAPI_Copy(f, Standard_True, Standard_False).Shape());
      }
      TopoDS_Compound c;
      b.MakeCompound(c);
      b.Add(c, shell);
      return TopoDS_Shape(c);
    });
    sheet = make_body(shape, false);
    // Each copy keeps its face's sides.
    const BODY_REP& r = rep_of(sheet);
    // Pairs faces by position, which relies on the new body listing its faces in the order they
    // were added to the shell above. Another order of adding would give faces the sides of others.
    for (int i = 0; i < count && i < static_cast<int>(r.faces.size()); ++i)
      if (r.faces[i]) r.faces[i]->set_sides(faces[i]->sides(), faces[i]->cont());
  });
}

outcome api_convert_to_spline(BODY* body, BODY*& spline_body) {
  spline_body = nullptr;
  return api_call("api_convert_to_spline", bb_normal, [&] {
    if (!body) raise_api_error(1);
    if (!is_BODY(body)) raise_api_error(2);
    // The copy takes the geometry along, because the conversion below works in place and would
    // otherwise change the curves and surfaces of the source body.
    TopoDS_Shape copy = occt_guard([&] { return BRepBuilderAPI_Copy(model_shape(body)).Shape(); });
    BODY* made = make_body(copy, false);
    convert_to_splines(made, {true, true, true, true, true, true, true});
    // Assigned only after the conversion has succeeded, so a caller sees null after a failure.
    spline_body = made;
  });
}

// Takes one face out of its body and keeps the rest. Uncovering a cuboid's face leaves a sheet of
// five faces and no loose wires, since its four edges are still used by the neighbours. Uncovering
// a sheet's only planar face leaves just its boundary wires.
outcome api_uncover_face(FACE* face) {
  return api_call("api_uncover_face", bb_normal, [&] {
    BODY* body = body_of_face(face);
    const BODY_REP& r = rep_of(body);
    const TopoDS_Shape gone = bound_shape(face);
    Handle(BRepTools_History) history = new BRepTools_History;
    TopoDS_Shape shape = occt_guard([&] {
      // Which faces use each edge, so that the edges the face alone uses
      // can stay as wires.
      TopTools_IndexedDataMapOfShapeListOfShape users;
      // Built from the shape with the face still in it, so a list of length 1 means that only the
      // face being removed uses the edge.
      TopExp::MapShapesAndAncestors(r.shape, TopAbs_EDGE, TopAbs_FACE, users);
      BRep_Builder b;
      TopoDS_Compound result;
      b.MakeCompound(result);
      // Shells keep their other faces (a solid that loses a face is a sheet).
      auto holds_gone = [&](const TopoDS_Shape& s) {
        for (TopExp_Explorer x(s, TopAbs_FACE); x.More(); x.Next())
          if (x.Current().IsSame(gone)) return true;
        return false;
      };
      // Sorts each shape into one of four cases. Parts without the face are added unchanged and so
      // remain the same sub-shapes, a shell that holds it is built again, and a larger container
      // is opened and its children are sorted in turn.
      std::function<void(const TopoDS_Shape&)> keep = [&](const TopoDS_Shape& s) {
        const TopAbs_ShapeEnum t = s.ShapeType();
        if (t == TopAbs_FACE) {
          if (!s.IsSame(gone)) b.Add(result, s);
        } else if (!holds_gone(s)) {
          b.Add(result, s);
        } else if (t == TopAbs_SHELL) {
          TopoDS_Shell shell;
          b.MakeShell(shell);
          int n = 0;
          // The iterator folds the old shell's orientation into each child, so the faces keep
          // their direction in the new forward shell. The count n stops a shell that held only
          // this face from being added empty.
          for (TopoDS_Iterator it(s); it.More(); it.Next())
            if (!it.Value().IsSame(gone)) b.Add(shell, it.Value()), ++n;
          if (n) b.Add(result, shell);
        } else {
          // A solid that loses a face leaves its shells as sheets.
          for (TopoDS_Iterator it(s); it.More(); it.Next()) keep(it.Value());
        }
      };
      keep(r.shape);
      for (TopoDS_Iterator w(gone); w.More(); w.Next()) {
        if (w.Value().ShapeType() != TopAbs_WIRE) continue;
        // A wire that no other face uses is kept whole. Otherwise only its unshared edges are
        // added, one by one: with four edges of which one is shared, three become loose edges and
        // the fourth stays with the neighbour.
        bool all_free = true;
        for (TopoDS_Iterator e(w.Value()); e.More(); e.Next())
          if (users.FindFromKey(e.Value()).Extent() > 1) all_free = false;
        if (all_free) {
          b.Add(result, w.Value());
          continue;
        }
        for (TopoDS_Iterator e(w.Value()); e.More(); e.Next())
          if (users.FindFromKey(e.Value()).Extent() == 1) b.Add(result, e.Value());
      }
      // The history tells sync_bodies that the face was removed, not merely missing from the new
      // shape.
      history->Remove(gone);
      return TopoDS_Shape(result);
    });
    sync_bodies(body, {body}, shape, history);
  });
}

// Changes only the side attributes of the faces; the shape is not touched and a second call
// changes nothing more.
outcome api_body_to_2d(BODY* body) {
  return api_call("api_body_to_2d", bb_normal, [&] {
    if (!body) raise_topology_error(0);
    if (!is_BODY(body)) raise_topology_error(1);
    for (FACE* f : rep_of(body).faces)
      if (f) f->set_sides(DOUBLE_SIDED, BOTH_OUTSIDE);
  });
}

outcome api_reverse_body(BODY* body) {
  return api_call("api_reverse_body", bb_normal, [&] {
    if (!body) raise_topology_error(0);
    if (!is_BODY(body)) raise_topology_error(1);
    const TopoDS_Shape& s = rep_of(body).shape;
    // An empty body has nothing to turn, and the call succeeds without a sync.
    if (s.IsNull()) return;
    std::vector<std::pair<FACE*, std::pair<int, int>>> sides;
    // Sides are read before the sync and written back after it, so that turning the body does not
    // cost a face its sidedness. Faces that no longer belong to the body by then are skipped.
    for (FACE* f : rep_of(body).faces)
      if (f) sides.push_back({f, {f->sides(), f->cont()}});
    sync_bodies(body, {body}, s.Reversed(), nullptr);
    for (auto& [f, sc] : sides)
      if (f->owning_body() == body) f->set_sides(sc.first, sc.second);
  });
}

outcome api_reverse_face(FACE* face) {
  return api_call("api_reverse_face", bb_normal, [&] {
    BODY* body = body_of_face(face);
    const int sides = face->sides(), cont = face->cont();
    // Held by value, since the rebuild has to work from the shape as it was before the sync.
    const TopoDS_Shape shape = rep_of(body).shape;
    const TopoDS_Shape old = face_in_shape(face);
    // The containers above the face are made again around the same faces,
    // with this one turned; every sub-shape keeps its entity.
    TopoDS_Shape result = occt_guard([&] {
      BRep_Builder b;
      std::function<TopoDS_Shape(const TopoDS_Shape&)> rebuild = [&](const TopoDS_Shape& s) -> TopoDS_Shape {
        // Only this occurrence is turned: a face that is FORWARD in its shell becomes REVERSED and
        // its neighbours stay as they are.
        if (s.ShapeType() == TopAbs_FACE) return s.IsSame(old) ? s.Reversed() : s;
        bool holds = false;
        for (TopExp_Explorer x(s, TopAbs_FACE); x.More() && !holds; x.Next()) holds = x.Current().IsSame(old);
        if (!holds) return s;
        // EmptyCopied keeps the container's type, location and orientation without its children.
        // The iterator applies that location and orientation to each child and Add takes them off
        // again, so nested or reversed containers come out as they went in.
        TopoDS_Shape copy = s.EmptyCopied();
        for (TopoDS_Iterator it(s); it.More(); it.Next()) b.Add(copy, rebuild(it.Value()));
        return copy;
      };
      return rebuild(shape);
    });
    Handle(BRepTools_History) history;
    sync_bodies(body, {body}, result, history);
    face->set_sides(sides, cont);
  });
}
