// The kernel-side walkers.
#include "topowalk/kernelside/acis_traversers.h"

#include "kernel/frame.h"
#include "kernel/lists.h"
#include "kernel/topology.h"
#include "kernel/vertex_queries.h"
#include "topowalk/kernelside/acis_queries.h"

namespace topowalk {

namespace {

// Walks kernel topology in circles: next() wraps from the last element to the first, and a walk
// has come round when it is back at startMark, which the first next() sets. Primary walkers follow
// sibling links, list walkers step through a list they own, wrapper walkers map a ring of coedges
// to edges, vertices or loops, and composite walkers nest other walkers like the digits of a
// counter. setRoot() must come before a walk, reset() rewinds it, and seek() starts over and
// searches for an element.
template <class T>
T* as(ENTITY* e, unsigned kind) {
  // A null entity has kind kKindNone, so it yields null like an entity of the wrong kind. Walkers
  // rely on this: a root of the wrong kind simply gives an empty walk.
  return acisEntityKind(e) == kind ? static_cast<T*>(e) : nullptr;
}

bool faceHasLoop(ENTITY* face) {
  FACE* f = as<FACE>(face, kKindFace);
  return f != nullptr && f->loop() != nullptr;
}

}  // namespace

// --- Primary walkers ------------------------------------------------------

void AcisPrimaryTraverser::restart() {
  startMark = nullptr;
  current_ = root_ != nullptr ? firstChild() : nullptr;
}

void AcisPrimaryTraverser::setRoot(ENTITY* e) {
  root_ = e;
  restart();
}

// With siblings A, B, C and a start at A, the calls return B, C and then A again, which equals
// startMark. Once the walk is done, further calls keep returning the mark and do not move.
ENTITY* AcisPrimaryTraverser::next() {
  if (done()) return startMark;
  if (startMark == nullptr) startMark = current_;
  current_ = nextSibling();
  // Chains that end in null are closed into a ring here; links that are already circular never get
  // this far.
  if (current_ == nullptr) current_ = firstChild();
  return current_;
}

int AcisPrimaryTraverser::seek(ENTITY* e) {
  restart();
  if (current_ == nullptr) return 0;
  ENTITY* first = current_;
  for (;;) {
    if (current_ == e) return 1;
    current_ = nextSibling();
    // Two ways to end without a match: null closes a plain chain, and meeting the first element
    // again closes a ring such as a loop's coedges, which would otherwise run forever.
    if (current_ == nullptr || current_ == first) return 0;
  }
}

// A walk that has not moved has no mark, and its position is kept. Clearing the mark lets the same
// elements be walked again.
void AcisPrimaryTraverser::reset() {
  if (startMark != nullptr) current_ = startMark;
  clearMark();
}

ENTITY* AcisBrepComplexTraverser::firstChild() const {
  BODY* b = as<BODY>(root_, kKindBody);
  return b != nullptr ? b->lump() : nullptr;
}
ENTITY* AcisBrepComplexTraverser::nextSibling() const {
  LUMP* l = static_cast<LUMP*>(current_);
  return l != nullptr ? l->next(0) : nullptr;
}

ENTITY* AcisComplexShellTraverser::firstChild() const {
  LUMP* l = as<LUMP>(root_, kKindLump);
  return l != nullptr ? l->shell() : nullptr;
}
ENTITY* AcisComplexShellTraverser::nextSibling() const {
  SHELL* s = static_cast<SHELL*>(current_);
  return s != nullptr ? s->next(0) : nullptr;
}

ENTITY* AcisShellFaceTraverser::firstChild() const {
  SHELL* s = as<SHELL>(root_, kKindShell);
  return s != nullptr ? s->first_face() : nullptr;
}
ENTITY* AcisShellFaceTraverser::nextSibling() const {
  FACE* f = static_cast<FACE*>(current_);
  return f != nullptr ? f->next_face() : nullptr;
}

ENTITY* AcisFaceLoopTraverser::firstChild() const {
  FACE* f = as<FACE>(root_, kKindFace);
  return f != nullptr ? f->loop() : nullptr;
}
ENTITY* AcisFaceLoopTraverser::nextSibling() const {
  LOOP* l = static_cast<LOOP*>(current_);
  return l != nullptr ? l->next(0) : nullptr;
}

ENTITY* AcisLoopRadialedgeTraverser::firstChild() const {
  LOOP* l = as<LOOP>(root_, kKindLoop);
  return l != nullptr ? l->start() : nullptr;
}
ENTITY* AcisLoopRadialedgeTraverser::nextSibling() const {
  COEDGE* c = static_cast<COEDGE*>(current_);
  return c != nullptr ? c->next() : nullptr;
}

ENTITY* AcisEdgeRadialedgeTraverser::firstChild() const {
  EDGE* e = as<EDGE>(root_, kKindEdge);
  return e != nullptr ? e->coedge() : nullptr;
}
// Partners form a ring around the edge; an edge with a single coedge may have a null partner, and
// next() then wraps back to that coedge.
ENTITY* AcisEdgeRadialedgeTraverser::nextSibling() const {
  COEDGE* c = static_cast<COEDGE*>(current_);
  return c != nullptr ? c->partner() : nullptr;
}

ENTITY* AcisEdgeVertexTraverser::firstChild() const {
  EDGE* e = as<EDGE>(root_, kKindEdge);
  return e != nullptr ? e->start() : nullptr;
}
ENTITY* AcisEdgeVertexTraverser::nextSibling() const {
  EDGE* e = as<EDGE>(root_, kKindEdge);
  if (e == nullptr) return nullptr;
  // Alternates between the two ends. On a closed edge, where start and end are one vertex, the
  // first step already lands on the mark.
  return current_ == e->start() ? e->end() : e->start();
}

// --- List walkers -----------------------------------------------------------

AcisListTraverser::AcisListTraverser(const AcisListTraverser& other)
    : AcisTraverser(other), root_(other.root_), index_(other.index_), startIndex_(other.startIndex_) {
  // Each walker owns its list and deletes it in the destructor, so a copy needs a list of its own.
  if (other.list_ != nullptr) list_ = new ENTITY_LIST(*other.list_);
}

AcisListTraverser& AcisListTraverser::operator=(const AcisListTraverser& other) {
  if (this == &other) return *this;
  // The copy is made before the old list is deleted, so a failed allocation leaves this walker as
  // it was.
  ENTITY_LIST* copy = other.list_ != nullptr ? new ENTITY_LIST(*other.list_) : nullptr;
  delete list_;
  list_ = copy;
  AcisTraverser::operator=(other);
  root_ = other.root_;
  index_ = other.index_;
  startIndex_ = other.startIndex_;
  return *this;
}

AcisListTraverser::~AcisListTraverser() { delete list_; }

int AcisListTraverser::isNull() const { return root_ == nullptr || list_ == nullptr || list_->count() == 0; }

void AcisListTraverser::setRoot(ENTITY* e) {
  root_ = e;
  restart();
}

ENTITY* AcisListTraverser::current() const { return list_ != nullptr ? (*list_)[index_] : nullptr; }

ENTITY* AcisListTraverser::next() {
  if (done()) return startMark;
  if (startMark == nullptr) {
    // The index is kept beside the entity mark because reset() restores a list position, not an
    // entity.
    startIndex_ = index_;
    startMark = current();
  }
  if (++index_ >= list_->count()) index_ = 0;
  return current();
}

int AcisListTraverser::seek(ENTITY* e) {
  restart();
  if (list_ == nullptr) return 0;
  for (int i = 0; i < list_->count(); ++i) {
    if ((*list_)[i] == e) {
      index_ = i;
      return 1;
    }
  }
  return 0;
}

void AcisListTraverser::reset() {
  if (startMark != nullptr) index_ = startIndex_;
  startIndex_ = 0;
  clearMark();
}

void AcisListTraverser::renewList() {
  delete list_;
  // Nulled before the allocation: if that fails, the destructor must not find the deleted list
  // again.
  list_ = nullptr;
  list_ = new ENTITY_LIST();
}

void AcisVertexEdgeTraverser::restart() {
  clearMark();
  // The edges are gathered anew at each restart, so the walk runs over a snapshot and not over
  // live links.
  kernel_frame(bb_normal, [&] {
    renewList();
    sg_q_edges_around_vertex(as<VERTEX>(root_, kKindVertex), list_);
  });
  index_ = startIndex_ = 0;
}

void AcisVertexLoopTraverser::restart() {
  clearMark();
  kernel_frame(bb_normal, [&] { renewList(); });
  // The list is made in a frame of its own; if that failed there is nothing to fill and the walker
  // stays null. The coedges are only a stepping stone, and their loops are what the walk returns.
  if (list_ != nullptr) {
    kernel_frame(bb_normal, [&] {
      ENTITY_LIST coedges;
      sg_q_coedges_around_vertex(as<VERTEX>(root_, kKindVertex), &coedges);
      coedges.init();
      for (ENTITY* c = coedges.next(); c != nullptr; c = coedges.next()) list_->add(static_cast<COEDGE*>(c)->loop());
    });
  }
  index_ = startIndex_ = 0;
  startMark = nullptr;
}

// --- Composite walkers ------------------------------------------------------

int AcisCompositeTraverser::isNull() const {
  const int levels = depth();
  for (int i = 0; i < levels; ++i)
    if (level(i).isNull()) return 1;
  return 0;
}

// Goes from the outside in, because each level's root is the current element of the level before
// it, which must already be in place.
void AcisCompositeTraverser::rootInner(int outer) {
  for (int j = outer + 1; j < depth(); ++j) level(j).setRoot(level(j - 1).current());
}

void AcisCompositeTraverser::clearMark() {
  startMark = nullptr;
  for (int i = 0; i < depth(); ++i) level(i).clearMark();
}

void AcisCompositeTraverser::setRoot(ENTITY* e) {
  level(0).setRoot(e);
  // The outer level must rest on a usable element before the inner levels take their roots from
  // it.
  settleOuter();
  rootInner(0);
  startMark = nullptr;
}

void AcisCompositeTraverser::restart() {
  clearMark();
  level(0).restart();
  settleOuter();
  rootInner(0);
}

void AcisCompositeTraverser::reset() {
  // The outer level rewinds by its own mark, so this comes before clearMark(). The inner levels
  // are rooted afresh and begin at their first element.
  level(0).reset();
  settleOuter();
  rootInner(0);
  clearMark();
}

// Works like a counter: the innermost level steps first, and a level that has come round passes
// the step outwards. With shells S1 holding faces a and b and S2 holding c, the steps give a, b,
// c, and then false as the shells come round too.
bool AcisCompositeTraverser::advance() {
  int i = depth() - 1;
  for (;;) {
    level(i).next();
    if (!level(i).done()) break;
    if (i == 0) return false;
    --i;
  }
  if (i == 0) {
    settleOuter();
    // Settling may itself use up the outer level when no usable element is left.
    if (level(0).done()) return false;
  }
  // Only the levels inside the one that moved get new roots; those outside it are unchanged.
  rootInner(i);
  return true;
}

ENTITY* AcisCompositeTraverser::next() {
  if (done()) return startMark;
  if (startMark == nullptr) startMark = current();
  // After a false the inner levels still hang from their old roots, so the mark is returned and
  // not current().
  if (!advance()) return startMark;
  return current();
}

int AcisCompositeTraverser::seek(ENTITY* e) {
  restart();
  int found = 0;
  while (!done()) {
    if (current() == e) {
      found = 1;
      break;
    }
    // Uses advance() and not next(), so the filters of a derived next() do not hide elements from
    // the search.
    if (!advance()) break;
  }
  // With all marks gone, a walk begun from the found element goes the full way round.
  clearMark();
  return found;
}

AcisTraverser& AcisBrepShellTraverser::level(int i) {
  if (i == 0) return lumps_;
  return shells_;
}

AcisTraverser& AcisBrepFaceTraverser::level(int i) {
  if (i == 0) return shells_;
  return faces_;
}

// --- Wrapper walkers ----------------------------------------------------------

void AcisCoedgeWrapperTraverser::restart() {
  clearMark();
  coedges().restart();
}

void AcisCoedgeWrapperTraverser::setRoot(ENTITY* e) {
  coedges().setRoot(e);
  restart();
}

void AcisCoedgeWrapperTraverser::clearMark() {
  startMark = nullptr;
  coedges().clearMark();
}

void AcisCoedgeWrapperTraverser::reset() {
  // The ring needs its mark to rewind, so it is reset before clearMark() wipes that mark.
  coedges().reset();
  clearMark();
}

int AcisCoedgeWrapperTraverser::seek(ENTITY* e) {
  restart();
  if (coedges().done()) return 0;
  int found = 0;
  for (;;) {
    // Compares the mapped element, not the coedge, so the ring stops at the first coedge that maps
    // to e.
    if (current() == e) {
      found = 1;
      break;
    }
    coedges().next();
    if (coedges().done()) break;
  }
  clearMark();
  return found;
}

namespace {
COEDGE* coedgeOf(const AcisPrimaryTraverser& ring) { return static_cast<COEDGE*>(ring.current()); }
}  // namespace

ENTITY* AcisLoopEdgeTraverser::current() const {
  COEDGE* c = coedgeOf(ring_);
  return c != nullptr ? c->edge() : nullptr;
}

// Neighbouring coedges on the same edge count as one step: for coedges on edges a, a, b, a walk
// from the first a goes straight to b. A ring with a single edge comes round and returns the mark.
ENTITY* AcisLoopEdgeTraverser::next() {
  if (ring_.done()) return startMark;
  for (;;) {
    if (startMark == nullptr) startMark = current();
    ENTITY* before = current();
    ring_.next();
    if (current() != before) return current();
    if (ring_.done()) return startMark;
  }
}

ENTITY* AcisLoopVertexTraverser::current() const {
  COEDGE* c = coedgeOf(ring_);
  return c != nullptr ? c->start() : nullptr;
}

ENTITY* AcisLoopVertexTraverser::next() {
  if (ring_.done()) return startMark;
  for (;;) {
    if (startMark == nullptr) startMark = current();
    COEDGE* before = coedgeOf(ring_);
    ring_.next();
    COEDGE* after = coedgeOf(ring_);
    // The edges decide whether a step counts, not the vertices: for coedges on a, a, b the walk
    // goes from the first a to the start vertex of b.
    if ((before ? before->edge() : nullptr) != (after ? after->edge() : nullptr)) return current();
    if (ring_.done()) return startMark;
  }
}

ENTITY* AcisEdgeLoopTraverser::current() const {
  COEDGE* c = coedgeOf(ring_);
  return c != nullptr ? c->loop() : nullptr;
}

// Takes one step per coedge without merging, so a loop that uses the edge twice comes up for both
// coedges.
ENTITY* AcisEdgeLoopTraverser::next() {
  if (ring_.done()) return startMark;
  if (startMark == nullptr) startMark = current();
  ring_.next();
  return current();
}

// --- Edge and vertex composites ---------------------------------------------

namespace {

// The face an edge's own coedge lies on; null for wire edges.
ENTITY* ownFace(ENTITY* edge) {
  EDGE* e = as<EDGE>(edge, kKindEdge);
  if (e == nullptr || e->coedge() == nullptr) return nullptr;
  LOOP* l = e->coedge()->loop();
  return l != nullptr ? l->face() : nullptr;
}

// A face can be without loops, as a full sphere is. Resting on one would leave the inner levels
// empty and the composite null, so such faces are stepped over until one has a loop or the faces
// run out.
void passLooplessFaces(AcisTraverser& faces) {
  while (!faces.done() && !faceHasLoop(faces.current())) {
    faces.next();
  }
}

}  // namespace

AcisTraverser& AcisBrepEdgeTraverser::level(int i) {
  switch (i) {
    case 0: return faces_;
    case 1: return loops_;
    default: return edges_;
  }
}

void AcisBrepEdgeTraverser::settleOuter() { passLooplessFaces(faces_); }

// An edge between faces A and B is met on both. If its own coedge lies on A, it belongs while the
// outer level is at A and is passed over at B. Wire edges have no own face and never belong.
bool AcisBrepEdgeTraverser::currentBelongs() const {
  ENTITY* e = edges_.current();
  return e != nullptr && ownFace(e) != nullptr && ownFace(e) == faces_.current();
}

// The first edge reached may belong to another face, so the walk moves on until the edge's own
// face is the current one. In an empty walk both sides are null and the loop does not run.
void AcisBrepEdgeTraverser::restart() {
  AcisCompositeTraverser::restart();
  while (ownFace(edges_.current()) != faces_.current() && !done()) next();
}

ENTITY* AcisBrepEdgeTraverser::next() {
  if (done()) return startMark;
  do {
    if (startMark == nullptr) startMark = current();
    if (!advance()) return startMark;
    ENTITY* e = current();
    // Edges without a curve are passed over along with those owned by another face.
    if (e != startMark && currentBelongs() && static_cast<EDGE*>(e)->geometry() != nullptr) return e;
  } while (!done());
  return startMark;
}

AcisTraverser& AcisBrepVertexTraverser::level(int i) {
  switch (i) {
    case 0: return faces_;
    case 1: return loops_;
    case 2: return edges_;
    default: return vertices_;
  }
}

void AcisBrepVertexTraverser::settleOuter() { passLooplessFaces(faces_); }

void AcisBrepVertexTraverser::restart() {
  AcisCompositeTraverser::restart();
  for (;;) {
    VERTEX* v = as<VERTEX>(vertices_.current(), kKindVertex);
    // A vertex is tied to one edge, its edge(0), and the walk settles where that edge is current.
    // With nothing to walk both sides are null and the loop ends at once.
    if ((v != nullptr ? v->edge(0) : nullptr) == edges_.current() || done()) break;
    next();
  }
}

ENTITY* AcisBrepVertexTraverser::next() {
  if (done()) return startMark;
  do {
    if (startMark == nullptr) startMark = current();
    if (!advance()) return startMark;
    ENTITY* e = edges_.current();
    ENTITY* v = vertices_.current();
    // A vertex shared by several edges is accepted only through its edge(0), and only on the face
    // that edge's own coedge lies on. This keeps a box corner, met on three faces, from being
    // returned for each of them.
    if (e != nullptr && e != edges_.mark() && ownFace(e) != nullptr && ownFace(e) == faces_.current() &&
        v != nullptr && v != startMark && static_cast<VERTEX*>(v)->edge(0) == e)
      return v;
  } while (!done());
  return startMark;
}

}  // namespace topowalk
