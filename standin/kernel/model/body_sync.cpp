// BODY and the re-synchronisation of body graphs after operations: entities
// follow their sub-shapes through the operation's history, splits and merges
// notify attributes, and the old state is kept in the bulletin board so
// that a roll-back rebuilds it.
#include <BRepBuilderAPI_MakeWire.hxx>
#include <BRep_Builder.hxx>
#include <BRep_Tool.hxx>
#include <TopoDS_Compound.hxx>
#include <TopoDS_Shell.hxx>
#include <algorithm>
#include <map>
#include <set>
#include <tuple>
#include <type_traits>
#include <unordered_map>

#include "standin/kernel/model/body_rep.h"
#include "standin/kernel/model/bulletins.h"
#include "standin/kernel/model/entity_store.h"
#include "kernel/attrib.h"
#include "kernel/lists.h"
#include "standin/kernel/model/occt_util.h"

namespace {

// A body's graph before a change, and the entities the change ended.
struct body_change : bulletin_change {
  // Read by rollback through owning_body() comparisons too: an entity counts as this change's own
  // only while this is the body that holds it.
  BODY* body;
  // Holds pointers to the old entities, not copies of them, so those entities must stay allocated
  // for as long as a roll-back is possible. That is why lost ones wait in pending.
  graph_state saved;
  bool had_transform;
  transf saved_transform;
  std::vector<ENTITY*> pending;  // lost, deleted when the change is released

  // Must run before the body is rebuilt or its transform changed, since it copies the state as it
  // stands. Copying rep_of(b) into a graph_state takes the graph part alone; the transform is kept
  // by value, with a flag to tell "none" from an identity.
  explicit body_change(BODY* b)
      : body(b),
        saved(rep_of(b)),
        had_transform(b->transform() != nullptr),
        saved_transform(b->transform() ? b->transform()->transform() : transf()) {}

  // Rebuilds from the saved shape with claims that answer by slot number, so the old entities
  // return to their old places. The seam flag is restored before the build, and the lost marks are
  // cleared once the entities are bound again.
  void rollback() override {
    state_claims claims(saved);
    std::vector<ENTITY*> dropped;
    rep_of(body).hide_fresh_seams = saved.hide_fresh_seams;
    body_builder::build(body, saved.shape, claims, dropped);
    for (ENTITY* e : pending) entity_store::set_lost(e, false);
    // What the change made is gone again; entities another body took back are not ours.
    for (ENTITY* e : dropped)
      if (static_cast<TOPOLOGY*>(e)->owning_body() == body) destroy_entity(e);
    // An existing TRANSFORM is reused and given the old values; a new one is made only if the body
    // has none now. Where the body had none before, the pointer is cleared before the object is
    // destroyed, so the body does not point at a dead entity.
    if (had_transform) {
      if (!body->transform()) body_builder::set_transform(body, new TRANSFORM(saved_transform));
      body->transform()->set_transform(saved_transform);
    } else if (TRANSFORM* t = body->transform()) {
      body_builder::set_transform(body, nullptr);
      entity_store::destroy(t);
    }
  }
  // After this the saved graph can no longer be restored, so nothing needs the lost entities any
  // more and they can be freed.
  void release() override {
    for (ENTITY* e : pending) destroy_entity(e);
  }
};

// Gives null when no board is open. Callers pass that null on to lose_graph_entity, which then
// destroys the entity at once instead of keeping it for a roll-back.
body_change* record_change(BODY* b) {
  if (!bulletin_log::open()) return nullptr;
  auto* c = new body_change(b);
  bulletin_log::add(b, b, c);
  return c;
}

// Ends a graph entity that an operation removed: its attributes are lost,
// and the entity waits in the change for the board's end (or goes now).
void lose_graph_entity(ENTITY* e, body_change* change) {
  // The chain is copied before the first lose(), so the walk does not depend on the links of an
  // attribute that has already been ended.
  std::vector<ATTRIB*> chain;
  for (ATTRIB* a = e->attrib(); a; a = a->next()) chain.push_back(a);
  for (ATTRIB* a : chain) a->lose();
  entity_store::set_lost(e, true);
  if (change)
    change->pending.push_back(e);
  else
    destroy_entity(e);
}

// Calls f on the attributes the entity had at the start. Attributes that f adds are not visited,
// and the lost test is made just before each call, so one that an earlier call ended is skipped.
template <class F>
void each_attrib(ENTITY* e, F&& f) {
  std::vector<ATTRIB*> chain;
  for (ATTRIB* a = e->attrib(); a; a = a->next()) chain.push_back(a);
  for (ATTRIB* a : chain)
    if (!a->is_lost()) f(a);
}

// Claims that follow the sub-shapes of the operands' graphs through a history.
class history_claims : public graph_claims {
 public:
  // Keeps references to olds and adopted, so both must outlive the claims. The result body's graph
  // must be olds[0], as the lookups by index read it. A null history means that sub-shapes are
  // unchanged.
  history_claims(const std::vector<graph_state>& olds, const Handle(BRepTools_History) & h, bool whole_pieces,
                 const adopted_vertices* adopted)
      : olds_(olds), h_(h), whole_pieces_(whole_pieces), adopted_(adopted) {}

