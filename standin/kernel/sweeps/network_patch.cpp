// Surfaces through curve networks and n-sided patches, both filled by
// OCCT's constrained filling, and the annotation manager that records
// which edges of a network surface come from its curves.
#include <BRepFill_Filling.hxx>
#include <BRepCheck_Analyzer.hxx>
#include <BRepTools_WireExplorer.hxx>
#include <BRep_Tool.hxx>
#include <TopExp_Explorer.hxx>
#include <TopoDS.hxx>
#include <algorithm>
#include <map>

#include "standin/kernel/model/body_rep.h"
#include "kernel/lofts.h"
#include "standin/kernel/sweeps/loft_settings.h"
#include "standin/kernel/sweeps/loft_shapes.h"

namespace {
// Set by stop_skin_annotation and read in annotate. Turning it on refuses new marks but leaves
// those already held.
bool g_annotation_stopped = false;
// The newest live manager, or null when there is none. Managers form a stack through outer_, with
// this as its top.
SkinAnnoManager* g_current_manager = nullptr;

// Values of 2 and above give G2, and 0 or a negative value gives C0, so a continuity still at -1
// means position only.
GeomAbs_Shape order_of(int continuity) {
  return continuity >= 2 ? GeomAbs_G2 : continuity == 1 ? GeomAbs_G1 : GeomAbs_C0;
}

// Adds an edge to the filling: meeting its face with the continuity where
// it has one, in position where it has none.
void add_edge(BRepFill_Filling& fill, const TopoDS_Edge& edge, const TopoDS_Face& face, int continuity, bool bound) {
  if (continuity > 0 && !face.IsNull())
    fill.Add(edge, face, order_of(continuity), bound);
  else
    fill.Add(edge, GeomAbs_C0, bound);
}

// The filled face, checked.
TopoDS_Face filled_face(BRepFill_Filling& fill) {
  fill.Build();
  // The two failures carry different codes: 0 when the filling could not be built, 1 when it gave
  // no face or one that fails the topology check.
  if (!fill.IsDone()) raise_geometry_error(0);
  TopoDS_Face face = fill.Face();
  if (face.IsNull() || !BRepCheck_Analyzer(face).IsValid()) raise_geometry_error(1);
  return face;
}

// The body's EDGE bound to the sub-shape, or null.
EDGE* edge_bound_to(BODY* body, const TopoDS_Shape& edge) {
  // FindIndex counts from 1 and gives 0 for a shape it does not hold, while rep.edges counts from
  // 0: index 3 reads edges[2]. The upper bound keeps an index beyond the list from being read.
  const BODY_REP& rep = rep_of(body);
  const int i = rep.edge_map.FindIndex(edge);
  return i > 0 && i <= (int)rep.edges.size() ? rep.edges[i - 1] : nullptr;
}
}  // namespace

namespace standin::kernel::test {
void stop_skin_annotation(bool on) { g_annotation_stopped = on; }
}  // namespace standin::kernel::test

// --- Annotation -----------------------------------------------------------------

Progenitor::~Progenitor() = default;

// Owns the progenitors. It is a multimap because one entity may be marked several times.
struct SkinAnnoManager::data {
  std::multimap<ENTITY*, Progenitor*> marks;
  void clear() {
    for (auto& [e, p] : marks) delete p;
    marks.clear();
  }
};

// outer_ takes the previous manager before the body installs this one, so managers can nest. They
// must be destroyed in the reverse order of their making for each to put back the one around it.
SkinAnnoManager::SkinAnnoManager() : d_(new data), outer_(g_current_manager) { g_current_manager = this; }

SkinAnnoManager::~SkinAnnoManager() {
  d_->clear();
  delete d_;
  if (g_current_manager == this) g_current_manager = outer_;
}

SkinAnnoManager* SkinAnnoManager::current() { return g_current_manager; }

// Takes ownership of the progenitor whatever happens: a refused one is deleted at once, so the
// caller must not use it afterwards.
void SkinAnnoManager::annotate(ENTITY* entity, Progenitor* progenitor) {
  if (g_annotation_stopped || !entity) {
    delete progenitor;
    return;
  }
  d_->marks.emplace(entity, progenitor);
}

// Adds to the list without emptying it, and adds nothing for an unmarked entity. The pointers stay
// the manager's and die with reset_annotation or the manager itself.
void SkinAnnoManager::get_progenitors(ENTITY* entity, VOID_LIST& progenitors) const {
  auto [a, b] = d_->marks.equal_range(entity);
  for (auto it = a; it != b; ++it) progenitors.add(it->second);
}

void SkinAnnoManager::reset_annotation() { d_->clear(); }

// --- QVR_NETWORK_LOFT ------------------------------------------------------------

