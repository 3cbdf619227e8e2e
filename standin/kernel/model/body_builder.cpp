// The entity graph of a body, built from its shape by the kernel's
// conventions: one LUMP per solid (or per connected sheet shell), SHELLs,
// FACEs in shell order, LOOPs cut at hidden seams, COEDGEs in wire order
// with partner rings, EDGEs for all but OCCT's own seams and poles, and
// VERTEXes for the ends of EDGEs. Orders follow the shape's structure.
#include <BRepTools_WireExplorer.hxx>
#include <BRep_Tool.hxx>
#include <Geom_ConicalSurface.hxx>
#include <Geom_RectangularTrimmedSurface.hxx>
#include <Precision.hxx>
#include <TopExp.hxx>
#include <TopExp_Explorer.hxx>
#include <TopTools_MapOfShape.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Edge.hxx>
#include <TopoDS_Face.hxx>
#include <TopoDS_Iterator.hxx>
#include <TopoDS_Vertex.hxx>
#include <algorithm>
#include <typeinfo>
#include <unordered_map>
#include <utility>

#include "standin/kernel/model/body_rep.h"
#include "standin/kernel/model/entity_store.h"

namespace {

struct edge_use {
  int slot;
  REVBIT sense;
};

REVBIT sense_of(const TopoDS_Shape& s) { return s.Orientation() == TopAbs_REVERSED ? REVERSED : FORWARD; }

bool conical(const TopoDS_Face& f) {
  Handle(Geom_Surface) s = BRep_Tool::Surface(f);
  if (auto t = Handle(Geom_RectangularTrimmedSurface)::DownCast(s)) s = t->BasisSurface();
  return !Handle(Geom_ConicalSurface)::DownCast(s).IsNull();
}

// Per edge slot: is it a seam of some face, a degenerate edge at a cone apex.
struct edge_facts {
  std::vector<char> seam, apex;
};

// Only faces on closed surfaces have seams; degenerate edges are flagged on
// the edge itself, so faces of other surfaces are looked at only when the
// shape has such edges.
edge_facts find_edge_facts(const graph_state& g) {
  edge_facts f;
  int n = g.edge_map.Extent();
  f.seam.assign(n, 0);
  f.apex.assign(n, 0);
  bool degenerate = false;
  for (int i = 1; i <= n && !degenerate; ++i) degenerate = BRep_Tool::Degenerated(TopoDS::Edge(g.edge_map(i)));
  for (int i = 1; i <= g.face_map.Extent(); ++i) {
    const TopoDS_Face& face = TopoDS::Face(g.face_map(i));
    if (!degenerate) {
      Handle(Geom_Surface) s = BRep_Tool::Surface(face);
      if (s.IsNull() || (!s->IsUClosed() && !s->IsVClosed())) continue;
    }
    bool cone = false, cone_known = false;
    for (TopExp_Explorer x(face, TopAbs_EDGE); x.More(); x.Next()) {
      const TopoDS_Edge& e = TopoDS::Edge(x.Current());
      int slot = g.edge_map.FindIndex(e) - 1;
      if (slot < 0) continue;
      if (BRep_Tool::Degenerated(e)) {
        if (!cone_known) cone = conical(face), cone_known = true;
        if (cone) f.apex[slot] = 1;
      } else if (BRep_Tool::IsClosed(e, face)) {
        f.seam[slot] = 1;
      }
    }
  }
  // A degenerate edge in no face is the edge of a one-point wire: it stays,
  // as an apex does.
  if (degenerate) {
    TopTools_IndexedMapOfShape in_faces;
    for (int i = 1; i <= g.face_map.Extent(); ++i) TopExp::MapShapes(g.face_map(i), TopAbs_EDGE, in_faces);
    for (int i = 1; i <= n; ++i)
      if (BRep_Tool::Degenerated(TopoDS::Edge(g.edge_map(i))) && !in_faces.Contains(g.edge_map(i))) f.apex[i - 1] = 1;
  }
  return f;
}

// An edge that runs against its curve is recorded in its sub-shape, so that
// the sense travels with the shape (saved and restored, rolled back): the
// shape's convexity flag, which OCCT gives no meaning for edges, marks it.
bool marked_reversed(const TopoDS_Shape& edge) { return edge.Convex(); }
void mark_reversed(TopoDS_Shape& edge, bool reversed) {
  if (edge.Convex() != reversed) edge.Convex(reversed);
}

// Marks tell which entities the current build has bound.
unsigned g_build_mark = 0;

}  // namespace

