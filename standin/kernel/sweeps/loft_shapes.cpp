// Cross sections as OCCT wires and the loft builders: OCCT's section lofter
// (ruled or smooth, solid, point ends), its pipe shell along a centerline or
// one guide, and the filling between two open sections meeting their faces.
#include "standin/kernel/sweeps/loft_shapes.h"

#include <BRepBuilderAPI_MakeEdge.hxx>
#include <BRepBuilderAPI_MakeVertex.hxx>
#include <BRepBuilderAPI_MakeWire.hxx>
#include <BRepCheck_Analyzer.hxx>
#include <BRepFill_Filling.hxx>
#include <BRepClass3d_SolidClassifier.hxx>
#include <BRepOffsetAPI_MakePipeShell.hxx>
#include <BRepOffsetAPI_ThruSections.hxx>
#include <BRepTools_WireExplorer.hxx>
#include <BRep_Builder.hxx>
#include <BRep_Tool.hxx>
#include <Precision.hxx>
#include <TopExp.hxx>
#include <TopExp_Explorer.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Compound.hxx>
#include <TopoDS_Vertex.hxx>

#include "standin/kernel/model/body_rep.h"
#include "standin/kernel/model/interrupt_poll.h"

namespace {
// The edge's sub-shape in model coordinates, running as the coedge does.
TopoDS_Edge coedge_edge(COEDGE* coedge, EDGE* edge) {
  BODY* body = edge->owning_body();
  TopoDS_Edge e = TopoDS::Edge(model_shape(body, bound_shape(edge)));
  // The sub-shape's own direction may differ from the EDGE's.
  const position start = model_position(body, edge->start()->geometry()->coords());
  const gp_Pnt first = BRep_Tool::Pnt(TopExp::FirstVertex(e, Standard_True));
  if (first.Distance(to_occ(start)) > BRep_Tool::Tolerance(TopExp::FirstVertex(e, Standard_True)) + get_resabs())
    e.Reverse();
  if (coedge->sense() == REVERSED) e.Reverse();
  return e;
}

bool is_point_edge(const EDGE* edge) { return !edge->geometry() && edge->start() && edge->start() == edge->end(); }

TopoDS_Shape section_shape(const loft_section& s) {
  if (s.point) return BRepBuilderAPI_MakeVertex(s.at).Vertex();
  return s.wire;
}

void check_shape(TopoDS_Shape& shape, bool solid) {
  if (shape.IsNull() || !BRepCheck_Analyzer(shape).IsValid()) raise_geometry_error(1);
  if (solid) {
    // A solid turned inside out holds the point at infinity.
    BRepClass3d_SolidClassifier classify(shape);
    classify.PerformInfinitePoint(Precision::Confusion());
    if (classify.State() == TopAbs_IN) shape.Reverse();
  }
}

// OCCT's section lofter through the sections (the first again at the end
// of a closed loft).
TopoDS_Shape thru_sections(const loft_request& r, bool solid, interrupt_poll& poll) {
  BRepOffsetAPI_ThruSections thru(solid, r.ruled);
  // Matching the sections' starts for the least twist misleads it round a
  // closed loft, whose sections are taken as they are.
  thru.CheckCompatibility(r.no_twist && !r.closed);
  for (const loft_section& s : r.sections) {
    if (s.point)
      thru.AddVertex(BRepBuilderAPI_MakeVertex(s.at).Vertex());
    else
      thru.AddWire(s.wire);
  }
  if (r.closed) thru.AddWire(r.sections.front().wire);
  thru.Build(poll.Start());
  poll.raise_if_broken();
  if (!thru.IsDone()) raise_geometry_error(0);
  return thru.Shape();
}

// OCCT's pipe shell along the centerline (or the guide), the guide as its
// auxiliary spine when both are given.
TopoDS_Shape pipe_shell(const loft_request& r, bool solid, interrupt_poll& poll) {
  const loft_section& spine = r.centerline ? *r.centerline : r.guides.front();
  if (spine.point) raise_api_error(2);
  BRepOffsetAPI_MakePipeShell pipe(spine.wire);
  if (r.centerline && !r.guides.empty()) {
    if (r.guides.front().point) raise_api_error(2);
    pipe.SetMode(r.guides.front().wire, Standard_False, BRepFill_NoContact);
  }
  for (const loft_section& s : r.sections) pipe.Add(section_shape(s), Standard_False, Standard_False);
  pipe.Build(poll.Start());
  poll.raise_if_broken();
  if (!pipe.IsDone()) raise_geometry_error(0);
  if (solid && !pipe.MakeSolid()) raise_geometry_error(0);
  return pipe.Shape();
}

// The ends of an open wire in its direction.
void wire_ends(const TopoDS_Wire& w, gp_Pnt& first, gp_Pnt& last) {
  TopoDS_Vertex a, b;
  TopExp::Vertices(w, a, b);
  first = BRep_Tool::Pnt(a);
  last = BRep_Tool::Pnt(b);
}

// The filling bounded by two open sections and the straight edges joining
// their ends, meeting each section's faces with its end continuity.
TopoDS_Shape end_filling(const loft_request& r) {
  const loft_section& a = r.sections.front();
  const loft_section& b = r.sections.back();
  gp_Pnt a0, a1, b0, b1;
  wire_ends(a.wire, a0, a1);
  wire_ends(b.wire, b0, b1);
  // Join the ends the way that does not cross over.
  const bool crossed = a0.Distance(b1) + a1.Distance(b0) < a0.Distance(b0) + a1.Distance(b1);
  if (crossed) std::swap(b0, b1);
  BRepFill_Filling fill(3, 15, 2);
  auto add_section = [&](const loft_section& s, int continuity) {
    int i = 0;
    for (BRepTools_WireExplorer x(s.wire); x.More(); x.Next(), ++i) {
      const TopoDS_Face& f = s.faces[i];
      if (continuity > 0 && !f.IsNull())
        fill.Add(x.Current(), f, continuity == 1 ? GeomAbs_G1 : GeomAbs_G2, Standard_True);
      else
        fill.Add(x.Current(), GeomAbs_C0, Standard_True);
    }
  };
  add_section(a, r.end_continuity[0]);
  add_section(b, r.end_continuity[1]);
  for (const auto& [p, q] : {std::pair{a0, b0}, std::pair{a1, b1}}) {
    if (p.Distance(q) < get_resabs()) continue;
    fill.Add(BRepBuilderAPI_MakeEdge(p, q).Edge(), GeomAbs_C0, Standard_True);
  }
  fill.Build();
  if (!fill.IsDone()) raise_geometry_error(0);
  return fill.Face();
}

bool all_closed(const std::vector<loft_section>& sections) {
  for (const loft_section& s : sections)
    if (!s.point && !s.closed()) return false;
  return true;
}
}  // namespace

