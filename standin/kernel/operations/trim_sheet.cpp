// Trimming sheets by tool sheets over OCCT's splitter: the blanks are split
// in place (their entities following the split), groups are the connected
// pieces between cut edges, and stage two merges what is left on one surface.
#include <BRepAdaptor_Surface.hxx>
#include <BRepBndLib.hxx>
#include <Bnd_Box.hxx>
#include <BRepAlgoAPI_Splitter.hxx>
#include <BRepBuilderAPI_MakeFace.hxx>
#include <BRepBuilderAPI_MakeVertex.hxx>
#include <BRepCheck_Analyzer.hxx>
#include <BRepExtrema_DistShapeShape.hxx>
#include <BRepGProp_Face.hxx>
#include <BRepTools.hxx>
#include <BRepTools_ReShape.hxx>
#include <BRepTopAdaptor_FClass2d.hxx>
#include <BRep_Tool.hxx>
#include <ElSLib.hxx>
#include <GeomAPI_ProjectPointOnSurf.hxx>
#include <GeomLib.hxx>
#include <Geom_BSplineSurface.hxx>
#include <Geom_BoundedSurface.hxx>
#include <Geom_Surface.hxx>
#include <ShapeUpgrade_UnifySameDomain.hxx>
#include <TopExp.hxx>
#include <TopExp_Explorer.hxx>
#include <TopTools_IndexedDataMapOfShapeListOfShape.hxx>
#include <TopoDS.hxx>
#include <algorithm>
#include <cmath>
#include <numeric>
#include <set>

#include "standin/kernel/model/api_call.h"
#include "standin/kernel/model/body_rep.h"
#include "kernel/api.h"
#include "kernel/trim_sheet.h"
#include "standin/kernel/model/occt_util.h"

void fold_body_transform(BODY* body);  // transforms.cpp

// Holds what one trim carries between calls. Bodies are gathered at stage 0, stage one splits the
// blanks in place and fills cut_edges and groups through analyse, and later changes to the blanks
// must run analyse again, because both lists describe the blanks as they stood at that moment.
struct QVR_TRIM_SHEET::state {
  // Both lists point at the caller's bodies, which the destructor leaves alone.
  std::vector<BODY*> blanks, tools;
  std::vector<BODY*> cutting;   // the tools stage one cut with (extended or not)
  std::vector<BODY*> extended;  // made by stage one, owned
  bool extend_spurs = false, extend_analytic = false;
  int stage = 0;  // 0 before stage one, 1 after it, 2 after stage two, 3 finished
  // blank_list repeats the blanks vector as an ENTITY_LIST so that get_blanks can hand out a
  // pointer to it; the two are filled together in add_blank_body.
  ENTITY_LIST blank_list, cut_edges;
  std::vector<ENTITY_LIST> groups;
  // Indices into groups, so they mean nothing once analyse has renumbered the groups.
  std::set<int> marked;
  // The answers of the last look_for_tool_info, read one at a time through tool_cursor.
  std::vector<std::pair<FACE*, tool_body_rel>> tool_info;
  size_t tool_cursor = 0;
};

