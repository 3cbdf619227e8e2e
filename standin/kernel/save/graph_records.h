// The save records of a body's graph written straight from the body's
// tables. Internal to the kernel stand-in (includes OCCT).
#pragma once

#include <vector>

#include "standin/kernel/model/body_rep.h"
#include "kernel/lists.h"
#include "standin/kernel/save/save_stream.h"

// In the list being saved, a body's graph entities follow one another in
// BODY::copy_scan's order (graph_state::for_each_entity): each one's index
// is the first index of the run plus its place in the tables, so its
// record and the pointers in it come from the tables instead of a search of
// the list per pointer. The records are those the entities' own
// save_common writes.
class graph_records {
 public:
  // False when the body's graph is not one run of the list (then its
  // entities write their own records).
  bool prepare(const BODY* body, int body_index, const ENTITY_LIST& list);
  bool covers(int i) const { return i >= first_ && i < end_; }
  int first() const { return first_; }
  int end() const { return end_; }
  // Writes the record of list entry i (covered).
  void write(int i, record_writer& w) const;

 private:
  // Indices of what the records point to; anything not of this body's
  // graph is searched for in the list.
  int index_of(const ENTITY* e) const;  // the body, a lump, loop or wire
  int index_of(const FACE* f) const;
  int index_of(const EDGE* e) const;
  int index_of(const VERTEX* v) const;
  const BODY* body_ = nullptr;
  const BODY_REP* rep_ = nullptr;
  const ENTITY_LIST* list_ = nullptr;
  int body_index_ = -1;
  int first_ = 0, end_ = 0;
  int lumps_ = 0, shells_ = 0, wires_ = 0, faces_ = 0, loops_ = 0, coedges_ = 0, edges_ = 0, vertices_ = 0;
  std::vector<int> edge_rank_, vertex_rank_;  // by slot: place among the EDGEs, VERTEXes; -1 for none
  std::vector<int> edge_slots_, vertex_slots_;  // the slots of the EDGEs, VERTEXes in order
  VOID_LIST structure_;                       // lumps, loops and wires, in their order
  std::vector<int> structure_index_;
};

// A loop's place among its face's loops (the loop record's ordinal).
int ordinal_in_face(const LOOP* l);