state_claims::state_claims(const graph_state& s) : s_(s) {
  for (size_t i = 0; i < s.loops.size(); ++i)
    loops_.emplace(loop_key{s.loop_keys[i].first, s.loop_keys[i].second}, s.loops[i]);
  for (size_t i = 0; i < s.coedges.size(); ++i) {
    const auto& k = s.coedge_keys[i];
    coedges_.emplace(coedge_claim_key{k.owner, k.edge, k.sense}, s.coedges[i]);
  }
}

LOOP* state_claims::loop(FACE* f, int ordinal) {
  auto it = loops_.find({f, ordinal});
  return it == loops_.end() ? nullptr : it->second;
}

COEDGE* state_claims::coedge(ENTITY* owner, EDGE* e, REVBIT sense) {
  auto it = coedges_.find({owner, e, sense});
  return it == coedges_.end() ? nullptr : it->second;
}

bool body_builder::take_surface_values(SURFACE* old, SURFACE* fresh) {
  if (typeid(*old) != typeid(*fresh)) return false;
  if (auto* p = dynamic_cast<PLANE*>(old)) {
    auto* q = static_cast<PLANE*>(fresh);
    p->root_ = q->root_;
    p->normal_ = q->normal_;
  } else if (auto* c = dynamic_cast<CONE*>(old)) {
    auto* d = static_cast<CONE*>(fresh);
    c->centre_ = d->centre_;
    c->axis_ = d->axis_;
    c->major_ = d->major_;
    c->ratio_ = d->ratio_;
    c->sine_ = d->sine_;
    c->cosine_ = d->cosine_;
  } else if (auto* s = dynamic_cast<SPHERE*>(old)) {
    auto* t = static_cast<SPHERE*>(fresh);
    s->centre_ = t->centre_;
    s->radius_ = t->radius_;
  } else if (auto* t = dynamic_cast<TORUS*>(old)) {
    auto* u = static_cast<TORUS*>(fresh);
    t->centre_ = u->centre_;
    t->normal_ = u->normal_;
    t->major_ = u->major_;
    t->minor_ = u->minor_;
  }
  std::swap(old->equation_, fresh->equation_);
  return true;
}

// Builder state for one build.
class body_builder::graph_build {
 public:
  graph_build(BODY* body, BODY_REP& r, graph_claims& c) : body_(body), r_(r), claims_(c) {}

  void run(const TopoDS_Shape& shape, std::vector<ENTITY*>& dropped) {
    mark_ = ++g_build_mark;
    std::vector<ENTITY*> old;
    r_.for_each_entity([&](ENTITY* e) { old.push_back(e); });
    bool hide = r_.hide_fresh_seams;
    static_cast<graph_state&>(r_) = graph_state();
    r_.hide_fresh_seams = hide;
    r_.shape = shape;
    face_wires_.clear();
    if (!shape.IsNull()) collect(shape);
    claims_.prepare(r_);
    make_faces();
    make_edges_and_vertices();
    make_structure();
    link_partners();
    for (ENTITY* e : old)
      if (static_cast<TOPOLOGY*>(e)->build_mark_ != mark_) dropped.push_back(e);
  }

 private:
  // One walk of the shape fills the face, edge and vertex tables in the
  // order TopExp::MapShapes gives them, and notes the edge uses of each
  // face's wires as the walk meets them.
  struct collected_wire {
    TopoDS_Shape wire;
    std::vector<edge_use> uses;
  };

  int add_edge(const TopoDS_Shape& e) {
    int before = r_.edge_map.Extent();
    int slot = r_.edge_map.Add(e) - 1;
    if (slot >= before)
      for (TopoDS_Iterator v(e); v.More(); v.Next())
        if (v.Value().ShapeType() == TopAbs_VERTEX) r_.vertex_map.Add(v.Value());
    return slot;
  }

  // The walk in depth-first order, with the shapes being walked on a stack
  // of its own: a restored shape may nest as deep as its file allows.
  void collect(const TopoDS_Shape& top) {
    std::vector<TopoDS_Iterator> open;
    if (!collect_one(top)) open.emplace_back(top);
    while (!open.empty()) {
      TopoDS_Iterator& at = open.back();
      if (!at.More()) {
        open.pop_back();
        continue;
      }
      const TopoDS_Shape s = at.Value();
      at.Next();
      if (!collect_one(s)) open.emplace_back(s);
    }
  }

