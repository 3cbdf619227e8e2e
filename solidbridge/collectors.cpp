// Topology collectors over the kernel's own links.
#include "solidbridge/collectors.h"

#include <new>
#include <vector>

#include "kernel/frame.h"
#include "kernel/lists.h"
#include "kernel/topology.h"
#include "solidbridge/darray.h"
#include "solidbridge/modlintf_shared.h"

namespace {

// A full array that cannot grow ends the walk as an allocation failure.
void push(Darray& a, void* p) {
  if (a.append(p) < 0) throw std::bad_alloc();
}
void pushUnique(Darray& a, void* p) {
  if (a.appendUnique(p) < 0) throw std::bad_alloc();
}

// Runs a walk in a kernel call frame. Kernel errors are trapped and do not
// change the status; an allocation failure does.
template <class F>
Vorn::ErrorStatus inFrame(F&& walk, Vorn::ErrorStatus status = Vorn::eOK) {
  // status is assigned only when the walk returns. A kernel error on the way therefore leaves the
  // value passed in, and the array keeps what was gathered up to then.
  outcome result = kernel_frame(bb_none, [&] { status = walk(); });
  if (result.error_number() == get_baseutil_mmgr_errmod().message_code(0)) return Vorn::eOutOfMemory;
  return status;
}

// Each coedge of a loop from its first along next, until back at it.
template <class F>
void forEachCoedge(LOOP* loop, F&& f) {
  COEDGE* first = loop->start();
  for (COEDGE* c = first; c; c = c->next()) {
    f(c);
    // Tested before the step, because a closed loop never reaches a null next: a ring of four
    // coedges gives four calls. An open chain ends at the null instead.
    if (c->next() == first) break;
  }
}

// Each coedge of every loop of every face of the body.
template <class F>
void forEachFaceCoedge(BODY* body, F&& f) {
  for (LUMP* lump = body->lump(); lump; lump = lump->next())
    for (SHELL* shell = lump->shell(); shell; shell = shell->next())
      for (FACE* face = shell->first_face(); face; face = face->next_face())
        for (LOOP* loop = face->loop(); loop; loop = loop->next()) forEachCoedge(loop, f);
}

// Every coedge joined to the wire's first by next, previous and partner
// links, once each, whatever the wire's order.
template <class F>
void floodWire(WIRE* wire, F&& f) {
  // The list is both the record of visited coedges and the queue. Adding one that is already there
  // changes nothing, so i catches up with the end even on a closed or branching wire, and reading
  // past the end gives the null that stops the loop.
  ENTITY_LIST seen;
  seen.add(wire->coedge());
  for (int i = 0; ENTITY* e = seen[i]; ++i) {
    auto* c = static_cast<COEDGE*>(e);
    f(c);
    seen.add(c->next());
    seen.add(c->previous());
    seen.add(c->partner());
  }
}

// The edge of a coedge when the edge points back to that coedge.
EDGE* ownEdge(const COEDGE* c) {
  // An edge between two faces has two coedges but points back to one of them, so a walk over both
  // yields it once and push needs no search for duplicates.
  EDGE* e = c->edge();
  return e && e->coedge() == c ? e : nullptr;
}

void faceEdges(BODY* body, Darray& edges) {
  forEachFaceCoedge(body, [&](COEDGE* c) {
    if (EDGE* e = ownEdge(c)) push(edges, e);
  });
}

void wireEdges(WIRE* first, Darray& edges) {
  for (WIRE* w = first; w; w = w->next())
    floodWire(w, [&](COEDGE* c) {
      if (EDGE* e = ownEdge(c)) push(edges, e);
    });
}

void bodyWireEdges(BODY* body, Darray& edges) {
  // Without lumps there is no shell to ask for wires, so they are taken from the body itself.
  if (!body->lump()) {
    wireEdges(getBodyWire(body), edges);
    return;
  }
  for (LUMP* lump = body->lump(); lump; lump = lump->next())
    if (SHELL* shell = lump->shell()) wireEdges(shell->wire(), edges);
}

// Each edge with a curve of the loop, once.
void loopCurveEdges(LOOP* loop, Darray& edges) {
  forEachCoedge(loop, [&](COEDGE* c) {
    EDGE* e = c->edge();
    // Here the edge is taken from any of its coedges, so a seam edge comes up twice in one loop
    // and needs the duplicate test. The test covers the whole array, including entries kept from
    // before by an append call.
    if (e && e->geometry()) pushUnique(edges, e);
  });
}

void emptyUnless(int append, Darray& array) {
  if (!append) array.clear();
}

}  // namespace