  // Fills the tables that the lookups below read, so it has to run before them. The old links are
  // still intact here, which index_pieces relies on.
  void prepare(const graph_state& fresh) override {
    follow(&graph_state::face_map, &graph_state::faces, fresh.face_map, faces_, nullptr);
    follow(&graph_state::edge_map, &graph_state::edges, fresh.edge_map, edges_, &edge_hidden_);
    follow(&graph_state::vertex_map, &graph_state::vertices, fresh.vertex_map, vertices_, nullptr);
    // FindIndex counts from 1 and gives 0 for a shape that is not in the map, hence the test and
    // the j - 1. An adopted vertex replaces whatever claim follow gave that slot.
    if (adopted_)
      for (const auto& [shape, vertex] : *adopted_)
        if (int j = fresh.vertex_map.FindIndex(shape)) vertices_[j - 1] = vertex;
    if (whole_pieces_) index_pieces();
    // Loops and coedges are keyed by entity pointers, so they survive just where their face, owner
    // and edge do. If a face is kept but has one loop fewer, the missing ordinal is not asked for
    // and its old loop is dropped; a new face or edge matches no key.
    for (const graph_state& g : olds_) {
      for (size_t i = 0; i < g.loops.size(); ++i)
        loops_.emplace(loop_key{g.loop_keys[i].first, g.loop_keys[i].second}, g.loops[i]);
      for (size_t i = 0; i < g.coedges.size(); ++i) {
        const auto& k = g.coedge_keys[i];
        coedges_.emplace(coedge_claim_key{k.owner, k.edge, k.sense}, g.coedges[i]);
      }
    }
  }

  // With whole pieces, the lump is reached through the old shell of the member. A member with no
  // old shell gives null, and so a new lump.
  LUMP* lump(int i, ENTITY* member) override {
    if (!whole_pieces_) return i < (int)olds_[0].lumps.size() ? olds_[0].lumps[i] : nullptr;
    SHELL* s = found(old_shells_, member);
    return s ? s->lump() : nullptr;
  }
  SHELL* shell(int i, ENTITY* member) override {
    if (!whole_pieces_) return i < (int)olds_[0].shells.size() ? olds_[0].shells[i] : nullptr;
    return found(old_shells_, member);
  }
  WIRE* wire(int i, EDGE* member) override {
    if (!whole_pieces_) return i < (int)olds_[0].wires.size() ? olds_[0].wires[i] : nullptr;
    return found(old_wires_, member);
  }
  FACE* face(int i) override { return static_cast<FACE*>(faces_[i]); }
  EDGE* edge(int i) override { return static_cast<EDGE*>(edges_[i]); }
  VERTEX* vertex(int i) override { return static_cast<VERTEX*>(vertices_[i]); }
  // Edge slots reached from an old graph answer 0 or 1 here; a slot nothing led to answers -1 and
  // falls to the builder's default rule.
  int hidden(int i) override { return edge_hidden_[i]; }
  LOOP* loop(FACE* f, int ordinal) override {
    auto it = loops_.find({f, ordinal});
    return it == loops_.end() ? nullptr : it->second;
  }
  COEDGE* coedge(ENTITY* owner, EDGE* e, REVBIT sense) override {
    auto it = coedges_.find({owner, e, sense});
    return it == coedges_.end() ? nullptr : it->second;
  }