  // Files a face (with its wires), an edge or a vertex; false for a shape
  // whose parts are to be walked.
  bool collect_one(const TopoDS_Shape& s) {
    switch (s.ShapeType()) {
      case TopAbs_FACE: {
        int before = r_.face_map.Extent();
        int slot = r_.face_map.Add(s) - 1;
        if (slot < before) return true;  // met before: nothing new below it
        face_wires_.emplace_back();
        for (TopoDS_Iterator w(s); w.More(); w.Next()) {
          if (w.Value().ShapeType() != TopAbs_WIRE) {
            collect(w.Value());
            continue;
          }
          collected_wire cw{w.Value(), {}};
          for (TopoDS_Iterator e(w.Value()); e.More(); e.Next())
            if (e.Value().ShapeType() == TopAbs_EDGE) cw.uses.push_back({add_edge(e.Value()), sense_of(e.Value())});
          face_wires_[slot].push_back(std::move(cw));
        }
        return true;
      }
      case TopAbs_EDGE:
        add_edge(s);
        return true;
      case TopAbs_VERTEX:
        r_.vertex_map.Add(s);
        return true;
      default:
        return false;
    }
  }

  template <class T>
  T* bind(T* claimed, int slot) {
    T* e = claimed && claimed->build_mark_ != mark_ ? claimed : new T;
    e->build_mark_ = mark_;
    e->body_ = body_;
    e->slot_ = slot;
    return e;
  }

  void make_faces() {
    int n = r_.face_map.Extent();
    r_.faces.resize(n);
    for (int i = 0; i < n; ++i) {
      FACE* f = bind(claims_.face(i), i);
      if (f->geometry_ && !face_geometry_made_from(f, TopoDS::Face(r_.face_map(i + 1)))) {
        SURFACE* old = f->geometry_;
        f->geometry_ = nullptr;
        forget_face_geometry_source(f);
        // A moved face's SURFACE takes the values of the moved surface.
        SURFACE* moved = depth_ > 0 ? f->geometry() : nullptr;
        if (moved && take_surface_values(old, moved)) {
          entity_store::destroy(moved);
          f->geometry_ = old;
        } else {
          entity_store::destroy(old);
        }
      }
      f->next_ = nullptr;
      f->loop_ = nullptr;
      f->shell_ = nullptr;
      r_.faces[i] = f;
    }
  }

