// The fillet between two crossing sheets of a body: OCCT's general fuse
// splits each sheet along the crossing, the picked sides are kept and
// filleted as one shell by BRepFilletAPI_MakeFillet.
#include <BOPAlgo_Builder.hxx>
#include <BRepAlgoAPI_Section.hxx>
#include <BRepClass_FaceClassifier.hxx>
#include <BRepFilletAPI_MakeFillet.hxx>
#include <BRepGProp_Face.hxx>
#include <BRepTools.hxx>
#include <BRepTools_History.hxx>
#include <BRep_Builder.hxx>
#include <BRep_Tool.hxx>
#include <GeomAPI_ProjectPointOnSurf.hxx>
#include <TopExp.hxx>
#include <TopExp_Explorer.hxx>
#include <TopTools_IndexedMapOfShape.hxx>
#include <TopTools_MapOfShape.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Compound.hxx>
#include <TopoDS_Iterator.hxx>
#include <TopoDS_Shell.hxx>
#include <cmath>

#include "standin/kernel/model/body_rep.h"
#include "standin/kernel/model/interrupt_poll.h"
#include "kernel/ent_blends.h"
#include "standin/kernel/model/occt_util.h"
#include "standin/kernel/operations/sheet_side.h"
#include "standin/kernel/operations/testing_sheets.h"

void fold_body_transform(BODY* body);  // transforms.cpp

namespace {

standin::kernel::test::ent_ent_blend_settings g_last_blend;
bool g_next_without_result = false;

LUMP* lump_of(const FACE* f) { return f->shell() ? f->shell()->lump() : nullptr; }

// A point inside the face: the middle of its parameter box when that is on
// the face, else the first point of a grid over the box that is.
gp_Pnt inner_point(const TopoDS_Face& face) {
  double u1, u2, v1, v2;
  BRepTools::UVBounds(face, u1, u2, v1, v2);
  Handle(Geom_Surface) s = BRep_Tool::Surface(face);
  const double tol = BRep_Tool::Tolerance(face);
  for (int n : {1, 4, 16}) {
    for (int i = 0; i < n; ++i)
      for (int j = 0; j < n; ++j) {
        const gp_Pnt2d uv(u1 + (u2 - u1) * (2 * i + 1) / (2.0 * n), v1 + (v2 - v1) * (2 * j + 1) / (2.0 * n));
        if (BRepClass_FaceClassifier(face, uv, tol).State() == TopAbs_IN) return s->Value(uv.X(), uv.Y());
      }
  }
  raise_geometry_error(0);
}

// The face's normal (with its orientation) at the point nearest to p.
gp_Vec normal_near(const TopoDS_Face& face, const gp_Pnt& p) {
  GeomAPI_ProjectPointOnSurf project(p, BRep_Tool::Surface(face));
  if (project.NbPoints() < 1) raise_geometry_error(0);
  double u = 0, v = 0;
  project.LowerDistanceParameters(u, v);
  BRepGProp_Face props(face);
  gp_Pnt at;
  gp_Vec n;
  props.Normal(u, v, at, n);
  return n;
}

TopoDS_Compound compound_of(const std::vector<TopoDS_Shape>& shapes) {
  BRep_Builder b;
  TopoDS_Compound c;
  b.MakeCompound(c);
  for (const TopoDS_Shape& s : shapes) b.Add(c, s);
  return c;
}

// One sheet of the blend: its faces as they stand in the body's shape, its
// help point and whether its kept faces are turned for the fillet.
struct blend_side {
  std::vector<TopoDS_Shape> faces;
  TopoDS_Compound shape;
  gp_Pnt point;
  TopoDS_Face picked;
  int picked_side = 0;  // of the help point, against the other sheet
  bool turned = false;
  TopTools_MapOfShape kept;  // split pieces kept
};

}  // namespace

outcome QVR_ENT_ENT_BLEND::set_data(int count1, const helppoint* points1, int count2, const helppoint* points2,
                                   bool& two_sheets, double radius, int side1, int side2) {
  two_sheets = false;
  g_last_blend = {count1, count2, radius, side1, side2};
  return api_call("QVR_ENT_ENT_BLEND::set_data", bb_none, [&] {
    if (!body_) raise_api_error(1);
    if (count1 != 1 || count2 != 1 || !points1 || !points2) raise_api_error(2);
    if (side1 != side_towards_other_help_point || side2 != side_towards_other_help_point) raise_api_error(2);
    for (const helppoint* p : {points1, points2}) {
      if (!p->entity || !is_FACE(p->entity)) raise_api_error(3);
      if (static_cast<FACE*>(p->entity)->owning_body() != body_) raise_api_error(3);
    }
    const FACE* f1 = static_cast<FACE*>(points1->entity);
    const FACE* f2 = static_cast<FACE*>(points2->entity);
    if (lump_of(f1) == lump_of(f2)) raise_api_error(3);
    point1_ = *points1;
    point2_ = *points2;
    radius_ = radius;
    side1_ = side1;
    side2_ = side2;
    set_ = true;
    two_sheets = true;
  });
}