struct QVR_NETWORK_LOFT::data {
  std::vector<loft_section> u, v;
};

QVR_NETWORK_LOFT::QVR_NETWORK_LOFT() : d_(new data) {}
QVR_NETWORK_LOFT::~QVR_NETWORK_LOFT() { delete d_; }

outcome QVR_NETWORK_LOFT::set_sections(int u_count, const QVR_LOFT_COMMON::SECTION* u_sections, int v_count,
                                       const QVR_LOFT_COMMON::SECTION* v_sections) {
  return api_call("QVR_NETWORK_LOFT::set_sections", bb_none, [&] {
    if (u_count < 2 || v_count < 2 || !u_sections || !v_sections) raise_api_error(2);
    // Both lists are made and checked apart and moved in last, so a refused call leaves the
    // earlier sections as they were.
    data made;
    for (int i = 0; i < u_count; ++i) made.u.push_back(section_of(u_sections[i]));
    for (int i = 0; i < v_count; ++i) made.v.push_back(section_of(v_sections[i]));
    for (const auto* list : {&made.u, &made.v})
      for (const loft_section& s : *list)
        if (s.point) raise_api_error(2);
    *d_ = std::move(made);
  });
}

outcome QVR_NETWORK_LOFT::build_body(BODY*& body) {
  body = nullptr;
  return api_call("QVR_NETWORK_LOFT::build_body", bb_normal, [&] {
    // The lists start empty, so this catches a build without a successful set_sections before it.
    if (d_->u.size() < 2 || d_->v.size() < 2) raise_api_error(2);
    standin::kernel::test::loft_build_settings s;
    s.maker = "QVR_NETWORK_LOFT::build_body";
    s.sections = (int)d_->u.size();
    s.v_sections = (int)d_->v.size();
    s.simplify = simplify_;
    s.approximate = approximate_;
    // Noted before the filling starts, so a build that fails later has been noted too.
    note_loft_build(s);
    acis_check_interrupt("network");
    // The first and last curve of each direction bound the surface (meeting
    // their faces tangentially where they have some); the others are passed
    // through.
    struct source {
      TopoDS_Edge edge;
      COEDGE* coedge;
    };
    std::vector<source> bounds;
    // Declared outside the guarded step because Generated is asked of it after the face is built.
    BRepFill_Filling fill(3, 15, 2);
    TopoDS_Face face = occt_guard([&] {
      for (const auto* list : {&d_->u, &d_->v}) {
        for (size_t i = 0; i < list->size(); ++i) {
          const loft_section& sec = (*list)[i];
          // With four curves in a direction, 0 and 3 bound the surface and 1 and 2 are passed
          // through.
          const bool bound = i == 0 || i + 1 == list->size();
          int k = 0;
          for (BRepTools_WireExplorer x(sec.wire); x.More(); x.Next(), ++k) {
            // k counts the wire's edges in the explorer's connected order, and sec.faces and
            // sec.coedges are read by the same count. Past the end of faces the edge gets a null
            // face, which add_edge turns into a position constraint.
            const TopoDS_Face f = k < (int)sec.faces.size() ? sec.faces[k] : TopoDS_Face();
            add_edge(fill, x.Current(), f, 1, bound);
            if (bound) bounds.push_back({x.Current(), k < (int)sec.coedges.size() ? sec.coedges[k] : nullptr});
          }
        }
      }
      return filled_face(fill);
    });
    acis_check_interrupt("network");
    // The body must exist before annotating, since the marks go on its EDGEs, which edge_bound_to
    // looks up from the shapes the filling generated.
    body = loft_body(face);
    if (SkinAnnoManager* m = SkinAnnoManager::current()) {
      for (const source& b : bounds) {
        for (const TopoDS_Shape& made : fill.Generated(b.edge))
          if (EDGE* e = edge_bound_to(body, made)) m->annotate(e, new SkinProgenitor(10, b.coedge));
      }
    }
  });
}

// --- QVR_NPATCH ------------------------------------------------------------------

struct QVR_NPATCH::data {
  int degree_u = 3, degree_v = 3;
  // Borrowed pointers, here and in the lists below: the entities must outlive the last compute
  // that uses them.
  std::vector<EDGE*> boundary;
  int boundary_continuity = -1;
  std::vector<EDGE*> edges;
  int edge_continuity = -1;
  std::vector<VERTEX*> vertices;
};

QVR_NPATCH::QVR_NPATCH() : d_(new data) {}
QVR_NPATCH::~QVR_NPATCH() { delete d_; }

// The filling takes one degree for both directions, so the larger is used: 3 and 5 give 5.
int QVR_NPATCH::degree() const { return std::max(d_->degree_u, d_->degree_v); }

