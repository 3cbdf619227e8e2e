// Identity and navigation of the topology and geometry entities, and the
// face, edge and vertex lists of a body.
#include "kernel/topology.h"

#include "standin/kernel/model/body_rep.h"
#include "standin/kernel/model/entity_store.h"
#include "kernel/lists.h"

// Answers what an entity is, what owns it and what a body contains. Each identity call passes the
// asked level and a chain of type numbers, from ENTITY_TYPE down to the class's own, to one shared
// helper. The navigation calls read stored links, and the body walk goes through lumps, shells,
// faces and loops to rings of coedges, adding what it meets to the caller's lists. Faces, edges
// and vertices also destroy the geometry entity they hold when they go.
int TRANSFORM::identity(int level) const { return identity_in_chain(level, {ENTITY_TYPE, TRANSFORM_TYPE}); }
int APOINT::identity(int level) const { return identity_in_chain(level, {ENTITY_TYPE, APOINT_TYPE}); }
int CURVE::identity(int level) const { return identity_in_chain(level, {ENTITY_TYPE, CURVE_TYPE}); }
int STRAIGHT::identity(int level) const { return identity_in_chain(level, {ENTITY_TYPE, CURVE_TYPE, STRAIGHT_TYPE}); }
int ELLIPSE::identity(int level) const { return identity_in_chain(level, {ENTITY_TYPE, CURVE_TYPE, ELLIPSE_TYPE}); }
int INTCURVE::identity(int level) const { return identity_in_chain(level, {ENTITY_TYPE, CURVE_TYPE, INTCURVE_TYPE}); }
int SURFACE::identity(int level) const { return identity_in_chain(level, {ENTITY_TYPE, SURFACE_TYPE}); }
int PLANE::identity(int level) const { return identity_in_chain(level, {ENTITY_TYPE, SURFACE_TYPE, PLANE_TYPE}); }
int CONE::identity(int level) const { return identity_in_chain(level, {ENTITY_TYPE, SURFACE_TYPE, CONE_TYPE}); }
int SPHERE::identity(int level) const { return identity_in_chain(level, {ENTITY_TYPE, SURFACE_TYPE, SPHERE_TYPE}); }
int TORUS::identity(int level) const { return identity_in_chain(level, {ENTITY_TYPE, SURFACE_TYPE, TORUS_TYPE}); }
int SPLINE::identity(int level) const { return identity_in_chain(level, {ENTITY_TYPE, SURFACE_TYPE, SPLINE_TYPE}); }
int LUMP::identity(int level) const { return identity_in_chain(level, {ENTITY_TYPE, LUMP_TYPE}); }
int SHELL::identity(int level) const { return identity_in_chain(level, {ENTITY_TYPE, SHELL_TYPE}); }
int FACE::identity(int level) const { return identity_in_chain(level, {ENTITY_TYPE, FACE_TYPE}); }
int LOOP::identity(int level) const { return identity_in_chain(level, {ENTITY_TYPE, LOOP_TYPE}); }
int COEDGE::identity(int level) const { return identity_in_chain(level, {ENTITY_TYPE, COEDGE_TYPE}); }
int EDGE::identity(int level) const { return identity_in_chain(level, {ENTITY_TYPE, EDGE_TYPE}); }
int VERTEX::identity(int level) const { return identity_in_chain(level, {ENTITY_TYPE, VERTEX_TYPE}); }
int WIRE::identity(int level) const { return identity_in_chain(level, {ENTITY_TYPE, WIRE_TYPE}); }

ENTITY* LUMP::owner() const { return body_; }
ENTITY* SHELL::owner() const { return lump_; }
ENTITY* FACE::owner() const { return shell_; }
ENTITY* LOOP::owner() const { return face_; }

// One owner pointer serves both loop and wire coedges, so the type is tested before the cast; a
// coedge of a wire answers null here.
LOOP* COEDGE::loop() const { return is_LOOP(owner_) ? static_cast<LOOP*>(owner_) : nullptr; }
WIRE* COEDGE::wire() const { return is_WIRE(owner_) ? static_cast<WIRE*>(owner_) : nullptr; }
// A coedge that is not FORWARD runs against its edge: over an edge from A to B, its start is B and
// its end is A. Without an edge both are null.
VERTEX* COEDGE::start() const { return !edge_ ? nullptr : sense_ == FORWARD ? edge_->start() : edge_->end(); }
VERTEX* COEDGE::end() const { return !edge_ ? nullptr : sense_ == FORWARD ? edge_->end() : edge_->start(); }
SHELL* WIRE::shell() const { return is_SHELL(owner_) ? static_cast<SHELL*>(owner_) : nullptr; }

FACE::~FACE() {
  if (geometry_) entity_store::destroy(geometry_);
  forget_face_geometry_source(this);
}
EDGE::~EDGE() {
  if (geometry_) entity_store::destroy(geometry_);
}
VERTEX::~VERTEX() {
  if (point_) entity_store::destroy(point_);
}

void FACE::set_sides(int sides, int cont) {
  sides_ = sides;
  cont_ = cont;
}

// Changes the containment alone and keeps the sides; the flag has no effect here.
void FACE::set_cont(int cont, bool) { cont_ = cont; }

namespace {
void add_coedge_ring(COEDGE* first, ENTITY_LIST& edges, ENTITY_LIST& vertices) {
  // The first coedge must not be null, as the body of the loop runs before any test. The walk ends
  // on returning to the first coedge or at a null next, so closed rings and open chains both
  // finish.
  COEDGE* c = first;
  do {
    if (EDGE* e = c->edge()) {
      edges.add(e);
      if (e->start()) vertices.add(e->start());
      if (e->end()) vertices.add(e->end());
    }
    c = c->next();
  } while (c && c != first);
}
}  // namespace

void face_edge_vert(const FACE* face, ENTITY_LIST& edges, ENTITY_LIST& vertices) {
  if (!face) return;
  // A loop without a start coedge is skipped, since the ring walk would dereference null.
  for (LOOP* l = face->loop(); l; l = l->next())
    if (l->start()) add_coedge_ring(l->start(), edges, vertices);
}

// Appends to the three lists without clearing them. An edge between two faces is offered once
// through each face's coedge.
void body_face_edge_vert(const BODY* body, ENTITY_LIST& faces, ENTITY_LIST& edges, ENTITY_LIST& vertices) {
  if (!body) return;
  for (LUMP* l = body->lump(); l; l = l->next())
    for (SHELL* s = l->shell(); s; s = s->next()) {
      for (FACE* f = s->first_face(); f; f = f->next_face()) {
        faces.add(f);
        face_edge_vert(f, edges, vertices);
      }
      for (WIRE* w = s->wire(); w; w = w->next())
        if (w->coedge()) add_coedge_ring(w->coedge(), edges, vertices);
    }
  // Wires held directly by the body are not reached through its lumps, so a body without lumps
  // yields its edges and vertices here.
  for (WIRE* w = body->wire(); w; w = w->next())
    if (w->coedge()) add_coedge_ring(w->coedge(), edges, vertices);
}
