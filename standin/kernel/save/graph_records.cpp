// The save records of a body's graph from its tables (see graph_records.h).
#include "standin/kernel/save/graph_records.h"

#include "standin/kernel/model/testing.h"

namespace {
// Works out where each entity of one body's graph stands in the list being saved, and writes its
// record from that arithmetic. prepare finds where the run starts, the size of each table and the
// ranks of edges and vertices; index_of then turns a pointer into an index, and write turns an
// index back into an entity. They must agree on one order: lumps, shells, wires, faces, loops,
// coedges, edges, vertices. Nothing else here may be relied on unless prepare returned true.
bool g_literal = false;  // every entity writes its own record (tests)

}  // namespace

// The setting lasts until the next call; while it is on, prepare turns every body down.
void standin::kernel::test::save_records_literally(bool on) { g_literal = on; }

// Counts the loops ahead of l, so the third loop gives 2. A loop without a face gives 0.
int ordinal_in_face(const LOOP* l) {
  int i = 0;
  for (LOOP* k = l->face() ? l->face()->loop() : nullptr; k && k != l; k = k->next()) ++i;
  return i;
}

bool graph_records::prepare(const BODY* body, int body_index, const ENTITY_LIST& list) {
  if (g_literal) return false;
  body_ = body;
  rep_ = body->rep();
  list_ = &list;
  body_index_ = body_index;
  const BODY_REP& r = *rep_;
  ENTITY* first = nullptr;
  ENTITY* last = nullptr;
  int count = 0;
  r.for_each_entity([&](ENTITY* e) {
    if (!first) first = e;
    last = e;
    ++count;
  });
  if (!first) return false;
  first_ = list.lookup(first);
  end_ = first_ + count;
  // With the first entity at 10 and a count of 5, the last must be at 14. Only the two ends are
  // looked up. On false, first_ and end_ may already be set, so covers says nothing then.
  if (first_ < 0 || list.lookup(last) != end_ - 1) return false;
  lumps_ = static_cast<int>(r.lumps.size());
  shells_ = static_cast<int>(r.shells.size());
  wires_ = static_cast<int>(r.wires.size());
  faces_ = 0;
  for (FACE* f : r.faces) faces_ += f != nullptr;
  // A face's index is built from its slot with no rank table, which holds only while no slot is
  // null.
  if (faces_ != static_cast<int>(r.faces.size())) return false;  // faces are never hidden
  loops_ = static_cast<int>(r.loops.size());
  coedges_ = static_cast<int>(r.coedges.size());
  // Null slots take no place in the list. A table of A, null, B gives ranks 0, -1, 1 and slots 0,
  // 2, and returns 2.
  auto ranks = [](const auto& table, std::vector<int>& rank, std::vector<int>& slots) {
    rank.assign(table.size(), -1);
    slots.clear();
    for (size_t i = 0; i < table.size(); ++i)
      if (table[i]) rank[i] = static_cast<int>(slots.size()), slots.push_back(static_cast<int>(i));
    return static_cast<int>(slots.size());
  };
  edges_ = ranks(r.edges, edge_rank_, edge_slots_);
  vertices_ = ranks(r.vertices, vertex_rank_, vertex_slots_);
  // structure_ and structure_index_ grow in step, so a position in one serves the other. Shells
  // and faces only move base on: no record here points to a shell, and faces have their own
  // index_of.
  int base = first_;
  for (LUMP* l : r.lumps) structure_.add(l), structure_index_.push_back(base++);
  base += shells_;
  for (WIRE* w : r.wires) structure_.add(w), structure_index_.push_back(base++);
  base += faces_;
  for (LOOP* l : r.loops) structure_.add(l), structure_index_.push_back(base++);
  return true;
}

int graph_records::index_of(const ENTITY* e) const {
  if (!e) return -1;
  if (e == body_) return body_index_;
  int k = structure_.lookup(e);
  return k >= 0 ? structure_index_[k] : list_->lookup(e);
}

