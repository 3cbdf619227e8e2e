// Implicit blend marks on edges and vertices, smooth edge chains and blend
// graphs.
#include <BRepAdaptor_Curve.hxx>

#include <algorithm>
#include <cmath>

#include "standin/kernel/model/body_rep.h"
#include "standin/kernel/model/bulletins.h"
#include "kernel/blends.h"
#include "kernel/faceter.h"

// Stores blend requests as attributes on edges and vertices, and follows chains of edges that run
// smoothly into each other. The setters check their whole input first, then take off an entity's
// old blend mark and attach the new one, so that the fix finds a single mark and tells its kind by
// the identity levels. The chain functions step from edge to edge by comparing tangents at the
// shared vertex, and the blend graph adds the vertices of the chains. find_bulletin looks an
// entity up in the current bulletin board.
int ATTRIB_BLEND_TYPE = new_entity_type();
int ATTRIB_FFBLEND_TYPE = new_entity_type();
int ATTRIB_CONST_ROUND_TYPE = new_entity_type();
int ATTRIB_CONST_CHAMFER_TYPE = new_entity_type();
int ATTRIB_VBLEND_TYPE = new_entity_type();

namespace {
// identity(level) of a mark class whose types below ATTRIB (levels 2, 3,
// ...) are chain.
int mark_identity(const ATTRIB* a, int level, std::initializer_list<int> chain) {
  // Level 0 asks for the class's own type and a negative level counts up from it. For a round the
  // chain has four types, so own is 5: level 5 gives chain[3], the round type, level -1 becomes 4
  // and gives ATTRIB_FFBLEND_TYPE, and level 6 gives -1.
  int own = 1 + static_cast<int>(chain.size());
  if (level < 0) level += own;
  if (level == 0) level = own;
  if (level > own) return -1;
  if (level >= 2) return chain.begin()[level - 2];
  // The qualified call reaches ATTRIB's own version; a virtual call would land in the override
  // that called this function and never end.
  return a->ATTRIB::identity(level);
}
}  // namespace

int ATTRIB_BLEND::identity(int level) const { return mark_identity(this, level, {ATTRIB_SYS_TYPE, ATTRIB_BLEND_TYPE}); }
int ATTRIB_FFBLEND::identity(int level) const {
  return mark_identity(this, level, {ATTRIB_SYS_TYPE, ATTRIB_BLEND_TYPE, ATTRIB_FFBLEND_TYPE});
}
int ATTRIB_CONST_ROUND::identity(int level) const {
  return mark_identity(this, level, {ATTRIB_SYS_TYPE, ATTRIB_BLEND_TYPE, ATTRIB_FFBLEND_TYPE, ATTRIB_CONST_ROUND_TYPE});
}
int ATTRIB_CONST_CHAMFER::identity(int level) const {
  return mark_identity(this, level,
                       {ATTRIB_SYS_TYPE, ATTRIB_BLEND_TYPE, ATTRIB_FFBLEND_TYPE, ATTRIB_CONST_CHAMFER_TYPE});
}
int ATTRIB_VBLEND::identity(int level) const {
  return mark_identity(this, level, {ATTRIB_SYS_TYPE, ATTRIB_BLEND_TYPE, ATTRIB_VBLEND_TYPE});
}