namespace {

using trim_state = QVR_TRIM_SHEET::state;

constexpr double kOnTool = 1e-6;  // an edge or point this near a tool face lies on it

// Accepts a body with at least one face and no solid. The null test has to come first because
// is_BODY and rep_of both need a body to look at.
void check_sheet(BODY* body) {
  if (!body) raise_api_error(1);
  if (!is_BODY(body)) raise_api_error(3);
  const TopoDS_Shape& s = rep_of(body).shape;
  if (s.IsNull() || !TopExp_Explorer(s, TopAbs_FACE).More() || TopExp_Explorer(s, TopAbs_SOLID).More())
    raise_api_error(2);
}

// A failed or empty measurement counts as infinitely far, so the tolerance tests in lies_on turn
// it into "not on the tool" instead of a false match.
double distance(const TopoDS_Shape& a, const TopoDS_Shape& b) {
  BRepExtrema_DistShapeShape d(a, b);
  if (!d.IsDone() || d.NbSolution() < 1) return HUGE_VAL;
  return d.Value();
}

// The middle is taken in the curve's parameter, not by length, which is enough for a sample away
// from the ends. An edge without a 3D curve falls back to its first vertex.
gp_Pnt edge_middle(const TopoDS_Edge& e) {
  double f = 0, l = 0;
  Handle(Geom_Curve) c = BRep_Tool::Curve(e, f, l);
  if (c.IsNull()) return BRep_Tool::Pnt(TopExp::FirstVertex(e));
  return c->Value((f + l) / 2);
}

// Whether the edge lies on the tool face (its middle and both ends).
bool lies_on(const TopoDS_Edge& e, const TopoDS_Face& tool) {
  // The edge's own tolerance widens the limit, since a split edge may stray that far from both
  // surfaces. With an edge tolerance of 1e-7 the limit is 1.2e-6.
  const double tol = kOnTool + 2 * BRep_Tool::Tolerance(e);
  if (distance(BRepBuilderAPI_MakeVertex(edge_middle(e)), tool) > tol) return false;
  TopoDS_Vertex a, b;
  TopExp::Vertices(e, a, b);
  return (a.IsNull() || distance(a, tool) <= tol) && (b.IsNull() || distance(b, tool) <= tol);
}

// A point of the face just inside it beside the middle of its edge.
bool point_beside(const TopoDS_Face& face, const TopoDS_Edge& edge, gp_Pnt& p) {
  // Works in the face's u and v: it steps sideways from the middle of the edge's 2D curve and
  // keeps the first point that the classifier puts inside the face. False means that no such point
  // was found, and look_for_tool_info then reports the relation as on the tool.
  double f = 0, l = 0;
  Handle(Geom2d_Curve) pc = BRep_Tool::CurveOnSurface(edge, face, f, l);
  if (pc.IsNull()) return false;
  gp_Pnt2d at;
  gp_Vec2d d;
  pc->D1((f + l) / 2, at, d);
  // Without a direction along the edge there is no sideways direction either, and normalizing a
  // zero vector would throw.
  if (d.Magnitude() < 1e-12) return false;
  d.Normalize();
  // A quarter turn of the edge direction, so (1, 0) gives (0, 1). Both signs are tried below, so
  // the edge's orientation does not matter.
  const gp_Vec2d across(-d.Y(), d.X());
  double u1, u2, v1, v2;
  BRepTools::UVBounds(face, u1, u2, v1, v2);
  // Steps scale with the face's parameter range. A face spanning 0.5 by 1 has a size of about
  // 1.118, so the first try is about 0.0011 away from the edge.
  const double size = std::hypot(u2 - u1, v2 - v1);
  BRepTopAdaptor_FClass2d classify(face, 1e-9);
  BRepAdaptor_Surface s(face, Standard_False);
  // The smallest step comes first to keep the point close to the edge, where the side of the tool
  // is decided; the larger ones serve where a tiny step does not classify as inside.
  for (double step : {1e-3, 1e-2, 5e-2})
    for (double side : {1.0, -1.0}) {
      const gp_Pnt2d q = at.Translated(across * (side * step * size));
      if (classify.Perform(q) == TopAbs_IN) {
        p = s.Value(q.X(), q.Y());
        return true;
      }
    }
  return false;
}

// The side of the point at the tool face: along or against its normal at
// the nearest point, or on it.
tool_body_rel side_at(const TopoDS_Face& tool, const gp_Pnt& p) {
  // The projection uses the whole underlying surface, so a point that lies beyond the tool face's
  // boundary still gets a side.
  Handle(Geom_Surface) s = BRep_Tool::Surface(tool);
  GeomAPI_ProjectPointOnSurf proj(p, s);
  if (proj.NbPoints() < 1) return TOOL_REL_ON;
  double u = 0, v = 0;
  proj.LowerDistanceParameters(u, v);
  // This limit is 1e-8, far tighter than the one in lies_on, because point_beside may step only a
  // very short way off the edge and such a point must still count as being to one side.
  if (proj.LowerDistance() <= kOnTool * 1e-2) return TOOL_REL_ON;
  BRepGProp_Face props(tool);
  gp_Pnt at;
  gp_Vec n;
  // The normal follows the face's orientation, and its length is not 1, so d is good for its sign
  // but is not a distance. For a tool at x = 0.5 with its normal along +x, a point at x = 0.501
  // gives a positive d and so TOOL_REL_ALONG.
  props.Normal(u, v, at, n);
  const double d = gp_Vec(at, p).Dot(n);
  if (std::fabs(d) <= 1e-12) return TOOL_REL_ON;
  return d > 0 ? TOOL_REL_ALONG : TOOL_REL_AGAINST;
}

// The cut edges and the groups of the blanks as they stand.
void analyse(trim_state& st) {
  // Everything is rebuilt from nothing, which destroys the old group lists. A pointer obtained
  // from get_group must not be used after this runs.
  st.cut_edges.clear();
  st.groups.clear();
  std::vector<TopoDS_Face> tool_faces;
  for (BODY* t : st.cutting)
    for (TopExp_Explorer x(rep_of(t).shape, TopAbs_FACE); x.More(); x.Next()) tool_faces.push_back(TopoDS::Face(x.Current()));
  for (BODY* b : st.blanks) {
    const BODY_REP& rep = rep_of(b);
    // Shape map indices start at 1 while rep.edges and rep.faces start at 0, hence the spare
    // element here and the i - 1 below.
    std::vector<bool> cut(rep.edge_map.Extent() + 1, false);
    for (int i = 1; i <= rep.edge_map.Extent(); ++i) {
      const TopoDS_Edge& e = TopoDS::Edge(rep.edge_map(i));
      // A degenerated edge is a single point on the surface, such as a sphere's pole, so it cannot
      // be a cut.
      if (BRep_Tool::Degenerated(e)) continue;
      for (const TopoDS_Face& t : tool_faces)
        if (lies_on(e, t)) {
          cut[i] = true;
          if (rep.edges[i - 1]) st.cut_edges.add(rep.edges[i - 1]);
          break;
        }
    }
    // Faces joined across edges that are not cut.
    const int nf = rep.face_map.Extent();
    // A union-find over this blank's faces: each face starts as its own root, and faces sharing an
    // uncut edge end up under one root. It is set up anew for each blank, so a group never spans
    // two blanks.
    std::vector<int> root(nf + 1);
    std::iota(root.begin(), root.end(), 0);
    // Shortens the path while climbing to the root, so later lookups take fewer steps.
    auto find = [&](int i) {
      while (root[i] != i) i = root[i] = root[root[i]];
      return i;
    };
    TopTools_IndexedDataMapOfShapeListOfShape edge_faces;
    TopExp::MapShapesAndAncestors(rep.shape, TopAbs_EDGE, TopAbs_FACE, edge_faces);
    for (int i = 1; i <= edge_faces.Extent(); ++i) {
      const int slot = rep.edge_map.FindIndex(edge_faces.FindKey(i));
      // Skipping cut edges is what separates the groups. Two faces that meet at a cut edge still
      // end in one group if a chain of uncut edges leads round it, as at a slit that stops inside
      // the sheet.
      if (slot > 0 && cut[slot]) continue;
      // The first face at the edge is the anchor that the others are joined to, which also covers
      // edges shared by more than two faces. A free edge has one face and joins nothing.
      int first = 0;
      for (const TopoDS_Shape& f : edge_faces(i)) {
        const int k = rep.face_map.FindIndex(f);
        if (k <= 0) continue;
        if (!first)
          first = k;
        else
          root[find(k)] = find(first);
      }
    }
    // Groups are numbered in the order in which their first face appears, blank after blank, so
    // the numbers continue across blanks.
    std::vector<int> group_of_root(nf + 1, -1);
    for (int k = 1; k <= nf; ++k) {
      FACE* f = rep.faces[k - 1];
      if (!f) continue;
      const int r = find(k);
      if (group_of_root[r] < 0) {
        group_of_root[r] = static_cast<int>(st.groups.size());
        st.groups.emplace_back();
      }
      st.groups[group_of_root[r]].add(f);
    }
  }
}

// The blanks' box, each side pushed out by a tenth of its diagonal.
Bnd_Box blanks_box(const trim_state& st, double& diagonal) {
  Bnd_Box all;
  for (BODY* b : st.blanks) BRepBndLib::Add(rep_of(b).shape, all);
  // A void box has no extent to measure, so a diagonal of 1 stands in. For a unit square the
  // diagonal is about 1.414 and the margin about 0.14.
  diagonal = all.IsVoid() ? 1.0 : std::sqrt(all.SquareExtent());
  all.Enlarge(0.1 * diagonal);
  return all;
}

// The eight corners are enough for extended_face to find the parameter range that covers the box
// on a plane, or along the axis of a cylinder or cone.
std::vector<gp_Pnt> corners(const Bnd_Box& box) {
  double x1, y1, z1, x2, y2, z2;
  box.Get(x1, y1, z1, x2, y2, z2);
  std::vector<gp_Pnt> out;
  for (double x : {x1, x2})
    for (double y : {y1, y2})
      for (double z : {z1, z2}) out.emplace_back(x, y, z);
  return out;
}

// The face carried past the box, or a null face where it stays.
TopoDS_Face extended_face(const TopoDS_Face& face, const trim_state& st, const Bnd_Box& box, double diagonal) {
  // Standard_False leaves the adaptor unrestricted by the face, which suits a surface that is
  // about to be used beyond the face's bounds.
  BRepAdaptor_Surface s(face, Standard_False);
  double u1, u2, v1, v2;
  BRepTools::UVBounds(face, u1, u2, v1, v2);
  const double tol = BRep_Tool::Tolerance(face);
  // Grows the face's parameter range to take in the parameters of the box corners. The range never
  // shrinks, so the result still covers the original face.
  auto widen = [&](auto&& params) {
    for (const gp_Pnt& c : corners(box)) {
      double u = 0, v = 0;
      params(c, u, v);
      u1 = std::min(u1, u), u2 = std::max(u2, u), v1 = std::min(v1, v), v2 = std::max(v2, v);
    }
  };
  Handle(Geom_Surface) g = BRep_Tool::Surface(face);
  switch (s.GetType()) {
    case GeomAbs_Plane:
      if (!st.extend_analytic) return {};
      widen([&](const gp_Pnt& c, double& u, double& v) { ElSLib::Parameters(s.Plane(), c, u, v); });
      break;
    case GeomAbs_Cylinder:
      if (!st.extend_analytic) return {};
      widen([&](const gp_Pnt& c, double& u, double& v) {
        double uu;
        ElSLib::Parameters(s.Cylinder(), c, uu, v);
        // Returning the present u1 leaves the u range alone, as the full turn set below replaces
        // it anyway.
        u = u1;
      });
      u1 = 0, u2 = 2 * M_PI;
      break;
    case GeomAbs_Cone: {
      if (!st.extend_analytic) return {};
      // The face's own range is kept before widening, because it tells which side of the apex the
      // face is on.
      const double own1 = v1, own2 = v2;
      widen([&](const gp_Pnt& c, double& u, double& v) {
        double uu;
        ElSLib::Parameters(s.Cone(), c, uu, v);
        u = u1;
      });
      u1 = 0, u2 = 2 * M_PI;
      // Never past the apex.
      const gp_Cone cone = s.Cone();
      // The radius is RefRadius + v * sin(SemiAngle), so it reaches zero at this v. With a
      // reference radius of 1 and a half angle of 30 degrees the apex is at v = -2; a face from 0
      // to 3 lies above it, and v1 is held just above -2.
      const double apex = -cone.RefRadius() / std::sin(cone.SemiAngle());
      if (apex <= own1) v1 = std::max(v1, apex + 1e-6 * diagonal);
      if (apex >= own2) v2 = std::min(v2, apex - 1e-6 * diagonal);
      break;
    }
    case GeomAbs_Sphere:
    case GeomAbs_Torus:
      if (!st.extend_analytic) return {};
      // These surfaces close on themselves, so the natural bounds give the whole surface and the
      // box is not needed.
      g->Bounds(u1, u2, v1, v2);
      break;
    case GeomAbs_BSplineSurface:
    case GeomAbs_BezierSurface: {
      if (!st.extend_spurs) return {};
      // ExtendSurfByLength changes the surface it is given, so it gets a copy; the original still
      // belongs to the tool.
      Handle(Geom_BoundedSurface) b = Handle(Geom_BoundedSurface)::DownCast(g->Copy());
      if (b.IsNull()) return {};
      // Both ends in u and in v grow by one diagonal of the blanks' box, except in a direction
      // where the surface is periodic or closed and has no free end to grow from.
      for (bool in_u : {true, false})
        for (bool after : {false, true})
          if (!(in_u ? b->IsUPeriodic() : b->IsVPeriodic()) && !(in_u ? b->IsUClosed() : b->IsVClosed()))
            GeomLib::ExtendSurfByLength(b, diagonal, 1, in_u, after);
      BRepBuilderAPI_MakeFace mk(b, tol);
      if (!mk.IsDone()) raise_geometry_error(0);
      TopoDS_Face out = mk.Face();
      // MakeFace builds along the surface's normal. A reversed face must be reversed again, or
      // side_at would give the opposite answer for the extended tool.
      if (face.Orientation() == TopAbs_REVERSED) out.Reverse();
      return out;
    }
    default:
      return {};
  }
  // The new face is a plain rectangle in u and v, so the outline and holes of the original face
  // are not carried over.
  BRepBuilderAPI_MakeFace mk(g, u1, u2, v1, v2, tol);
  if (!mk.IsDone()) raise_geometry_error(0);
  TopoDS_Face out = mk.Face();
  if (face.Orientation() == TopAbs_REVERSED) out.Reverse();
  return out;
}

// A copy of the tool with its faces carried past the blanks (the copy's
// faces keep the tool faces' attributes), or null where no face changes.
BODY* extended_tool(BODY* tool, const trim_state& st) {
  // The replacements are worked out on the original first, so that no copy is made when no face
  // qualifies for extension.
  double diagonal = 1;
  const Bnd_Box box = blanks_box(st, diagonal);
  Handle(BRepTools_ReShape) reshape = new BRepTools_ReShape;
  bool changed = false;
  occt_guard([&] {
    for (TopExp_Explorer x(rep_of(tool).shape, TopAbs_FACE); x.More(); x.Next()) {
      TopoDS_Face wide = extended_face(TopoDS::Face(x.Current()), st, box, diagonal);
      if (wide.IsNull()) continue;
      reshape->Replace(x.Current(), wide);
      changed = true;
    }
  });
  if (!changed) return nullptr;
  ENTITY* made = nullptr;
  outcome copied = api_copy_entity(tool, made);
  if (!copied.ok()) sys_error(copied.error_number());
  BODY* copy = static_cast<BODY*>(made);
  // The copy's faces pair with the tool's by slot.
  Handle(BRepTools_ReShape) on_copy = new BRepTools_ReShape;
  TopoDS_Shape shape;
  occt_guard([&] {
    const BODY_REP& from = rep_of(tool);
    const BODY_REP& to = rep_of(copy);
    for (int i = 1; i <= from.face_map.Extent() && i <= to.face_map.Extent(); ++i)
      if (reshape->IsRecorded(from.face_map(i))) {
        TopoDS_Shape wide = reshape->Value(from.face_map(i));
        // The two maps may hold the same face with different orientations. Without this turn the
        // extended face could sit in the copy with its normal flipped.
        if (to.face_map(i).Orientation() != from.face_map(i).Orientation()) wide.Reverse();
        on_copy->Replace(to.face_map(i), wide);
      }
    shape = on_copy->Apply(to.shape);
  });
  // The history links the old faces to the wide ones, which sync_bodies needs to keep the copy's
  // entities on the right shapes.
  sync_bodies(copy, {copy}, shape, on_copy->History());
  return copy;
}

// Cuts one blank with all the tools in a single operation. The splitter returns pieces of its
// arguments and not of its tools, so the tools add no faces to the blank.
void split_blank(BODY* blank, const std::vector<BODY*>& tools) {
  TopTools_ListOfShape args, with;
  args.Append(rep_of(blank).shape);
  for (BODY* t : tools) with.Append(rep_of(t).shape);
  TopoDS_Shape result;
  Handle(BRepTools_History) history;
  occt_guard([&] {
    BRepAlgoAPI_Splitter split;
    split.SetArguments(args);
    split.SetTools(with);
    split.SetRunParallel(Standard_False);
    split.Build();
    if (!split.IsDone() || split.HasErrors()) raise_geometry_error(0);
    result = split.Shape();
    // Built while the splitter is still alive, since it is read from the splitter's record of what
    // became of each shape.
    history = new BRepTools_History(args, split);
  });
  sync_bodies(blank, {blank}, result, history);
}

// Demands the exact stage. The queries that stay usable from stage one onwards test stage < 1
// themselves instead.
void require_stage(const trim_state& st, int stage) {
  if (st.stage != stage) raise_api_error(4);
}

}  // namespace