  void make_edges_and_vertices() {
    edge_facts facts = find_edge_facts(r_);
    int ne = r_.edge_map.Extent(), nv = r_.vertex_map.Extent();
    r_.edges.assign(ne, nullptr);
    r_.vertices.assign(nv, nullptr);
    last_coedge_.assign(ne, nullptr);
    hidden_.assign(ne, 0);
    edge_reversed_.assign(ne, 0);
    seam_ = facts.seam;
    ends_.assign(ne, {-1, -1});
    auto& ends = ends_;
    std::vector<char> vertex_used(nv, 0);
    for (int i = 0; i < ne; ++i) {
      const TopoDS_Edge& e = TopoDS::Edge(r_.edge_map(i + 1));
      int h = claims_.hidden(i);
      if (h < 0) {
        if (BRep_Tool::Degenerated(e))
          h = facts.apex[i] ? 0 : 1;
        else
          h = facts.seam[i] && r_.hide_fresh_seams ? 1 : 0;
      }
      hidden_[i] = static_cast<char>(h);
      TopoDS_Vertex v1, v2;
      TopExp::Vertices(TopoDS::Edge(e.Oriented(TopAbs_FORWARD)), v1, v2);
      ends[i] = {v1.IsNull() ? -1 : r_.vertex_map.FindIndex(v1) - 1,
                 v2.IsNull() ? -1 : r_.vertex_map.FindIndex(v2) - 1};
      if (h) continue;
      if (ends[i].first >= 0) vertex_used[ends[i].first] = 1;
      if (ends[i].second >= 0) vertex_used[ends[i].second] = 1;
    }
    for (int i = 0; i < nv; ++i) {
      if (!vertex_used[i]) continue;
      VERTEX* v = bind(claims_.vertex(i), i);
      v->edge_ = nullptr;
      position p = [&] {
        gp_Pnt q = BRep_Tool::Pnt(TopoDS::Vertex(r_.vertex_map(i + 1)));
        return position(q.X(), q.Y(), q.Z());
      }();
      if (!v->point_) v->point_ = new APOINT;
      v->point_->p_ = p;  // the shape's own point: nothing to move
      v->point_->vertex_ = v;
      r_.vertices[i] = v;
    }
    for (int i = 0; i < ne; ++i) {
      if (hidden_[i]) continue;
      EDGE* claimed = claims_.edge(i);
      EDGE* e = bind(claimed, i);
      if (e->geometry_) entity_store::destroy(e->geometry_);
      e->geometry_ = nullptr;
      e->coedge_ = nullptr;
      // An edge that keeps its entity keeps its sense, which the new
      // sub-shape then records; any other edge takes the recorded one.
      TopoDS_Shape sub = r_.edge_map(i + 1);
      if (e == claimed && e->sense_bound_ && claims_.keep_edge_senses())
        mark_reversed(sub, e->sense_ == REVERSED);
      else
        e->sense_ = marked_reversed(sub) ? REVERSED : FORWARD;
      e->sense_bound_ = true;
      edge_reversed_[i] = e->sense_ == REVERSED;
      int first = e->sense_ == FORWARD ? ends[i].first : ends[i].second;
      int second = e->sense_ == FORWARD ? ends[i].second : ends[i].first;
      e->start_ = first >= 0 ? r_.vertices[first] : nullptr;
      e->end_ = second >= 0 ? r_.vertices[second] : nullptr;
      double t0 = 0, t1 = 0;
      BRep_Tool::Range(TopoDS::Edge(r_.edge_map(i + 1)), t0, t1);
      // An edge without an end (a ray) has a range unbounded on that side.
      const bool below = !Precision::IsInfinite(t0), above = !Precision::IsInfinite(t1);
      e->range_ = below && above ? interval(t0, t1)
                                 : interval(below   ? interval_finite_below
                                            : above ? interval_finite_above
                                                    : interval_infinite,
                                            t0, t1);
      if (e->start_ && !e->start_->edge_) e->start_->edge_ = e;
      if (e->end_ && !e->end_->edge_) e->end_->edge_ = e;
      r_.edges[i] = e;
    }
  }

  // The edge uses of a wire in chain order (BRepTools_WireExplorer), in
  // the orientation they have in their face; edges the explorer cannot
  // chain follow in stored order.
  std::vector<edge_use> uses_of(const TopoDS_Shape& wire, const TopoDS_Shape* face) {
    std::vector<edge_use> uses;
    int stored = 0;
    for (TopoDS_Iterator it(wire); it.More(); it.Next()) stored += it.Value().ShapeType() == TopAbs_EDGE;
    uses.reserve(stored);
    BRepTools_WireExplorer x;
    if (face)
      x.Init(TopoDS::Wire(wire), TopoDS::Face(*face));
    else
      x.Init(TopoDS::Wire(wire));
    int explored = 0;
    for (; x.More(); x.Next()) {
      ++explored;
      int slot = r_.edge_map.FindIndex(x.Current()) - 1;
      if (slot >= 0) uses.push_back({slot, sense_of(x.Current())});
    }
    if (explored == stored) return uses;
    TopTools_MapOfShape seen_forward, seen_reversed;
    for (const edge_use& u : uses) (u.sense == FORWARD ? seen_forward : seen_reversed).Add(r_.edge_map(u.slot + 1));
    for (TopoDS_Iterator it(wire); it.More(); it.Next()) {
      if (it.Value().ShapeType() != TopAbs_EDGE) continue;
      REVBIT sense = sense_of(it.Value());
      if ((sense == FORWARD ? seen_forward : seen_reversed).Contains(it.Value())) continue;
      int slot = r_.edge_map.FindIndex(it.Value()) - 1;
      if (slot >= 0) uses.push_back({slot, sense});
    }
    return uses;
  }

  // Where a use of a sub-edge starts and ends (its sense is the use's
  // orientation in the shape).
  VERTEX* vertex_at(int slot) const { return slot >= 0 ? r_.vertices[slot] : nullptr; }
  VERTEX* start_of(const edge_use& u) const {
    return vertex_at(u.sense == FORWARD ? ends_[u.slot].first : ends_[u.slot].second);
  }
  VERTEX* end_of(const edge_use& u) const {
    return vertex_at(u.sense == FORWARD ? ends_[u.slot].second : ends_[u.slot].first);
  }