namespace {
// Every blend mark goes off the entity (undoably).
void lose_marks(ENTITY* e) {
  while (ATTRIB* a = find_attrib(e, ATTRIB_SYS_TYPE, ATTRIB_BLEND_TYPE)) a->lose();
}

// The list's entries, refused unless each is a body's entity of the kind.
template <class T>
std::vector<T*> entries_of(const ENTITY_LIST& list, bool (*is_kind)(const ENTITY*)) {
  // The callers loop over the finished vector, so a bad entry at the end of the list is refused
  // before the first mark changes.
  std::vector<T*> out;
  for (int i = 0; i < list.count(); ++i) {
    ENTITY* e = list[i];
    if (!e) raise_api_error(1);
    if (!is_kind(e) || !static_cast<TOPOLOGY*>(e)->owning_body()) raise_api_error(2);
    out.push_back(static_cast<T*>(e));
  }
  return out;
}

// NaN fails the comparison and infinity fails isfinite, so both are refused along with zero and
// negative values.
bool positive(double d) { return d > 0 && std::isfinite(d); }

// The unit direction along the edge leaving the vertex (body coordinates);
// false when the edge has no curve or the vertex is not one of its ends.
bool leaving_direction(const EDGE* edge, const VERTEX* v, gp_Vec& dir) {
  if (!edge->geometry()) return false;
  BRepAdaptor_Curve c(bound_shape(edge));
  gp_Pnt p = to_occ(v->geometry()->coords());
  double first = c.FirstParameter(), last = c.LastParameter();
  gp_Pnt a, b;
  gp_Vec da, db;
  c.D1(first, a, da);
  c.D1(last, b, db);
  // The end is chosen by distance, so the curve may run either way along the edge. No limit is set
  // on that distance: callers must pass a vertex at which the edge ends.
  bool at_first = a.SquareDistance(p) <= b.SquareDistance(p);
  // The derivative at the last parameter points out of the edge, so it is turned round. On a line
  // from x=0 to x=10 the direction at x=10 becomes (-1,0,0).
  dir = at_first ? da : -db;
  if (dir.Magnitude() < 1e-300) return false;
  dir.Normalize();
  return true;
}

// The edges of the body that end at the vertex, in the body's edge order.
std::vector<EDGE*> edges_at(const VERTEX* v) {
  std::vector<EDGE*> out;
  for (EDGE* e : rep_of(v->owning_body()).edges)
    if (e && (e->start() == v || e->end() == v)) out.push_back(e);
  return out;
}

// The edge that continues the edge smoothly at the vertex: the one other
// edge there whose tangent agrees within resnor; null for none or several.
EDGE* smooth_successor(EDGE* edge, VERTEX* v) {
  if (!v || edge->closed()) return nullptr;
  gp_Vec out_here;
  if (!leaving_direction(edge, v, out_here)) return nullptr;
  EDGE* found = nullptr;
  for (EDGE* other : edges_at(v)) {
    if (other == edge || other->closed()) continue;
    // Both directions point away from the vertex, so a smooth pair is opposite and sums to nearly
    // zero: (-1,0,0) and (1,0,0) give 0, while a right-angled corner gives a length of about 1.41.
    gp_Vec out_next;
    // Smooth: the other edge leaves the vertex the way this one arrives.
    if (!leaving_direction(other, v, out_next) || (out_here + out_next).Magnitude() > get_resnor()) continue;
    if (found) return nullptr;
    found = other;
  }
  return found;
}

VERTEX* other_end(const EDGE* e, const VERTEX* v) { return e->start() == v ? e->end() : e->start(); }

// The chain of the edge in order from one end.
std::vector<EDGE*> smooth_chain(EDGE* edge) {
  auto walk = [&](VERTEX* from, std::vector<EDGE*>& seen) {
    std::vector<EDGE*> out;
    EDGE* current = edge;
    VERTEX* v = from;
    while (EDGE* next = smooth_successor(current, v)) {
      // In a closed chain the successor comes back to an edge already taken; without this stop the
      // walk would go round for ever.
      if (std::find(seen.begin(), seen.end(), next) != seen.end()) break;
      acis_check_interrupt("api_smooth_edge_seq");
      seen.push_back(next);
      out.push_back(next);
      v = other_end(next, v);
      current = next;
    }
    return out;
  };
  // Both walks share seen. In a closed chain of eight the forward walk takes the other seven and
  // the backward walk finds nothing new, so the chain starts at the given edge. In an open chain
  // A, B, C asked for from B, forward gives C, backward gives A, and the result reads A, B, C.
  std::vector<EDGE*> seen{edge};
  std::vector<EDGE*> forward = walk(edge->end(), seen);
  std::vector<EDGE*> backward = walk(edge->start(), seen);
  std::vector<EDGE*> chain(backward.rbegin(), backward.rend());
  chain.push_back(edge);
  chain.insert(chain.end(), forward.begin(), forward.end());
  return chain;
}

// Neighbouring edges offer their common vertex twice and the list keeps it once, so a closed chain
// of eight adds eight vertices.
void add_chain_vertices(const std::vector<EDGE*>& chain, ENTITY_LIST& list) {
  for (EDGE* e : chain) {
    if (e->start()) list.add(e->start());
    if (e->end()) list.add(e->end());
  }
}

EDGE* body_edge(ENTITY* e) {
  if (!e) raise_api_error(1);
  if (!is_EDGE(e) || !static_cast<EDGE*>(e)->owning_body()) raise_api_error(2);
  return static_cast<EDGE*>(e);
}
}  // namespace