QVR_TRIM_SHEET::QVR_TRIM_SHEET() : state_(new state) {}

// Deletes the extended copies made by stage one, so a body obtained from get_new_tool_bodies lasts
// no longer than this object.
QVR_TRIM_SHEET::~QVR_TRIM_SHEET() {
  for (BODY* b : state_->extended) api_del_entity(b);
  delete state_;
}

outcome QVR_TRIM_SHEET::add_blank_body(BODY* blank) {
  return api_call("QVR_TRIM_SHEET::add_blank_body", bb_none, [&] {
    require_stage(*state_, 0);
    check_sheet(blank);
    auto& b = state_->blanks;
    // A blank listed twice would be split twice and its faces would appear in two sets of groups.
    if (std::find(b.begin(), b.end(), blank) != b.end()) raise_api_error(5);
    b.push_back(blank);
    state_->blank_list.add(blank);
  });
}

outcome QVR_TRIM_SHEET::add_tool_body(BODY* tool) {
  return api_call("QVR_TRIM_SHEET::add_tool_body", bb_none, [&] {
    require_stage(*state_, 0);
    check_sheet(tool);
    auto& t = state_->tools;
    if (std::find(t.begin(), t.end(), tool) != t.end()) raise_api_error(5);
    t.push_back(tool);
  });
}