  // A coedge runs against its EDGE when its use's orientation differs from
  // the EDGE's sense.
  COEDGE* make_coedge(ENTITY* owner, const edge_use& u) {
    EDGE* e = r_.edges[u.slot];
    const REVBIT sense = (u.sense == REVERSED) != (edge_reversed_[u.slot] != 0) ? REVERSED : FORWARD;
    COEDGE* c = bind(claims_.coedge(owner, e, sense), -1);
    c->owner_ = owner;
    c->edge_ = e;
    c->sense_ = sense;
    c->next_ = c->prev_ = c->partner_ = nullptr;
    r_.coedges.push_back(c);
    r_.coedge_keys.push_back({owner, e, sense});
    // Partners: the coedges of an edge in the order they are made.
    if (COEDGE* last = last_coedge_[u.slot])
      last->partner_ = c;
    else
      e->coedge_ = c;
    last_coedge_[u.slot] = c;
    return c;
  }

  // Links coedges in order; a closed chain becomes a ring.
  static void chain(const std::vector<COEDGE*>& cs, bool ring) {
    for (size_t i = 0; i + 1 < cs.size(); ++i) {
      cs[i]->next_ = cs[i + 1];
      cs[i + 1]->prev_ = cs[i];
    }
    if (ring && !cs.empty()) {
      cs.back()->next_ = cs.front();
      cs.front()->prev_ = cs.back();
    }
  }

  // A face wire's uses in chain order: the stored order when it chains
  // (either way round), else the order BRepTools_WireExplorer finds.
  std::vector<edge_use> chain_of(const collected_wire& w, const TopoDS_Shape& face) {
    std::vector<edge_use> uses = w.uses;
    auto first = [&](const edge_use& u) { return u.sense == FORWARD ? ends_[u.slot].first : ends_[u.slot].second; };
    auto last = [&](const edge_use& u) { return u.sense == FORWARD ? ends_[u.slot].second : ends_[u.slot].first; };
    bool forward = !uses.empty(), backward = !uses.empty();
    for (size_t i = 0; i < uses.size() && (forward || backward); ++i) {
      const edge_use& a = uses[i];
      const edge_use& b = uses[(i + 1) % uses.size()];
      if (first(a) < 0 || last(a) < 0) forward = backward = false;
      forward = forward && last(a) == first(b);
      backward = backward && last(b) == first(a);
    }
    if (forward) return uses;
    if (backward) {
      std::reverse(uses.begin(), uses.end());
      return uses;
    }
    // Chain by vertices where each vertex starts one use only; otherwise
    // (seams) the explorer decides with the face's parameter space.
    size_t n = uses.size();
    std::unordered_map<int, size_t> starting;
    for (size_t i = 0; i < n; ++i)
      if (first(uses[i]) < 0 || !starting.emplace(first(uses[i]), i).second) return uses_of(w.wire, &face);
    std::vector<edge_use> chained;
    chained.reserve(n);
    for (size_t i = 0; chained.size() < n;) {
      chained.push_back(uses[i]);
      auto it = starting.find(last(uses[i]));
      if (it == starting.end()) break;
      i = it->second;
      if (i == 0) break;
    }
    if (chained.size() != n) return uses_of(w.wire, &face);
    return chained;
  }

  void make_loops(FACE* f, const TopoDS_Shape& face) {
    std::vector<std::vector<edge_use>> runs;
    for (const collected_wire& w : face_wires_[f->slot_]) {
      std::vector<edge_use> uses = chain_of(w, face);
      // Rotate so that the wire starts after a hidden seam, then cut there.
      size_t first_cut = uses.size();
      for (size_t i = 0; i < uses.size(); ++i)
        if (hidden_[uses[i].slot] && seam_[uses[i].slot]) {
          first_cut = i;
          break;
        }
      if (first_cut < uses.size()) std::rotate(uses.begin(), uses.begin() + first_cut, uses.end());
      std::vector<std::vector<edge_use>> wire_runs(1);
      for (const edge_use& u : uses) {
        if (hidden_[u.slot]) {
          if (seam_[u.slot] && !wire_runs.back().empty()) wire_runs.emplace_back();
          continue;
        }
        wire_runs.back().push_back(u);
      }
      if (wire_runs.back().empty()) wire_runs.pop_back();
      bool all_closed = true;
      for (auto& run : wire_runs)
        if (start_of(run.front()) != end_of(run.back())) all_closed = false;
      if (!all_closed && wire_runs.size() > 1) {
        std::vector<edge_use> joined;
        for (auto& run : wire_runs) joined.insert(joined.end(), run.begin(), run.end());
        wire_runs.assign(1, joined);
      }
      for (auto& run : wire_runs) runs.push_back(std::move(run));
    }
    LOOP* prev = nullptr;
    int ordinal = 0;
    for (auto& run : runs) {
      LOOP* l = bind(claims_.loop(f, ordinal), -1);
      l->face_ = f;
      l->next_ = nullptr;
      r_.loops.push_back(l);
      r_.loop_keys.push_back({f, ordinal});
      ++ordinal;
      std::vector<COEDGE*> cs;
      for (const edge_use& u : run) cs.push_back(make_coedge(l, u));
      chain(cs, true);
      l->start_ = cs.front();
      if (prev)
        prev->next_ = l;
      else
        f->loop_ = l;
      prev = l;
    }
  }