outcome api_smooth_edge_seq(EDGE* edge, ENTITY_LIST& edges) {
  return api_call("api_smooth_edge_seq", bb_none, [&] {
    occt_guard([&] {
      for (EDGE* e : smooth_chain(body_edge(edge))) edges.add(e);
    });
  });
}

outcome api_blend_graph(ENTITY* entity, ENTITY_LIST& entities) {
  return api_call("api_blend_graph", bb_none, [&] {
    if (!entity) raise_api_error(1);
    occt_guard([&] {
      // A vertex without a body falls through to body_edge, which refuses it with error 2.
      if (is_VERTEX(entity) && static_cast<VERTEX*>(entity)->owning_body()) {
        auto* v = static_cast<VERTEX*>(entity);
        std::vector<EDGE*> all;
        for (EDGE* e : edges_at(v))
          for (EDGE* c : smooth_chain(e)) {
            entities.add(c);
            all.push_back(c);
          }
        add_chain_vertices(all, entities);
        return;
      }
      std::vector<EDGE*> chain = smooth_chain(body_edge(entity));
      for (EDGE* e : chain) entities.add(e);
      add_chain_vertices(chain, entities);
    });
  });
}

outcome api_set_const_rounds(const ENTITY_LIST& edges, double radius, double start_setback, double end_setback,
                             double, double, int, int, double, double, blend_how) {
  return api_call("api_set_const_rounds", bb_normal, [&] {
    // The setbacks need only be finite here; the fix refuses a mark whose setbacks are not zero.
    if (!positive(radius) || !std::isfinite(start_setback) || !std::isfinite(end_setback)) raise_api_error(2);
    for (EDGE* e : entries_of<EDGE>(edges, is_EDGE)) {
      lose_marks(e);
      // The constructor attaches the mark to the edge, where find_attrib later reaches it, so no
      // pointer is kept.
      new ATTRIB_CONST_ROUND(e, radius, start_setback, end_setback);
    }
  });
}

outcome api_set_const_chamfers(const ENTITY_LIST& edges, double left_range, double right_range, double, double,
                               double, double, int, int, double, double) {
  return api_call("api_set_const_chamfers", bb_normal, [&] {
    // Whether the ranges fit the body comes out when the blend is computed, not here.
    if (!positive(left_range) || !positive(right_range)) raise_api_error(2);
    for (EDGE* e : entries_of<EDGE>(edges, is_EDGE)) {
      lose_marks(e);
      new ATTRIB_CONST_CHAMFER(e, left_range, right_range);
    }
  });
}

namespace {
// The caller's name is handed on to api_call, so a fault armed for one of the two public functions
// hits that one alone.
outcome set_vblend(const char* function, VERTEX* vertex, bool autoblend, double bulge, double value, int continuity,
                   int property) {
  return api_call(function, bb_normal, [&] {
    if (!vertex) raise_api_error(1);
    if (!is_VERTEX(vertex) || !vertex->owning_body() || !std::isfinite(bulge) || !std::isfinite(value))
      raise_api_error(2);
    lose_marks(vertex);
    new ATTRIB_VBLEND(vertex, autoblend, bulge, value, continuity, property);
  });
}
bool is_edge_or_vertex(const ENTITY* e) { return is_EDGE(e) || is_VERTEX(e); }
}  // namespace

outcome api_set_vblend(VERTEX* vertex, double bulge, double value, int continuity, int property) {
  return set_vblend("api_set_vblend", vertex, false, bulge, value, continuity, property);
}

outcome api_set_vblend_autoblend(VERTEX* vertex, double bulge, int continuity, int property) {
  return set_vblend("api_set_vblend_autoblend", vertex, true, bulge, 0.0, continuity, property);
}

outcome api_delete_blends(const ENTITY_LIST& entities) {
  return api_call("api_delete_blends", bb_normal, [&] {
    // An entity without a mark is accepted and left as it is.
    for (TOPOLOGY* e : entries_of<TOPOLOGY>(entities, is_edge_or_vertex)) lose_marks(e);
  });
}

BULLETIN* find_bulletin(const ENTITY* entity) {
  // A null entity would match a bulletin whose old or new side is null.
  if (!entity) return nullptr;
  BULLETIN_BOARD* board = bulletin_log::current_board();
  BULLETIN* found = nullptr;
  // The walk does not stop at a match, so of several bulletins for the entity the last in next()
  // order is returned.
  for (BULLETIN* b = board ? board->start_bulletin() : nullptr; b; b = b->next())
    if (b->old_entity_ptr() == entity || b->new_entity_ptr() == entity) found = b;
  return found;
}
