// A relation between two edges, kept as an entity so that it takes part in
// the bulletin board (made and lost undoably).
#pragma once

#include "kernel/entity.h"

class EDGE;

class edge_entity_rel : public ENTITY {
 public:
  edge_entity_rel(EDGE* first, EDGE* second);
  int identity(int level = 0) const override;
  const char* type_name() const override { return "edge_entity_rel"; }
  int level() const override { return 1; }
  EDGE* first_edge() const { return first_; }
  EDGE* second_edge() const { return second_; }

 private:
  EDGE* first_;
  EDGE* second_;
};