int graph_records::index_of(const FACE* f) const {
  int slot = f ? body_builder::slot_of(f) : -1;
  // Another body's face can have the same slot number, so the owner and the table entry are both
  // checked before the slot is used.
  if (f && f->owning_body() == body_ && slot >= 0 && slot < faces_ && rep_->faces[slot] == f)
    return first_ + lumps_ + shells_ + wires_ + slot;
  return f ? list_->lookup(f) : -1;
}

int graph_records::index_of(const EDGE* e) const {
  int slot = e ? body_builder::slot_of(e) : -1;
  // Edges go by rank, not slot, because null slots before this one have no index.
  if (e && e->owning_body() == body_ && slot >= 0 && slot < static_cast<int>(rep_->edges.size()) &&
      rep_->edges[slot] == e)
    return first_ + lumps_ + shells_ + wires_ + faces_ + loops_ + coedges_ + edge_rank_[slot];
  return e ? list_->lookup(e) : -1;
}

int graph_records::index_of(const VERTEX* v) const {
  int slot = v ? body_builder::slot_of(v) : -1;
  if (v && v->owning_body() == body_ && slot >= 0 && slot < static_cast<int>(rep_->vertices.size()) &&
      rep_->vertices[slot] == v)
    return first_ + lumps_ + shells_ + wires_ + faces_ + loops_ + coedges_ + edges_ + vertex_rank_[slot];
  return v ? list_->lookup(v) : -1;
}

void graph_records::write(int i, record_writer& w) const {
  const BODY_REP& g = *rep_;
  // Each failed test below takes its section off k, so the branches must keep the run's order.
  // With first_ 10, one lump, one shell, no wires and six faces, entry 13 starts as 3 and reaches
  // the faces as 1.
  int k = i - first_;
  static const std::string lump = "lump", shell = "shell", wire = "wire", face = "face", loop = "loop",
                           coedge = "coedge", edge = "edge", vertex = "vertex";
  auto body = [&] { w.pointer(body_index_); };
  if (k < lumps_) {
    w.begin(lump);
    w.pointer(index_of(static_cast<const ENTITY*>(g.lumps[k]->body())));
  } else if ((k -= lumps_) < shells_) {
    w.begin(shell);
    w.pointer(index_of(static_cast<const ENTITY*>(g.shells[k]->lump())));
  } else if ((k -= shells_) < wires_) {
    w.begin(wire);
    w.pointer(index_of(static_cast<const ENTITY*>(g.wires[k]->owning_body())));
  } else if ((k -= wires_) < faces_) {
    const FACE* f = g.faces[k];
    w.begin(face);
    body();
    w.integer(body_builder::slot_of(f));
    w.integer(f->sides());
    w.integer(f->cont());
  } else if ((k -= faces_) < loops_) {
    const LOOP* l = g.loops[k];
    w.begin(loop);
    w.pointer(index_of(l->face()));
    w.integer(ordinal_in_face(l));
  } else if ((k -= loops_) < coedges_) {
    const COEDGE* c = g.coedges[k];
    w.begin(coedge);
    w.pointer(index_of(static_cast<const ENTITY*>(c->owner())));
    w.pointer(index_of(c->edge()));
    w.integer(c->sense());
  } else if ((k -= coedges_) < edges_) {
    // k is a rank here; edge_slots_ leads back to the table, and the record stores the slot.
    const EDGE* e = g.edges[edge_slots_[k]];
    w.begin(edge);
    body();
    w.integer(body_builder::slot_of(e));
    w.pointer(index_of(e->start()));
    w.pointer(index_of(e->end()));
    w.real(e->param_range().start_pt());
    w.real(e->param_range().end_pt());
  } else {
    // The edges test failed without subtracting edges_, so it is done here. An i outside the run
    // would index past the table.
    const VERTEX* v = g.vertices[vertex_slots_[k - edges_]];
    w.begin(vertex);
    body();
    w.integer(body_builder::slot_of(v));
    // A vertex without geometry still writes three reals, which keeps the record's length fixed.
    position p = v->geometry() ? v->geometry()->coords() : position();
    for (int c = 0; c < 3; ++c) w.real(p.coordinate(c));
  }
  w.end_record();
}