// Governs B-spline and Bezier tool faces; set_extend_analytic_tool_face governs planes, cylinders,
// cones, spheres and tori. The two are independent, and a face whose switch is off keeps its
// shape.
outcome QVR_TRIM_SHEET::set_extend_spurs(bool extend) {
  return api_call("QVR_TRIM_SHEET::set_extend_spurs", bb_none, [&] {
    require_stage(*state_, 0);
    state_->extend_spurs = extend;
  });
}

outcome QVR_TRIM_SHEET::set_extend_analytic_tool_face(bool extend) {
  return api_call("QVR_TRIM_SHEET::set_extend_analytic_tool_face", bb_none, [&] {
    require_stage(*state_, 0);
    state_->extend_analytic = extend;
  });
}

outcome QVR_TRIM_SHEET::trim_stage_one() {
  return api_call("QVR_TRIM_SHEET::trim_stage_one", bb_normal, [&] {
    state& st = *state_;
    require_stage(st, 0);
    if (st.blanks.empty() || st.tools.empty()) raise_api_error(1);
    // Done before any geometry is read, because the box, the extension and the splitter all take
    // the shapes from rep_of as they are and need them in one common space.
    for (BODY* b : st.blanks) fold_body_transform(b);
    for (BODY* t : st.tools) fold_body_transform(t);
    // A failure rolls the frame back, the extended copies with it.
    std::vector<BODY*> cutting, made;
    // All tools are extended before the first split, so each is measured against the uncut blanks.
    for (BODY* t : st.tools) {
      BODY* wide = (st.extend_spurs || st.extend_analytic) ? extended_tool(t, st) : nullptr;
      if (wide) made.push_back(wide);
      cutting.push_back(wide ? wide : t);
    }
    for (BODY* b : st.blanks) split_blank(b, cutting);
    // Stored once all splits have succeeded, so a failure while extending or splitting leaves
    // these lists as they were.
    st.cutting = cutting;
    st.extended = made;
    occt_guard([&] { analyse(st); });
    // Set last, so a call that fails stays at stage 0 and can be repeated.
    st.stage = 1;
  });
}