  // Tells the attributes of split and merged entities, once the new graph exists.
  void notify(const graph_state& fresh) {
    // Must run after the build, which fills the slots, and before the dropped entities are lost,
    // because each_attrib skips lost attributes. A slot can be empty or hold the old entity
    // itself, and then there is no piece to report.
    for (const split& s : splits_) {
      ENTITY* piece = s.kind == 0   ? static_cast<ENTITY*>(fresh.faces[s.slot])
                      : s.kind == 1 ? static_cast<ENTITY*>(fresh.edges[s.slot])
                                    : static_cast<ENTITY*>(fresh.vertices[s.slot]);
      if (piece && piece != s.old) each_attrib(s.old, [&](ATTRIB* a) { a->split_owner(piece); });
    }
    // Both sides are told: the survivor's attributes with false, the absorbed entity's with true,
    // meaning that their own owner is the one that goes.
    for (const auto& merge : merges_) {
      auto* survivor = merge.first;
      auto* absorbed = merge.second;
      if (kept_.count(absorbed)) continue;  // it lives on as another piece
      each_attrib(survivor, [&](ATTRIB* a) { a->merge_owner(absorbed, false); });
      each_attrib(absorbed, [&](ATTRIB* a) { a->merge_owner(survivor, true); });
    }
  }

 private:
  struct split {
    ENTITY* old;
    int kind;
    int slot;
  };

  template <class V>
  static V* found(const std::unordered_map<ENTITY*, V*>& m, ENTITY* member) {
    auto it = member ? m.find(member) : m.end();
    return it == m.end() ? nullptr : it->second;
  }

  // The old shell of each face and wire edge, and the old wire of each wire
  // edge, read from the operands' graphs before the build relinks them.
  void index_pieces() {
    // Coedge chains may be open or circular, so the walk ends at a null link or on coming back to
    // the first coedge. Edges are entered under their shell only where the wire has one.
    auto add_wire = [&](WIRE* w, SHELL* s) {
      COEDGE* first = w->coedge();
      for (COEDGE* c = first; c; c = c->next()) {
        old_wires_.emplace(c->edge(), w);
        if (s) old_shells_.emplace(c->edge(), s);
        if (c->next() == first) break;
      }
    };
    for (const graph_state& g : olds_)
      for (WIRE* w : g.wires) add_wire(w, w->shell());
    for (const graph_state& g : olds_)
      for (SHELL* s : g.shells)
        for (FACE* f = s->first_face(); f; f = f->next_face()) old_shells_.emplace(f, s);
  }

  // Matches old sub-shapes to new slots, operand by operand. An entity claims its lowest unclaimed
  // slot; further unclaimed slots are splits, and slots held by another entity are merges. Say A
  // leads to slots 2 and 5, B to 2, C to 2 and 7: A keeps 2 and splits into 5, B is absorbed by A,
  // and C meets A in 2 but keeps 7, so notify passes over its merge. A slot left as a split can
  // still be claimed by a later entity.
  template <class T>
  void follow(TopTools_IndexedMapOfShape graph_state::*map, std::vector<T*> graph_state::*ents,
              const TopTools_IndexedMapOfShape& fresh, std::vector<ENTITY*>& claim, std::vector<int>* hidden) {
    int kind = std::is_same_v<T, FACE> ? 0 : std::is_same_v<T, EDGE> ? 1 : 2;
    int n = fresh.Extent();
    claim.assign(n, nullptr);
    std::vector<char> from_visible(n, 0), from_hidden(n, 0);
    std::vector<int> slots;
    for (const graph_state& g : olds_) {
      const TopTools_IndexedMapOfShape& m = g.*map;
      const std::vector<T*>& es = g.*ents;
      for (int i = 0; i < m.Extent(); ++i) {
        ENTITY* e = es[i];
        // A null face or vertex has nothing to pass on, but a null edge is still followed, so that
        // its hidden state reaches the new slots.
        if (!e && !hidden) continue;
        slots.clear();
        const TopoDS_Shape& s = m(i + 1);
        if (h_.IsNull() || !h_->IsRemoved(s)) {
          const TopTools_ListOfShape& mods = h_.IsNull() ? none_ : h_->Modified(s);
          // An empty list from the history means the sub-shape was not modified, so it is looked
          // up as itself. If the new shape lacks it, no slot is found and the entity is left
          // unclaimed.
          if (mods.IsEmpty()) {
            if (int j = fresh.FindIndex(s)) slots.push_back(j - 1);
          } else {
            for (TopTools_ListIteratorOfListOfShape it(mods); it.More(); it.Next())
              if (int j = fresh.FindIndex(it.Value())) slots.push_back(j - 1);
          }
        }
        // Sorting makes the choice of the kept piece depend on slot order, not on the history's
        // list order. Without removing duplicates, a slot listed twice could be recorded as two
        // splits and its attributes told twice.
        std::sort(slots.begin(), slots.end());
        slots.erase(std::unique(slots.begin(), slots.end()), slots.end());
        for (int j : slots) (e ? from_visible : from_hidden)[j] = 1;
        if (!e) continue;
        bool owns = false;
        for (int j : slots) {
          if (!claim[j] && !owns) {
            claim[j] = e;
            owns = true;
            kept_.insert(e);
          } else if (!claim[j]) {
            splits_.push_back({e, kind, j});
          } else if (claim[j] != e) {
            merges_.emplace_back(claim[j], e);
          }
        }
      }
    }
    if (hidden) {
      hidden->assign(n, -1);
      // Visible wins: a slot reached from both an EDGE and a hidden edge gives 0, from a hidden
      // edge alone 1, from neither -1.
      for (int j = 0; j < n; ++j) (*hidden)[j] = from_visible[j] ? 0 : from_hidden[j] ? 1 : -1;
    }
  }