namespace {
// The list's edges; an empty list is refused unless allowed.
std::vector<EDGE*> edges_of(const ENTITY_LIST& list, bool allow_empty = false) {
  std::vector<EDGE*> out;
  list.init();
  for (ENTITY* e = list.next(); e; e = list.next()) {
    // An edge needs a body and geometry because compute reads its shape through the body. One bad
    // entry refuses the whole list.
    if (!is_EDGE(e) || !static_cast<EDGE*>(e)->owning_body() || !static_cast<EDGE*>(e)->geometry())
      raise_api_error(2);
    out.push_back(static_cast<EDGE*>(e));
  }
  if (out.empty() && !allow_empty) raise_api_error(2);
  return out;
}

// Taken through the owning body into model coordinates, so that edges of different bodies meet in
// one space.
TopoDS_Edge model_edge(EDGE* e) { return TopoDS::Edge(model_shape(e->owning_body(), bound_shape(e))); }
}  // namespace

outcome QVR_NPATCH::set_degree(int u_degree, int v_degree) {
  return api_call("QVR_NPATCH::set_degree", bb_none, [&] {
    if (u_degree < 1 || v_degree < 1 || u_degree > 14 || v_degree > 14) raise_api_error(2);
    d_->degree_u = u_degree;
    d_->degree_v = v_degree;
  });
}

outcome QVR_NPATCH::set_boundary(const ENTITY_LIST& edges, bool tangent) {
  return api_call("QVR_NPATCH::set_boundary", bb_none, [&] {
    // Replaces the earlier boundary. edges_of raises before the assignment, so a refused list
    // changes neither the edges nor the continuity.
    d_->boundary = edges_of(edges);
    d_->boundary_continuity = tangent ? 1 : 0;
  });
}

outcome QVR_NPATCH::set_boundary_G2(const ENTITY_LIST& edges) {
  return api_call("QVR_NPATCH::set_boundary_G2", bb_none, [&] {
    d_->boundary = edges_of(edges);
    d_->boundary_continuity = 2;
  });
}

outcome QVR_NPATCH::set_constraint(const ENTITY_LIST& edges, bool tangent) {
  return api_call("QVR_NPATCH::set_constraint", bb_none, [&] {
    // An empty list is allowed here and removes the earlier edge constraints.
    d_->edges = edges_of(edges, true);
    d_->edge_continuity = tangent ? 1 : 0;
  });
}

outcome QVR_NPATCH::set_constraint_G2(const ENTITY_LIST& edges) {
  return api_call("QVR_NPATCH::set_constraint_G2", bb_none, [&] {
    d_->edges = edges_of(edges, true);
    d_->edge_continuity = 2;
  });
}

outcome QVR_NPATCH::set_constraint(VERTEX* vertex, const unit_vector*, const double*) {
  return api_call("QVR_NPATCH::set_constraint", bb_none, [&] {
    if (!vertex) raise_api_error(1);
    if (!is_VERTEX(vertex) || !vertex->owning_body() || !vertex->geometry()) raise_api_error(2);
    // Vertices add up over calls, whereas each edge list replaces the one before.
    d_->vertices.push_back(vertex);
  });
}

outcome QVR_NPATCH::compute(BODY*& body) {
  body = nullptr;
  return api_call("QVR_NPATCH::compute", bb_normal, [&] {
    // Only the boundary is required; constraint edges and vertices may be absent.
    if (d_->boundary.empty()) raise_api_error(2);
    standin::kernel::test::loft_build_settings s;
    s.maker = "QVR_NPATCH::compute";
    s.degree = degree();
    s.boundary_edges = (int)d_->boundary.size();
    s.boundary_continuity = d_->boundary_continuity;
    s.constraint_edges = (int)d_->edges.size();
    s.constraint_continuity = d_->edge_continuity;
    s.constraint_vertices = (int)d_->vertices.size();
    s.scale_factor = scale_factor_;
    note_loft_build(s);
    acis_check_interrupt("patch");
    TopoDS_Face face = occt_guard([&] {
      BRepFill_Filling fill(degree(), 15, 2);
      // Boundary edges are added as bounds of the face, the constraint edges after them as curves
      // it passes through inside.
      for (EDGE* e : d_->boundary) add_edge(fill, model_edge(e), face_of(e->coedge()), d_->boundary_continuity, true);
      for (EDGE* e : d_->edges) add_edge(fill, model_edge(e), face_of(e->coedge()), d_->edge_continuity, false);
      // A vertex constrains position alone, as a point in model coordinates.
      for (VERTEX* v : d_->vertices) fill.Add(to_occ(model_position(v->owning_body(), v->geometry()->coords())));
      return filled_face(fill);
    });
    acis_check_interrupt("patch");
    // Assigned last, so a failure or interrupt before this leaves the caller's body null.
    body = loft_body(face);
  });
}