  void add_faces(SHELL* s, const TopoDS_Shape& container) {
    FACE* prev = nullptr;
    auto add = [&](const TopoDS_Shape& face) {
      int slot = r_.face_map.FindIndex(face) - 1;
      if (slot < 0) return;
      FACE* f = r_.faces[slot];
      if (f->shell_) return;  // a face shared by two shells belongs to the first
      f->shell_ = s;
      f->sense_ = sense_of(face);
      if (prev)
        prev->next_ = f;
      else
        s->face_ = f;
      prev = f;
      make_loops(f, face);
    };
    if (container.ShapeType() == TopAbs_FACE)
      add(container);
    else
      for (TopoDS_Iterator it(container); it.More(); it.Next())
        if (it.Value().ShapeType() == TopAbs_FACE) add(it.Value());
  }

  // The entity bound to the first face below s, else to its first visible
  // edge: the member by which claims know a lump, shell or wire.
  ENTITY* member_of(const TopoDS_Shape& s) const {
    if (TopExp_Explorer x(s, TopAbs_FACE); x.More()) {
      int slot = r_.face_map.FindIndex(x.Current()) - 1;
      return slot >= 0 ? r_.faces[slot] : nullptr;
    }
    for (TopExp_Explorer x(s, TopAbs_EDGE); x.More(); x.Next()) {
      int slot = r_.edge_map.FindIndex(x.Current()) - 1;
      if (slot >= 0 && r_.edges[slot]) return r_.edges[slot];
    }
    return nullptr;
  }

  LUMP* new_lump(LUMP*& prev, ENTITY* member) {
    LUMP* l = bind(claims_.lump(static_cast<int>(r_.lumps.size()), member), -1);
    l->next_ = nullptr;
    l->shell_ = nullptr;
    r_.lumps.push_back(l);
    if (prev)
      prev->next_ = l;
    else
      body_->lump_ = l;
    prev = l;
    return l;
  }

  SHELL* new_shell(LUMP* l, SHELL*& prev, ENTITY* member) {
    SHELL* s = bind(claims_.shell(static_cast<int>(r_.shells.size()), member), -1);
    s->lump_ = l;
    s->next_ = nullptr;
    s->face_ = nullptr;
    s->wire_ = nullptr;
    r_.shells.push_back(s);
    if (prev)
      prev->next_ = s;
    else
      l->shell_ = s;
    prev = s;
    return s;
  }

  // A wire hangs on the body, or on shell when given.
  void make_wire(const std::vector<edge_use>& uses, WIRE*& prev, SHELL* shell) {
    if (uses.empty()) return;
    WIRE* w = bind(claims_.wire(static_cast<int>(r_.wires.size()), r_.edges[uses.front().slot]), -1);
    w->owner_ = shell ? static_cast<ENTITY*>(shell) : body_;
    w->next_ = nullptr;
    r_.wires.push_back(w);
    std::vector<COEDGE*> cs;
    for (const edge_use& u : uses) cs.push_back(make_coedge(w, u));
    chain(cs, start_of(uses.front()) == end_of(uses.back()));
    w->coedge_ = cs.front();
    if (prev)
      prev->next_ = w;
    else if (shell)
      shell->wire_ = w;
    else
      body_->wire_ = w;
    prev = w;
  }