Vorn::ErrorStatus getAllFaces(BODY* body, Darray& faces, int append) {
  // Emptied before the null test, so a null body gives eOK and an empty array, not old entries.
  // The other collectors with an append flag do the same.
  emptyUnless(append, faces);
  if (!body) return Vorn::eOK;
  return inFrame([&] {
    for (LUMP* lump = body->lump(); lump; lump = lump->next())
      for (SHELL* shell = lump->shell(); shell; shell = shell->next())
        for (FACE* face = shell->first_face(); face; face = face->next_face()) push(faces, face);
    return Vorn::eOK;
  });
}

Vorn::ErrorStatus getAllBodyFaceEdges(BODY* body, Darray& edges, int append) {
  emptyUnless(append, edges);
  if (!body) return Vorn::eOK;
  return inFrame([&] {
    faceEdges(body, edges);
    return Vorn::eOK;
  });
}

Vorn::ErrorStatus collectWireEdges(WIRE* first, Darray& edges) {
  return inFrame([&] {
    wireEdges(first, edges);
    return Vorn::eOK;
  });
}

Vorn::ErrorStatus getAllWireEdges(BODY* body, Darray& edges, int append) {
  emptyUnless(append, edges);
  if (!body) return Vorn::eOK;
  return inFrame([&] {
    bodyWireEdges(body, edges);
    return Vorn::eOK;
  });
}

Vorn::ErrorStatus getAllEdges(BODY* body, Darray& edges, int append) {
  Vorn::ErrorStatus status = getAllBodyFaceEdges(body, edges, append);
  // The 1 keeps the face edges just collected. BodySubentIds numbers entities by their place in
  // these arrays, so a change in the order of a walk changes the ids.
  return status != Vorn::eOK ? status : getAllWireEdges(body, edges, 1);
}

Vorn::ErrorStatus getAllVertices(BODY* body, Darray& vertices) {
  vertices.clear();
  if (!body) return Vorn::eOK;
  return inFrame([&] {
    // In a closed loop each vertex is the start of some coedge, so the starts are enough. A wire
    // may be open: two edges in a row have three vertices, and the starts alone would give two.
    forEachFaceCoedge(body, [&](COEDGE* c) { pushUnique(vertices, c->start()); });
    for (WIRE* w = body->wire(); w; w = w->next())
      floodWire(w, [&](COEDGE* c) {
        pushUnique(vertices, c->start());
        pushUnique(vertices, c->end());
      });
    return Vorn::eOK;
  });
}

Vorn::ErrorStatus getAllEdgeFaces(EDGE* edge, Darray& faces, int append) {
  emptyUnless(append, faces);
  if (!edge) return Vorn::eOK;
  return inFrame([&] {
    COEDGE* first = edge->coedge();
    for (COEDGE* c = first; c; c = c->partner()) {
      // A coedge of a wire has no loop and is passed over.
      if (LOOP* loop = c->loop(); loop && loop->face()) push(faces, loop->face());
      // Ends a closed partner ring; an edge with a single coedge and no partner ends at the null.
      if (c->partner() == first) break;
    }
    return Vorn::eOK;
  });
}

Vorn::ErrorStatus getAllFaceLoopEdges(FACE* face, EDGE* edge, Darray& edges, int append) {
  emptyUnless(append, edges);
  if (!face || !edge) return Vorn::eOK;
  // The failure status is passed in as the starting value, so a kernel error during the walk is
  // not taken for success.
  return inFrame(
      [&] {
        COEDGE* first = edge->coedge();
        for (COEDGE* c = first; c; c = c->partner()) {
          if (LOOP* loop = c->loop(); loop && loop->face() == face) {
            loopCurveEdges(loop, edges);
            // The first coedge found on the face settles it: if two loops of the face use the
            // edge, only the loop met first is collected.
            return Vorn::eOK;
          }
          if (c->partner() == first) break;
        }
        return Vorn::eGeneralModelingFailure;
      },
      Vorn::eGeneralModelingFailure);
}

Vorn::ErrorStatus getAllFaceEdges(FACE* face, Darray& edges, int append) {
  emptyUnless(append, edges);
  if (!face) return Vorn::eOK;
  return inFrame([&] {
    for (LOOP* loop = face->loop(); loop; loop = loop->next()) loopCurveEdges(loop, edges);
    return Vorn::eOK;
  });
}

int modelerNumFaceLoops(FACE* face) {
  int count = 0;
  if (!face) return count;
  // The outcome is not looked at: after a kernel error the count is that of the loops reached so
  // far.
  kernel_frame(bb_none, [&] {
    for (LOOP* loop = face->loop(); loop; loop = loop->next()) ++count;
  });
  return count;
}