  const std::vector<graph_state>& olds_;
  Handle(BRepTools_History) h_;
  bool whole_pieces_;
  const adopted_vertices* adopted_;
  std::unordered_map<ENTITY*, SHELL*> old_shells_;
  std::unordered_map<ENTITY*, WIRE*> old_wires_;
  std::vector<ENTITY*> faces_, edges_, vertices_;
  std::vector<int> edge_hidden_;
  loop_claims<LOOP*> loops_;
  coedge_claims<COEDGE*> coedges_;
  std::vector<split> splits_;
  std::vector<std::pair<ENTITY*, ENTITY*>> merges_;
  // Entities that claimed a slot. It is complete only after follow has seen all operands, so
  // merges are checked against it in notify and not when they are recorded.
  std::set<ENTITY*> kept_;
  // Used in place of the history's list when there is no history, which sends sub-shapes down the
  // unmodified path.
  TopTools_ListOfShape none_;
};

}  // namespace

// --- BODY -----------------------------------------------------------------------

BODY::BODY() : rep_(new BODY_REP(this)) { note_created(this); }

// Destroys what the graph lists at this moment. Entities that moved to another body or wait in a
// change are no longer in these lists.
BODY::~BODY() {
  rep_->for_each_entity([](ENTITY* e) { entity_store::destroy(e); });
  if (transform_) entity_store::destroy(transform_);
  delete rep_;
}

int BODY::identity(int level) const { return level == 0 || level == 1 ? BODY_TYPE : level < 0 ? ENTITY_TYPE : -1; }

// Marks the graph's entities but leaves them linked and allocated; the destructor frees them. A
// repeated call does nothing.
void BODY::lose() {
  if (is_lost()) return;
  rep_->for_each_entity([](ENTITY* e) { entity_store::set_lost(e, true); });
  ENTITY::lose();
}

// Adds the whole graph before scanning its members, so the graph's entities precede whatever their
// own scans add. bind() comes first because the walks read rep_ directly.
void BODY::copy_scan(ENTITY_LIST& list, SCAN_TYPE reason, bool dpcpy_skip) const {
  bind();
  rep_->for_each_entity([&](ENTITY* e) { list.add(e); });
  if (transform_) list.add(transform_);
  ENTITY::copy_scan(list, reason, dpcpy_skip);
  rep_->for_each_entity([&](ENTITY* e) { e->copy_scan(list, reason, dpcpy_skip); });
}

BODY_REP& rep_of(const BODY* body) { return *body->rep(); }

// The base graph_claims answers null for each request, so the entities are all new. The seam flag
// has to be set before the build that uses it.
BODY* make_body(const TopoDS_Shape& shape, bool hide_seams) {
  BODY* b = new BODY;
  rep_of(b).hide_fresh_seams = hide_seams;
  graph_claims none;
  std::vector<ENTITY*> dropped;
  body_builder::build(b, shape, none, dropped);
  return b;
}

EDGE* make_edge_wire_body(const TopoDS_Edge& edge) {
  // Refused before a body is made, since a degenerate edge would be hidden by the default rule and
  // leave no EDGE to return.
  if (BRep_Tool::Degenerated(edge)) raise_geometry_error(0);
  TopoDS_Compound c = occt_guard([&] {
    BRepBuilderAPI_MakeWire wire(edge);
    if (!wire.IsDone()) raise_geometry_error(0);
    TopoDS_Compound all;
    BRep_Builder b;
    b.MakeCompound(all);
    b.Add(all, wire.Wire());
    return all;
  });
  BODY* body = make_body(c, false);
  if (rep_of(body).edges.size() != 1 || !rep_of(body).edges[0]) raise_geometry_error(0);
  return rep_of(body).edges[0];
}