outcome QVR_TRIM_SHEET::num_groups(int& count) {
  // Cleared outside the call so that a refused call also leaves a defined value.
  count = 0;
  return api_call("QVR_TRIM_SHEET::num_groups", bb_none, [&] {
    if (state_->stage < 1) raise_api_error(4);
    count = static_cast<int>(state_->groups.size());
  });
}

outcome QVR_TRIM_SHEET::get_group(int group, ENTITY_LIST*& faces) {
  faces = nullptr;
  return api_call("QVR_TRIM_SHEET::get_group", bb_none, [&] {
    if (state_->stage < 1) raise_api_error(4);
    if (group < 0 || group >= static_cast<int>(state_->groups.size())) raise_api_error(2);
    // Points into the state and is not a copy. It holds until remove_marked_groups or
    // trim_stage_two rebuilds the groups.
    faces = &state_->groups[group];
  });
}

outcome QVR_TRIM_SHEET::get_group_of_face(FACE* face, int& group) {
  // A face that belongs to no group is not an error: the call succeeds and leaves -1.
  group = -1;
  return api_call("QVR_TRIM_SHEET::get_group_of_face", bb_none, [&] {
    if (state_->stage < 1) raise_api_error(4);
    if (!face) raise_api_error(1);
    for (size_t g = 0; g < state_->groups.size(); ++g)
      if (state_->groups[g].lookup(face) >= 0) {
        group = static_cast<int>(g);
        return;
      }
  });
}

