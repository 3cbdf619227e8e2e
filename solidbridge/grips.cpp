// Solitary vertices and grip points.
#include "solidbridge/grips.h"

#include <vector>

#include "kernel/api.h"
#include "solidbridge/collectors.h"
#include "solidbridge/darray.h"

namespace {
// A coedge that is its own next and previous is the only one in its ring.
bool alone(const COEDGE* c) { return c->next() == c && c->previous() == c; }
}  // namespace

bool isSolitaryVertex(VERTEX* vertex) {
  EDGE* edge = vertex ? vertex->edge() : nullptr;
  COEDGE* c = edge ? edge->coedge() : nullptr;
  if (!c || !alone(c)) return false;
  // The partner must point straight back, which limits the edge to two coedges, and must be alone
  // in its own ring on the same edge.
  if (COEDGE* p = c->partner(); p && (!alone(p) || p->partner() != c || p->edge() != edge)) return false;
  CURVE* curve = edge->geometry();
  return curve && curve->equation().periodic() && edge->start() == edge->end();
}

// Points are gathered in body coordinates and transformed together at the end. If collecting the
// faces fails, the vertex grips are still delivered along with that status.
Vorn::ErrorStatus modelerGetGripPoints(BODY* body, OvArray<OvGePoint3d>& points, OvArray<int>& flags) {
  points.setPhysicalLength(0);
  flags.setPhysicalLength(0);
  if (!body) return Vorn::eOK;
  Darray vertices;
  if (Vorn::ErrorStatus s = getAllVertices(body, vertices); s != Vorn::eOK) return s;
  std::vector<position> grips;
  for (int i = 0; i < vertices.count(); ++i) {
    auto* v = static_cast<VERTEX*>(vertices[i]);
    if (!isSolitaryVertex(v)) {
      grips.push_back(v->geometry()->coords());
      continue;
    }
    // isSolitaryVertex has already shown that the edge and its curve exist, so neither is tested
    // again. A closed curve other than an ellipse adds no grip here.
    CURVE* c = v->edge()->geometry();
    if (c->identity(2) == ELLIPSE_TYPE) grips.push_back(static_cast<ELLIPSE*>(c)->centre());
  }
  Darray faces;
  Vorn::ErrorStatus status = getAllFaces(body, faces);
  for (int i = 0; status == Vorn::eOK && i < faces.count(); ++i) {
    auto* f = static_cast<FACE*>(faces[i]);
    SURFACE* s = f->loop() ? nullptr : f->geometry();
    if (!s) continue;
    if (s->identity(0) == TORUS_TYPE) grips.push_back(static_cast<TORUS*>(s)->centre());
    if (s->identity(0) == SPHERE_TYPE) grips.push_back(static_cast<SPHERE*>(s)->centre());
  }
  // Reached, for example, when every vertex closes a periodic spline and so was passed over above.
  if (status == Vorn::eOK && grips.empty() && vertices.count() > 0)
    grips.push_back(static_cast<VERTEX*>(vertices[0])->geometry()->coords());
  const TRANSFORM* t = body->transform();
  for (position p : grips) {
    if (t) p = p * t->transform();
    points.append(OvGePoint3d(p.x(), p.y(), p.z()));
  }
  return status;
}