FACE* make_face_sheet_body(const TopoDS_Face& face) {
  TopoDS_Compound c = occt_guard([&] {
    // Filled from the inside out: OCCT freezes a shape once it is added to another, so the shell
    // must have its face before it enters the compound.
    BRep_Builder b;
    TopoDS_Shell shell;
    b.MakeShell(shell);
    b.Add(shell, face);
    TopoDS_Compound all;
    b.MakeCompound(all);
    b.Add(all, shell);
    return all;
  });
  BODY* body = make_body(c, false);
  // The body already exists here, so it is marked lost before the error leaves the function.
  if (rep_of(body).faces.size() != 1 || !rep_of(body).faces[0]) {
    body->lose();
    raise_geometry_error(0);
  }
  return rep_of(body).faces[0];
}

void note_body_change(BODY* body) { record_change(body); }

// The result body must be operands[0]: its dropped entities and its change are taken from index 0.
void sync_bodies(BODY* result, const std::vector<BODY*>& operands, const TopoDS_Shape& new_shape,
                 const Handle(BRepTools_History) & history, bool whole_pieces, const adopted_vertices* adopted) {
  std::vector<body_change*> changes;
  std::vector<graph_state> olds;
  // The states of all operands are recorded and copied before the first build, because a build
  // rewrites the graph and may take entities from the other operands.
  for (BODY* b : operands) {
    changes.push_back(record_change(b));
    olds.push_back(rep_of(b));
  }
  history_claims claims(olds, history, whole_pieces, adopted);
  std::vector<std::vector<ENTITY*>> dropped(operands.size());
  body_builder::build(result, new_shape, claims, dropped[0]);
  // Emptying an operand reports its whole old graph as dropped. Entities the result took over now
  // have the result as owning body, so the test keeps them from being lost.
  for (size_t k = 1; k < operands.size(); ++k) {
    graph_claims none;
    std::vector<ENTITY*> all;
    body_builder::build(operands[k], TopoDS_Shape(), none, all);
    for (ENTITY* e : all)
      if (static_cast<TOPOLOGY*>(e)->owning_body() == operands[k]) dropped[k].push_back(e);
  }
  claims.notify(rep_of(result));
  // Entities go into the change of the operand they came from, so that its roll-back is the one
  // that revives them.
  for (size_t k = 0; k < operands.size(); ++k)
    for (ENTITY* e : dropped[k]) lose_graph_entity(e, changes[k]);
}

void replace_shape(BODY* body, const TopoDS_Shape& new_shape, bool hide_seams) {
  // Recorded before the seam flag is changed, so that a roll-back restores the old flag with the
  // old shape.
  body_change* change = record_change(body);
  rep_of(body).hide_fresh_seams = hide_seams;
  graph_claims none;
  std::vector<ENTITY*> dropped;
  body_builder::build(body, new_shape, none, dropped);
  for (ENTITY* e : dropped) lose_graph_entity(e, change);
}

void move_pieces(BODY* from, const TopoDS_Shape& from_shape, BODY* to, const TopoDS_Shape& to_shape) {
  // to's change first, so that a roll-back gives from its pieces back
  // before to drops what it took.
  body_change* to_change = record_change(to);
  body_change* from_change = record_change(from);
  // Both graphs are copied before either build, and both claims read the same copies. With no
  // history, a piece is recognised by finding its sub-shapes unchanged in the new shape.
  const std::vector<graph_state> olds{rep_of(to), rep_of(from)};
  std::vector<ENTITY*> to_dropped, from_dropped;
  history_claims to_claims(olds, nullptr, true, nullptr);
  body_builder::build(to, to_shape, to_claims, to_dropped);
  // What to took is no longer from's to bind; the claims of from's own
  // pieces are its old entities.
  history_claims from_claims(olds, nullptr, true, nullptr);
  body_builder::build(from, from_shape, from_claims, from_dropped);
  // Ownership can be judged only after both builds. A face that went from to into from is dropped
  // by the first build and bound by the second; its owning body is then from, so it is not lost.
  for (ENTITY* e : to_dropped)
    if (static_cast<TOPOLOGY*>(e)->owning_body() == to) lose_graph_entity(e, to_change);
  for (ENTITY* e : from_dropped)
    if (static_cast<TOPOLOGY*>(e)->owning_body() == from) lose_graph_entity(e, from_change);
}
