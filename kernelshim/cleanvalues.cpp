// Straight edges with runaway parameters are cut back to the kernel's box.
#include "kernelshim/cleanvalues.h"

#include <cmath>
#include <utility>

#include "kernel/api.h"
#include "kernel/intersections.h"
#include "kernel/surfaces.h"
#include "kernelshim/acisobjects.h"

namespace {
constexpr double kRunaway = 1e9;

bool runaway(const EDGE* e) { return std::fabs(e->start_param()) > kRunaway || std::fabs(e->end_param()) > kRunaway; }

// The surface of the face the coedge's loop lies on; null when there is none.
const surface* face_surface(const COEDGE* c) {
  LOOP* loop = c ? c->loop() : nullptr;
  FACE* face = loop ? loop->face() : nullptr;
  SURFACE* s = face ? face->geometry() : nullptr;
  return s ? &s->equation() : nullptr;
}

void repair(EDGE* edge) {
  if (!runaway(edge) || !edge->geometry() || !is_STRAIGHT(edge->geometry())) return;
  const COEDGE* coedge = edge->coedge();
  const surface* first = face_surface(coedge);
  const surface* second = coedge ? face_surface(coedge->partner()) : nullptr;
  VERTEX* start = edge->start();
  VERTEX* end = edge->end();
  if (!first || !second || !start || !end || !start->geometry() || !end->geometry()) return;

  const double c = get_resabs() / get_resnor();
  surf_surf_int* ints = d3_sf_sf_int(*first, *second, box(position(-c, -c, -c), position(c, c, c)), get_resfit());
  if (!ints) return;
  const position from = ints->cur->eval_position(ints->start_param);
  const position to = ints->cur->eval_position(ints->end_param);
  acisDeleteSurfSurfInt(ints);

  // The intersection's parameters are its own: its ends are taken along the
  // edge's line, the lower one for the start, so that the edge keeps its way.
  const auto* st = static_cast<const STRAIGHT*>(edge->geometry());
  const straight line(st->root_point(), st->direction());
  double t0 = line.param(from), t1 = line.param(to);
  if (t0 > t1) std::swap(t0, t1);
  start->geometry()->set_coords(line.eval_position(t0));
  end->geometry()->set_coords(line.eval_position(t1));
  edge->set_param_range();
}
}  // namespace

int cleanBadValues(ENTITY* entity) {
  if (!entity || !is_BODY(entity)) return 1;
  ENTITY_LIST edges;
  if (!api_get_edges(entity, edges).ok()) return 1;
  kernel_frame(bb_normal, [&] {
    edges.init();
    while (ENTITY* e = edges.next()) repair(static_cast<EDGE*>(e));
  });
  return 1;
}