  void make_structure() {
    body_->lump_ = nullptr;
    body_->wire_ = nullptr;
    if (r_.shape.IsNull()) return;
    LUMP* last_lump = nullptr;
    for (TopExp_Explorer x(r_.shape, TopAbs_SOLID); x.More(); x.Next()) {
      LUMP* l = new_lump(last_lump, member_of(x.Current()));
      SHELL* last_shell = nullptr;
      for (TopoDS_Iterator it(x.Current()); it.More(); it.Next())
        if (it.Value().ShapeType() == TopAbs_SHELL)
          add_faces(new_shell(l, last_shell, member_of(it.Value())), it.Value());
    }
    for (TopExp_Explorer x(r_.shape, TopAbs_SHELL, TopAbs_SOLID); x.More(); x.Next()) {
      ENTITY* member = member_of(x.Current());
      LUMP* l = new_lump(last_lump, member);
      SHELL* last_shell = nullptr;
      add_faces(new_shell(l, last_shell, member), x.Current());
    }
    TopExp_Explorer free_faces(r_.shape, TopAbs_FACE, TopAbs_SHELL);
    if (free_faces.More()) {
      ENTITY* member = member_of(free_faces.Current());
      LUMP* l = new_lump(last_lump, member);
      SHELL* last_shell = nullptr;
      SHELL* s = new_shell(l, last_shell, member);
      for (; free_faces.More(); free_faces.Next()) add_faces(s, free_faces.Current());
    }
    // A compound of wires alone below the top compound is a lump of wires:
    // a lump whose one shell holds them. Other free wires are the body's own.
    TopTools_MapOfShape in_lumps;
    if (r_.shape.ShapeType() == TopAbs_COMPOUND)
      for (TopoDS_Iterator it(r_.shape); it.More(); it.Next())
        if (wire_lump(it.Value())) {
          ENTITY* member = member_of(it.Value());
          SHELL* last_shell = nullptr;
          SHELL* s = new_shell(new_lump(last_lump, member), last_shell, member);
          WIRE* last_wire = nullptr;
          add_free_wires(it.Value(), in_lumps, last_wire, s);
        }
    WIRE* last_wire = nullptr;
    add_free_wires(r_.shape, in_lumps, last_wire, nullptr);
  }

  static bool wire_lump(const TopoDS_Shape& s) {
    return s.ShapeType() == TopAbs_COMPOUND && !TopExp_Explorer(s, TopAbs_FACE).More() &&
           TopExp_Explorer(s, TopAbs_EDGE).More();
  }

  // The wires and lone edges below s that are in no face and not yet taken,
  // each a WIRE on shell (the body when null).
  void add_free_wires(const TopoDS_Shape& s, TopTools_MapOfShape& taken, WIRE*& last_wire, SHELL* shell) {
    for (TopExp_Explorer x(s, TopAbs_WIRE, TopAbs_FACE); x.More(); x.Next()) {
      if (!taken.Add(x.Current())) continue;
      std::vector<edge_use> uses;
      for (const edge_use& u : uses_of(x.Current(), nullptr))
        if (!hidden_[u.slot]) uses.push_back(u);
      make_wire(uses, last_wire, shell);
    }
    for (TopExp_Explorer x(s, TopAbs_EDGE, TopAbs_WIRE); x.More(); x.Next()) {
      if (!taken.Add(x.Current())) continue;
      int slot = r_.edge_map.FindIndex(x.Current()) - 1;
      if (slot >= 0 && !hidden_[slot]) make_wire({{slot, sense_of(x.Current())}}, last_wire, shell);
    }
  }

  // Closes each edge's partner chain into a ring (an edge used once has none).
  void link_partners() {
    for (size_t i = 0; i < r_.edges.size(); ++i) {
      EDGE* e = r_.edges[i];
      COEDGE* last = last_coedge_[i];
      if (e && last && last != e->coedge_) last->partner_ = e->coedge_;
    }
  }

  BODY* body_;
  BODY_REP& r_;
  graph_claims& claims_;
  unsigned mark_ = 0;
  std::vector<char> hidden_, seam_, edge_reversed_;
  std::vector<COEDGE*> last_coedge_;
  std::vector<std::pair<int, int>> ends_;  // vertex slots of each edge, as the edge runs
  std::vector<std::vector<collected_wire>> face_wires_;
};

void body_builder::build(BODY* body, const TopoDS_Shape& shape, graph_claims& claims, std::vector<ENTITY*>& dropped) {
  body->bind();  // a graph made over a pending one starts from it
  graph_build(body, *body->rep_, claims).run(shape, dropped);
}
