// Copies that remember their originals: the copy's graph is made in the
// order of the original's, so the entities pair by position.
#include <unordered_map>

#include "standin/kernel/model/body_rep.h"
#include "kernel/api.h"

// Makes copies through api_copy_entity or api_deep_copy_entity and records which entity of the
// copy stands for which of the original. Once a call succeeds and yields a copy, record walks both
// graphs side by side and fills two maps, one for each direction of lookup. The maps hold bare
// pointers and own no entity, so an answer is of use only while the paired entities live.
struct QVR_COPY::pairs {
  std::unordered_map<const ENTITY*, ENTITY*> copies, originals;
  void add(const ENTITY* original, ENTITY* copy) {
    if (!original || !copy) return;
    // A later copy of the same original replaces the entry here, while both copies stay in
    // originals: after copies c1 and c2 of e, get_copy(e) gives c2 and get_original(c1) still
    // gives e.
    copies[original] = copy;
    originals[copy] = const_cast<ENTITY*>(original);
  }
  template <class T>
  void add_all(const std::vector<T*>& from, const std::vector<T*>& to) {
    // Pairing stops at the shorter list: with 4 originals and 3 copies the fourth original stays
    // unpaired.
    for (size_t i = 0; i < from.size() && i < to.size(); ++i) add(from[i], to[i]);
  }
  void add_lists(const ENTITY_LIST& from, const ENTITY_LIST& to) {
    for (int i = 0; i < from.count() && i < to.count(); ++i) add(from[i], to[i]);
  }
  // The entity, its copy and what lies in them.
  void record(const ENTITY* original, ENTITY* copy) {
    add(original, copy);
    if (is_BODY(original)) {
      const BODY_REP& a = rep_of(static_cast<const BODY*>(original));
      const BODY_REP& b = rep_of(static_cast<BODY*>(copy));
      add_all(a.lumps, b.lumps);
      add_all(a.shells, b.shells);
      add_all(a.wires, b.wires);
      add_all(a.faces, b.faces);
      add_all(a.loops, b.loops);
      add_all(a.coedges, b.coedges);
      add_all(a.edges, b.edges);
      add_all(a.vertices, b.vertices);
    } else if (is_FACE(original)) {
      ENTITY_LIST ea, va, eb, vb;
      face_edge_vert(static_cast<const FACE*>(original), ea, va);
      face_edge_vert(static_cast<FACE*>(copy), eb, vb);
      add_lists(ea, eb);
      add_lists(va, vb);
    } else if (is_EDGE(original)) {
      auto* a = static_cast<const EDGE*>(original);
      auto* b = static_cast<EDGE*>(copy);
      add(a->start(), b->start());
      add(a->end(), b->end());
    }
  }
};

QVR_COPY::QVR_COPY() : pairs_(new pairs) {}
// Forgets the pairs; the copies themselves belong to the caller.
QVR_COPY::~QVR_COPY() { delete pairs_; }

outcome QVR_COPY::make_copy(const ENTITY* entity, ENTITY*& copy, bool) {
  copy = nullptr;
  outcome r = api_copy_entity(const_cast<ENTITY*>(entity), copy);
  if (r.ok() && copy) pairs_->record(entity, copy);
  return r;
}

outcome QVR_COPY::deep_copy(const ENTITY* entity, ENTITY*& copy, bool dpcpy_skip, bool) {
  copy = nullptr;
  outcome r = api_deep_copy_entity(const_cast<ENTITY*>(entity), copy, dpcpy_skip);
  if (r.ok() && copy) pairs_->record(entity, copy);
  return r;
}

ENTITY* QVR_COPY::get_copy(const ENTITY* original) const {
  // Uses find, since operator[] would insert an empty entry for an unknown entity.
  auto it = pairs_->copies.find(original);
  return it == pairs_->copies.end() ? nullptr : it->second;
}

ENTITY* QVR_COPY::get_original(const ENTITY* copy) const {
  auto it = pairs_->originals.find(copy);
  return it == pairs_->originals.end() ? nullptr : it->second;
}