bool loft_section::closed() const { return !point && !wire.IsNull() && BRep_Tool::IsClosed(wire); }

TopoDS_Face face_of(COEDGE* coedge) {
  EDGE* edge = coedge ? coedge->edge() : nullptr;
  if (!edge) return TopoDS_Face();
  for (COEDGE* c = edge->coedge(); c;) {
    if (c->owner() && is_LOOP(c->owner())) {
      FACE* f = static_cast<LOOP*>(c->owner())->face();
      if (f && f->owning_body()) return TopoDS::Face(model_shape(f->owning_body(), bound_shape(f)));
    }
    c = c->partner();
    if (c == edge->coedge()) break;
  }
  return TopoDS_Face();
}

loft_section section_of(COEDGE* const* coedges, int count) {
  if (count < 1 || !coedges) raise_api_error(2);
  loft_section s;
  for (int i = 0; i < count; ++i) {
    COEDGE* c = coedges[i];
    if (!c || !c->edge() || !c->edge()->owning_body()) raise_api_error(2);
    s.coedges.push_back(c);
  }
  EDGE* first = coedges[0]->edge();
  if (count == 1 && is_point_edge(first)) {
    s.point = true;
    s.at = to_occ(model_position(first->owning_body(), first->start()->geometry()->coords()));
    return s;
  }
  occt_guard([&] {
    BRepBuilderAPI_MakeWire mw;
    for (int i = 0; i < count; ++i) {
      EDGE* e = coedges[i]->edge();
      if (!e->geometry()) raise_api_error(2);  // a point edge inside a chain
      mw.Add(coedge_edge(coedges[i], e));
      if (!mw.IsDone()) raise_api_error(2);
    }
    s.wire = mw.Wire();
  });
  // Each edge of the wire in its order, with its face.
  for (BRepTools_WireExplorer x(s.wire); x.More(); x.Next()) {
    TopoDS_Face face;
    for (COEDGE* c : s.coedges)
      if (c->edge()->geometry() && TopoDS::Edge(model_shape(c->edge()->owning_body(), bound_shape(c->edge())))
                                       .IsSame(x.Current()))
        face = face_of(c);
    s.faces.push_back(face);
  }
  while ((int)s.faces.size() < count) s.faces.emplace_back();
  return s;
}