outcome QVR_TRIM_SHEET::recover_int_edges(ENTITY_LIST*& edges) {
  edges = nullptr;
  return api_call("QVR_TRIM_SHEET::recover_int_edges", bb_none, [&] {
    if (state_->stage < 1) raise_api_error(4);
    edges = &state_->cut_edges;
  });
}

// Collects the tool faces that the coedge's edge lies on and the side of each on which the
// coedge's face lies. The two coedges of a cut edge therefore give opposite answers at the same
// tool face. An edge on no tool face succeeds with an empty list.
outcome QVR_TRIM_SHEET::look_for_tool_info(COEDGE* coedge) {
  state& st = *state_;
  // Emptied before the checks, so after a refused call get_next_tool_info cannot return answers
  // about an earlier coedge.
  st.tool_info.clear();
  st.tool_cursor = 0;
  return api_call("QVR_TRIM_SHEET::look_for_tool_info", bb_none, [&] {
    if (st.stage < 1) raise_api_error(4);
    if (!coedge) raise_api_error(1);
    LOOP* loop = coedge->loop();
    FACE* face = loop ? loop->face() : nullptr;
    EDGE* edge = coedge->edge();
    if (!face || !edge || !face->owning_body() ||
        std::find(st.blanks.begin(), st.blanks.end(), face->owning_body()) == st.blanks.end())
      raise_api_error(2);
    occt_guard([&] {
      const TopoDS_Face& f = bound_shape(face);
      const TopoDS_Edge& e = bound_shape(edge);
      gp_Pnt inside;
      const bool beside = point_beside(f, e, inside);
      // The tools actually used for cutting are searched, so after an extension the reported faces
      // belong to the extended copy and not to the body passed to add_tool_body.
      for (BODY* t : st.cutting) {
        const BODY_REP& rep = rep_of(t);
        for (int i = 1; i <= rep.face_map.Extent(); ++i) {
          FACE* tf = rep.faces[i - 1];
          const TopoDS_Face& tool = TopoDS::Face(rep.face_map(i));
          if (!tf || !lies_on(e, tool)) continue;
          st.tool_info.emplace_back(tf, beside ? side_at(tool, inside) : TOOL_REL_ON);
        }
      }
    });
  });
}