outcome QVR_ENT_ENT_BLEND::compute() {
  result_ = nullptr;
  const bool without_result = g_next_without_result;
  g_next_without_result = false;
  return api_call("QVR_ENT_ENT_BLEND::compute", bb_normal, [&] {
    if (!body_) raise_api_error(1);
    if (!set_) raise_api_error(2);
    if (!std::isfinite(radius_) || radius_ <= 0) raise_api_error(2);
    if (without_result) return;
    FACE* f1 = static_cast<FACE*>(point1_.entity);
    FACE* f2 = static_cast<FACE*>(point2_.entity);
    if (f1->owning_body() != body_ || f2->owning_body() != body_) raise_api_error(3);
    const LUMP* lump1 = lump_of(f1);
    const LUMP* lump2 = lump_of(f2);
    fold_body_transform(body_);
    const BODY_REP& r = rep_of(body_);
    const TopoDS_Shape shape = r.shape;
    blend_side sides[2];
    sides[0].point = to_occ(point1_.pos);
    sides[1].point = to_occ(point2_.pos);
    sides[0].picked = bound_shape(f1);
    sides[1].picked = bound_shape(f2);
    // The faces of each sheet, with the orientation they have in the shape.
    for (TopExp_Explorer x(shape, TopAbs_FACE); x.More(); x.Next()) {
      const int slot = r.face_map.FindIndex(x.Current()) - 1;
      const FACE* f = slot >= 0 ? r.faces[slot] : nullptr;
      if (!f) continue;
      const LUMP* l = lump_of(f);
      if (l == lump1 && !x.Current().IsSame(sides[0].picked)) sides[0].faces.push_back(x.Current());
      if (l == lump2 && !x.Current().IsSame(sides[1].picked)) sides[1].faces.push_back(x.Current());
      if (x.Current().IsSame(sides[0].picked)) sides[0].picked = TopoDS::Face(x.Current());
      if (x.Current().IsSame(sides[1].picked)) sides[1].picked = TopoDS::Face(x.Current());
    }
    for (blend_side& s : sides) {
      s.faces.insert(s.faces.begin(), s.picked);
      s.shape = compound_of(s.faces);
    }
    TopoDS_Shape result;
    Handle(BRepTools_History) history = new BRepTools_History;
    occt_guard([&] {
      Handle(interrupt_poll) poll = new interrupt_poll("blend");
      BRepAlgoAPI_Section crossing(sides[0].shape, sides[1].shape, Standard_False);
      crossing.Build();
      if (!crossing.IsDone() || !TopExp_Explorer(crossing.Shape(), TopAbs_EDGE).More())
        raise_geometry_error(0);  // the sheets do not cross
      BOPAlgo_Builder split;
      split.AddArgument(sides[0].shape);
      split.AddArgument(sides[1].shape);
      split.SetRunParallel(Standard_False);
      split.Perform(poll->Start());
      poll->raise_if_broken();
      if (split.HasErrors()) raise_geometry_error(0);
      // Each sheet keeps the pieces on its help point's side of the other;
      // the fillet's centre lies against the normals of the faces it joins,
      // so a sheet whose normal faces the other's kept side is turned.
      for (int k = 0; k < 2; ++k) {
        blend_side& s = sides[k];
        const blend_side& other = sides[1 - k];
        s.picked_side = side_of(other.shape, s.point);
        if (s.picked_side == 0) raise_api_error(2);  // a help point on the crossing
        s.turned = normal_near(s.picked, s.point).Dot(gp_Vec(s.point, other.point)) > 0;
      }
      BRep_Builder b;
      TopoDS_Shell shell;
      b.MakeShell(shell);
      TopTools_IndexedMapOfShape kept_edges[2];
      for (int k = 0; k < 2; ++k) {
        blend_side& s = sides[k];
        for (const TopoDS_Shape& f : s.faces) {
          acis_check_interrupt("blend");
          TopTools_ListOfShape pieces;
          if (split.IsDeleted(f)) continue;
          if (split.Modified(f).IsEmpty())
            pieces.Append(f);
          else
            pieces = split.Modified(f);
          for (const TopoDS_Shape& piece : pieces) {
            if (side_of(sides[1 - k].shape, inner_point(TopoDS::Face(piece))) != s.picked_side) continue;
            s.kept.Add(piece);
            b.Add(shell, s.turned ? piece.Reversed() : piece);
            TopExp::MapShapes(piece, TopAbs_EDGE, kept_edges[k]);
          }
        }
      }
      BRepFilletAPI_MakeFillet fillet(shell);
      int joins = 0;
      for (int i = 1; i <= kept_edges[0].Extent(); ++i)
        if (kept_edges[1].Contains(kept_edges[0](i))) {
          fillet.Add(radius_, TopoDS::Edge(kept_edges[0](i)));
          ++joins;
        }
      if (joins == 0) raise_geometry_error(0);  // the kept sides do not meet
      fillet.Build();
      if (!fillet.IsDone()) raise_geometry_error(0);
      const TopoDS_Shape filleted = fillet.Shape();
      // The faces turned back; the fillet faces follow the first sheet.
      auto turned_from = [&](const TopoDS_Shape& face) {
        for (int k = 0; k < 2; ++k)
          for (TopTools_MapOfShape::Iterator it(sides[k].kept); it.More(); it.Next()) {
            const TopoDS_Shape& piece = it.Value();
            if (piece.IsSame(face)) return sides[k].turned;
            for (const TopoDS_Shape& m : fillet.Modified(piece))
              if (m.IsSame(face)) return sides[k].turned;
          }
        return sides[0].turned;
      };
      TopoDS_Shell trimmed;
      b.MakeShell(trimmed);
      for (TopExp_Explorer x(filleted, TopAbs_FACE); x.More(); x.Next())
        b.Add(trimmed, turned_from(x.Current()) ? x.Current().Reversed() : x.Current());
      // Pieces of the body that hold neither sheet stay as they are.
      std::vector<TopoDS_Shape> parts;
      for (TopoDS_Iterator it(shape); it.More(); it.Next()) {
        bool other = true;
        for (TopExp_Explorer x(it.Value(), TopAbs_FACE); x.More() && other; x.Next())
          for (const blend_side& s : sides)
            for (const TopoDS_Shape& f : s.faces)
              if (f.IsSame(x.Current())) other = false;
        if (other) parts.push_back(it.Value());
      }
      parts.push_back(trimmed);
      result = compound_of(parts);
      // Each sub-shape of the sheets to what became of it: through the
      // split, to the kept pieces only, through the fillet.
      TopTools_IndexedMapOfShape present;
      TopExp::MapShapes(result, present);
      auto images = [](auto& op, const TopoDS_Shape& s) {
        TopTools_ListOfShape out;
        if (op.IsDeleted(s)) return out;
        if (op.Modified(s).IsEmpty())
          out.Append(s);
        else
          out = op.Modified(s);
        return out;
      };
      for (int k = 0; k < 2; ++k)
        for (TopAbs_ShapeEnum type : {TopAbs_FACE, TopAbs_EDGE, TopAbs_VERTEX}) {
          TopTools_IndexedMapOfShape subs;
          TopExp::MapShapes(sides[k].shape, type, subs);
          for (int i = 1; i <= subs.Extent(); ++i) {
            bool changed = false;
            TopTools_ListOfShape finals;
            for (const TopoDS_Shape& piece : images(split, subs(i))) {
              if (type == TopAbs_FACE && !sides[k].kept.Contains(piece)) {
                changed = true;
                continue;
              }
              for (const TopoDS_Shape& last : images(fillet, piece)) {
                if (!present.Contains(last)) continue;
                finals.Append(last);
                changed = changed || !last.IsSame(subs(i));
              }
            }
            if (finals.IsEmpty()) {
              history->Remove(subs(i));
            } else if (changed) {
              for (const TopoDS_Shape& last : finals) history->AddModified(subs(i), last);
            }
          }
        }
    });
    sync_bodies(body_, {body_}, result, history);
    result_ = body_;
  });
}

namespace standin::kernel::test {
ent_ent_blend_settings last_ent_ent_blend() { return g_last_blend; }
void next_ent_ent_blend_without_result() { g_next_without_result = true; }
}  // namespace standin::kernel::test