loft_section section_of(const QVR_LOFT_COMMON::SECTION& s) {
  std::vector<COEDGE*> c;
  for (int i = 0; i < s.coedge_count(); ++i) c.push_back(s.coedge(i));
  return section_of(c.data(), (int)c.size());
}

loft_section section_of(const Loft_Connected_Coedge_List& list) { return section_of(list.coedge_list, list.n_list); }

TopoDS_Shape build_loft(const loft_request& r) {
  if (r.sections.size() < 2) raise_api_error(2);
  if (r.periodic) raise_topology_error(7);  // periodic skins are not built
  if (r.guides.size() > 1) raise_topology_error(7);
  const bool ends = r.end_continuity[0] != 0 || r.end_continuity[1] != 0;
  Handle(interrupt_poll) poll = new interrupt_poll("loft");
  acis_check_interrupt("loft");
  if (ends) {
    // Only two open sections with the filling between them.
    if (r.sections.size() != 2 || r.closed || !r.guides.empty() || r.centerline) raise_topology_error(7);
    for (const loft_section& s : r.sections)
      if (s.point || s.closed()) raise_topology_error(7);
    TopoDS_Shape face = occt_guard([&] { return end_filling(r); });
    check_shape(face, false);
    return face;
  }
  if (r.closed && (r.sections.front().point || r.sections.back().point)) raise_api_error(2);
  const bool solid = r.solid && all_closed(r.sections) && !(r.closed && !all_closed(r.sections));
  bool tangents = r.point_normal[0].has_value() || r.point_normal[1].has_value();
  for (const auto& t : r.tangents) tangents = tangents || t.has_value();
  if (tangents) {
    // Prescribed tangents: through the sections alone.
    if (r.ruled || r.closed || !r.guides.empty() || r.centerline) raise_topology_error(7);
    std::vector<std::optional<gp_Vec>> given = r.tangents;
    given.resize(r.sections.size());
    TopoDS_Shape shape = occt_guard([&] { return interpolated_skin(r, given, solid); });
    check_shape(shape, solid);
    return shape;
  }
  TopoDS_Shape shape = occt_guard([&] {
    return r.centerline || !r.guides.empty() ? pipe_shell(r, solid, *poll) : thru_sections(r, solid, *poll);
  });
  if (solid) {
    TopExp_Explorer solids(shape, TopAbs_SOLID);
    if (!solids.More()) raise_geometry_error(1);
    shape = solids.Current();
  }
  check_shape(shape, solid);
  return shape;
}

BODY* loft_body(const TopoDS_Shape& shape) {
  TopoDS_Shape s = shape;
  if (s.ShapeType() == TopAbs_FACE) {
    // A face alone becomes a sheet of one shell.
    BRep_Builder b;
    TopoDS_Shell shell;
    b.MakeShell(shell);
    b.Add(shell, s);
    s = shell;
  }
  return make_body(s, false);
}