outcome QVR_TRIM_SHEET::get_next_tool_info(FACE*& tool_face, tool_body_rel& relation) {
  tool_face = nullptr;
  relation = TOOL_REL_ON;
  return api_call("QVR_TRIM_SHEET::get_next_tool_info", bb_none, [&] {
    state& st = *state_;
    // Running out is reported as success with a null tool_face, which is how a caller ends its
    // loop.
    if (st.tool_cursor >= st.tool_info.size()) return;
    tool_face = st.tool_info[st.tool_cursor].first;
    relation = st.tool_info[st.tool_cursor].second;
    ++st.tool_cursor;
  });
}

outcome QVR_TRIM_SHEET::set_group_to_remove(int group) {
  return api_call("QVR_TRIM_SHEET::set_group_to_remove", bb_none, [&] {
    require_stage(*state_, 1);
    if (group < 0 || group >= static_cast<int>(state_->groups.size())) raise_api_error(2);
    // Marking the same group twice has no further effect, since marks are kept in a set.
    state_->marked.insert(group);
  });
}

outcome QVR_TRIM_SHEET::remove_marked_groups() {
  return api_call("QVR_TRIM_SHEET::remove_marked_groups", bb_normal, [&] {
    state& st = *state_;
    require_stage(st, 1);
    for (BODY* b : st.blanks) {
      Handle(BRepTools_ReShape) reshape = new BRepTools_ReShape;
      bool any = false;
      const BODY_REP& rep = rep_of(b);
      for (int g : st.marked)
        for (int k = 0; k < st.groups[g].count(); ++k) {
          auto* f = static_cast<FACE*>(st.groups[g][k]);
          // Groups from all blanks share one numbering, so each blank picks out the marked faces
          // that are its own.
          if (f && f->owning_body() == b) {
            reshape->Remove(bound_shape(f));
            any = true;
          }
        }
      if (!any) continue;
      TopoDS_Shape shape = occt_guard([&] { return reshape->Apply(rep.shape); });
      sync_bodies(b, {b}, shape, reshape->History());
    }
    // The old indices must go before analyse renumbers the groups, or a later call would remove
    // unrelated faces. The stage stays at 1, so more groups can be marked and removed.
    st.marked.clear();
    occt_guard([&] { analyse(st); });
  });
}