Vorn::ErrorStatus getAllLoopsEdges(BODY* body, OvArray<int>& loopSizes, OvArray<int>& outerFlags, OvArray<int>& senses,
                                   Darray& edges) {
  if (!body) return Vorn::eInvalidInput;
  // edges and senses get one entry per coedge, loopSizes and outerFlags one per loop. A face with
  // a square outline and a triangular hole adds sizes 4, 3 and flags 1, 0, with seven edges and
  // senses. Nothing is emptied first, and an edge shared by two faces is entered for each.
  return inFrame([&] {
    for (LUMP* lump = body->lump(); lump; lump = lump->next())
      for (SHELL* shell = lump->shell(); shell; shell = shell->next())
        for (FACE* face = shell->first_face(); face; face = face->next_face())
          for (LOOP* loop = face->loop(); loop; loop = loop->next()) {
            int size = 0;
            forEachCoedge(loop, [&](COEDGE* c) {
              // Appended without a null test, which keeps edges and senses in step.
              push(edges, c->edge());
              senses.append(c->sense() == REVERSED ? 1 : 0);
              ++size;
            });
            loopSizes.append(size);
            outerFlags.append(loop == face->loop() ? 1 : 0);
          }
    return Vorn::eOK;
  });
}

Vorn::ErrorStatus orderWireEdges(Darray& edges) {
  const int n = edges.count();
  if (n < 1) return Vorn::eGeneralModelingFailure;
  std::vector<COEDGE*> work;
  for (int i = 0; i < n; ++i)
    if (auto* e = static_cast<EDGE*>(edges[i]); e && e->coedge()) work.push_back(e->coedge());
  std::vector<char> used(work.size(), 0);
  std::vector<EDGE*> chain;
  auto* firstEdge = static_cast<EDGE*>(edges[0]);
  for (COEDGE* c = firstEdge ? firstEdge->coedge() : nullptr; c; c = c->next()) {
    size_t i = 0;
    while (i < work.size() && (used[i] || work[i] != c)) ++i;
    // Reached at a coedge outside the set or, on a closed wire, on coming back to one already
    // used; without the used marks a ring would go round again.
    if (i == work.size()) break;
    used[i] = 1;
    chain.push_back(c->edge());
  }
  // For an open wire A, B, C given with B first, the chain is B, C: two of three edges, so it
  // fails. The array is written only after this test.
  if (static_cast<int>(chain.size()) != n) return Vorn::eGeneralModelingFailure;
  for (int i = 0; i < n; ++i) edges.at(i) = chain[i];
  return Vorn::eOK;
}

Vorn::ErrorStatus getWirePathEndEdges(BODY* body, EDGE*& startEdge, EDGE*& endEdge, double* startPoint,
                                      double* endPoint) {
  startEdge = endEdge = nullptr;
  if (!body || !startPoint || !endPoint) return Vorn::eGeneralModelingFailure;
  return inFrame(
      [&] {
        WIRE* wire = body->wire();
        if (!wire && body->lump() && body->lump()->shell()) wire = body->lump()->shell()->wire();
        COEDGE* c0 = wire ? wire->coedge() : nullptr;
        if (!c0) return Vorn::eGeneralModelingFailure;
        // Back to the first coedge of an open wire; a closed one starts at c0.
        COEDGE* first = c0;
        COEDGE* last = nullptr;
        // previous is null at the start of an open wire, which ends the loop with last still null.
        // On a closed wire the walk returns to c0, and the coedge before c0 is the last; with one
        // coedge that is c0 itself.
        while (COEDGE* p = first->previous()) {
          if (p == c0) {
            first = c0;
            last = c0->previous();
            break;
          }
          first = p;
        }
        // Only an open wire gets here with last null, so this walk forward is sure to meet a null
        // next.
        if (!last)
          for (last = first; last->next(); last = last->next()) {
          }
        EDGE* e1 = first->edge();
        EDGE* e2 = last->edge();
        if (!e1 || !e2 || !e1->start() || !e2->end()) return Vorn::eGeneralModelingFailure;
        const position p1 = e1->start_pos(), p2 = e2->end_pos();
        const position s(startPoint[0], startPoint[1], startPoint[2]), t(endPoint[0], endPoint[1], endPoint[2]);
        // The square of 1e-7, compared with squared distances: a gap of 5e-8 gives 2.5e-15 and
        // passes, 2e-7 gives 4e-14 and does not.
        const double tolSq = 9.999999999999998e-15;
        const bool along = (p1 - s).len_sq() <= tolSq && (p2 - t).len_sq() <= tolSq;
        // Both ends have to match for the chain order. If one or neither does, the edges are
        // swapped without testing the points the other way round, and the status is still eOK.
        startEdge = along ? e1 : e2;
        endEdge = along ? e2 : e1;
        return Vorn::eOK;
      },
      Vorn::eGeneralModelingFailure);
}
