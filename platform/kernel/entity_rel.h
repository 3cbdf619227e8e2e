// A relation between two edges, kept as an entity so that it takes part in
// the bulletin board (made and lost undoably).
#pragma once

#include "kernel/entity.h"
#include "kernel/geometry.h"

class EDGE;

class edge_entity_rel : public ENTITY {
 public:
  edge_entity_rel(EDGE* first, EDGE* second);
  // How the edge (moved by edge_t) relates to a body, face, edge or point
  // (moved by entity_t), in model coordinates (edge_relation.cpp): relation()
  // 0 the edge meets the entity, 1 it misses it, 2 it lies in it (in a
  // solid or on a face, edge or point). A previous relation is not used by
  // this kernel; error() is true for an entity of another kind.
  edge_entity_rel(EDGE* edge, ENTITY* entity, edge_entity_rel* previous, const transf* edge_t,
                  const transf* entity_t);
  int identity(int level = 0) const override;
  const char* type_name() const override { return "edge_entity_rel"; }
  int level() const override { return 1; }
  EDGE* first_edge() const { return first_; }
  EDGE* second_edge() const { return second_; }
  int relation() const { return relation_; }
  bool error() const { return error_; }

 private:
  EDGE* first_;
  EDGE* second_;
  int relation_ = 1;
  bool error_ = false;
};