outcome QVR_TRIM_SHEET::get_new_tool_bodies(ENTITY_LIST& bodies) {
  return api_call("QVR_TRIM_SHEET::get_new_tool_bodies", bb_none, [&] {
    for (BODY* b : state_->extended) bodies.add(b);
  });
}

outcome QVR_TRIM_SHEET::get_blanks(ENTITY_LIST*& blanks) {
  blanks = nullptr;
  return api_call("QVR_TRIM_SHEET::get_blanks", bb_none, [&] { blanks = &state_->blank_list; });
}

// Merges neighbouring faces that lie on one surface, and edges on one curve. This also reaches
// across cut edges: a square cut in two with both halves kept becomes one face again, so removal
// has to come before this step.
outcome QVR_TRIM_SHEET::trim_stage_two() {
  return api_call("QVR_TRIM_SHEET::trim_stage_two", bb_normal, [&] {
    state& st = *state_;
    require_stage(st, 1);
    for (BODY* b : st.blanks) {
      // Held by value because sync_bodies replaces the body's shape while this one is still
      // needed.
      const TopoDS_Shape shape = rep_of(b).shape;
      // A blank that lost all its faces to removal has nothing to merge.
      if (shape.IsNull() || !TopExp_Explorer(shape, TopAbs_FACE).More()) continue;
      TopoDS_Shape merged;
      Handle(BRepTools_History) history;
      occt_guard([&] {
        ShapeUpgrade_UnifySameDomain unify(shape, Standard_True, Standard_True, Standard_False);
        unify.Build();
        merged = unify.Shape();
        history = unify.History();
      });
      sync_bodies(b, {b}, merged, history);
    }
    occt_guard([&] { analyse(st); });
    st.stage = 2;
  });
}

outcome QVR_TRIM_SHEET::trim_finished() {
  return api_call("QVR_TRIM_SHEET::trim_finished", bb_none, [&] {
    state& st = *state_;
    // Stage two may be skipped, but finishing twice is refused.
    if (st.stage < 1 || st.stage > 2) raise_api_error(4);
    occt_guard([&] {
      for (BODY* b : st.blanks) {
        const TopoDS_Shape& s = rep_of(b).shape;
        // Empty blanks pass. An invalid shape raises an error before the stage changes, so the
        // trim stays unfinished.
        if (!s.IsNull() && TopExp_Explorer(s, TopAbs_FACE).More() && !BRepCheck_Analyzer(s).IsValid())
          raise_geometry_error(1);
      }
    });
    st.stage = 3;
  });
}
