// Solitary vertices.
#include "solidbridge/grips.h"

#include "kernel/topology.h"

namespace {
bool alone(const COEDGE* c) { return c->next() == c && c->previous() == c; }
}  // namespace

bool isSolitaryVertex(VERTEX* vertex) {
  EDGE* edge = vertex ? vertex->edge() : nullptr;
  COEDGE* c = edge ? edge->coedge() : nullptr;
  if (!c || !alone(c)) return false;
  if (COEDGE* p = c->partner(); p && (!alone(p) || p->partner() != c || p->edge() != edge)) return false;
  CURVE* curve = edge->geometry();
  return curve && curve->periodic() && edge->start() == edge->end();
}
