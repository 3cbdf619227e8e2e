// Entity classification: the kernel's topology and geometry read directly;
// only isSolid asks the kernel, and only isSingleFace2 prints.
#include "solidbridge/iswhat.h"

#include <cmath>
#include <cstring>

#include "host/geplane.h"
#include "host/gepoint3d.h"
#include "host/getol.h"
#include "host/gevector3d.h"
#include "kernel/api.h"
#include "kernel/surfaces.h"
#include "solidbridge/collectors.h"
#include "solidbridge/darray.h"
#include "solidbridge/facetfce.h"
#include "solidbridge/grips.h"
#include "solidbridge/modledgedata.h"
#include "solidbridge/modlintf_shared.h"
#include "solidbridge/modlreport.h"
#include "solidbridge/modlwires.h"

namespace {
constexpr WCHAR kSource[] = u"iswhat.cpp";
constexpr double kFullTurn = 6.283185207179586;  // 2 pi - 1e-7
constexpr double kClosingGap = 1e-7;

bool curveIs(EDGE* edge, int type) { return edge && edge->geometry() && edge->geometry()->identity(0) == type; }

bool hasPlane(FACE* face) { return face && face->geometry() && face->geometry()->identity(0) == PLANE_TYPE; }

plane orientedPlane(FACE* face) {
  // The equation is copied, so negating it for a reversed face leaves the face's own surface
  // alone. Two faces on the same plane with opposite senses thus give opposite normals.
  plane p = static_cast<PLANE*>(face->geometry())->equation();
  if (face->sense() == REVERSED) p.negate();
  return p;
}

// The only coedge of its chain: its own next and previous, or (the ends of an
// open chain as this kernel links them) without either.
bool alone(const COEDGE* c) {
  return (c->next() == c || !c->next()) && (c->previous() == c || !c->previous());
}

// The wire covered and made double-sided becomes the region; a wire that
// cannot be covered is deleted.
Vorn::ErrorStatus coverAsRegion(BODY* wire, BODY*& region) {
  if (modelerCoverWire(wire, 0) != Vorn::eOK) {
    api_del_entity(wire);
    return Vorn::eGeneralModelingFailure;
  }
  // Covering works on the wire body itself, so the region is the same pointer and the wire must
  // not be deleted separately.
  region = wire;
  modelerMakeRegionDoubleSided(region);
  return Vorn::eOK;
}
}  // namespace

int isBody(ENTITY* entity) { return entity && entity->identity(0) == BODY_TYPE; }
int isFace(ENTITY* entity) { return entity && entity->identity(0) == FACE_TYPE; }

int isEmpty(BODY* body) { return !body || (!body->lump() && !body->wire()); }

// Null counts as degenerated, as does an edge without a curve. A vertex is looked at only on
// request, and entities of other types give false.
bool isDegenerated(ENTITY* entity, bool checkVertex) {
  if (!entity) return true;
  if (entity->identity(1) == EDGE_TYPE) return !static_cast<EDGE*>(entity)->geometry();
  if (checkVertex && entity->identity(1) == VERTEX_TYPE) return isSolitaryVertex(static_cast<VERTEX*>(entity));
  return false;
}

// Wires can hang on the body or on a shell, so mixtures are ruled out first: lump and wire
// together, a second lump, or faces and wires in one shell. Only then does the wire found have to
// be the last of its list.
int isSingleWire(BODY* body) {
  if (!body) return 0;
  if (body->lump() && body->wire()) return 0;
  LUMP* lump = body->lump();
  if (lump && lump->next()) return 0;
  SHELL* shell = lump ? lump->shell() : nullptr;
  if (shell && shell->face() && shell->wire()) return 0;
  WIRE* w = getBodyWire(body);
  return w && !w->next() ? 1 : 0;
}

int isSingleEdgeWire(BODY* body) {
  if (!isSingleWire(body)) return 0;
  COEDGE* c = getBodyWire(body)->coedge();
  // A partner would mean that the edge is used more than once, and a neighbour in the chain that
  // there is a second edge.
  return c && !c->partner() && alone(c) ? 1 : 0;
}

// Lets the curve tests below take either an edge or a body that is one single-edge wire. The last
// line can follow wire and coedge unchecked because isSingleEdgeWire has already found both; null
// goes back for anything else, and curveIs answers false to it.
EDGE* entityEdge(ENTITY* entity) {
  if (!entity) return nullptr;
  if (entity->identity(1) == EDGE_TYPE) return static_cast<EDGE*>(entity);
  if (entity->identity(0) != BODY_TYPE || !isSingleEdgeWire(static_cast<BODY*>(entity))) return nullptr;
  return getBodyWire(static_cast<BODY*>(entity))->coedge()->edge();
}

int isEllipse(ENTITY* entity) { return curveIs(entityEdge(entity), ELLIPSE_TYPE); }
int isSpline(ENTITY* entity) { return curveIs(entityEdge(entity), INTCURVE_TYPE); }
int isLine(ENTITY* entity) { return curveIs(entityEdge(entity), STRAIGHT_TYPE); }

bool modelerIsPoint(ENTITY* entity) {
  if (!entity) return false;
  if (entity->identity(1) == VERTEX_TYPE) return true;
  EDGE* e = entityEdge(entity);
  // Compares the vertices by identity: the edge must start and end at the same vertex object.
  // isVertexEdge below compares coordinates instead, so it also accepts two separate vertices in
  // one place.
  return e && !e->geometry() && e->start() == e->end();
}

bool isVertexEdge(ENTITY* entity, OvGePoint3d& point) {
  if (!entity || entity->identity(1) != EDGE_TYPE) return false;
  auto* e = static_cast<EDGE*>(entity);
  if (e->geometry() || !e->start() || !e->end()) return false;
  const position& a = e->start()->geometry()->coords();
  const position& b = e->end()->geometry()->coords();
  OvGeTol tol;
  // The host comparison uses the kernel's own resolution, so both sides agree on when two points
  // coincide. The output point is written only when the answer is true.
  tol.setEqualPoint(get_resabs());
  if (!OvGePoint3d(a.x(), a.y(), a.z()).isEqualTo(OvGePoint3d(b.x(), b.y(), b.z()), tol)) return false;
  point.set(a.x(), a.y(), a.z());
  return true;
}

int isArc(ENTITY* entity) {
  if (!isEllipse(entity)) return 0;
  OvGePoint3d centre;
  OvGeVector3d normal, major;
  double ratio = 0, t0 = 0, t1 = 0;
  if (getEllipseData(entity, centre, normal, major, ratio, t0, t1) != Vorn::eOK) return 0;
  // The ratio must be exactly 1.0, so a nearly round ellipse is no arc. The sweep plays no part: a
  // full circle is an arc too, and isCircle starts from this test.
  return ratio == 1.0 ? 1 : 0;
}

int isCircle(ENTITY* entity) {
  if (!isArc(entity)) return 0;
  OvGePoint3d centre;
  OvGeVector3d normal;
  double radius = 0, start = 0, end = 0;
  if (getArcData(entity, centre, normal, radius, start, end) != Vorn::eOK) return 0;
  // The absolute sweep allows for either direction. A turn short by less than 1e-7 still counts as
  // full; one of 6.2831 does not, being about 8.5e-5 short.
  return std::fabs(end - start) >= kFullTurn ? 1 : 0;
}

int isPlanarFace(FACE* face) { return hasPlane(face) ? 1 : 0; }

bool isPlanarFace(FACE* face, OvGePlane& result) {
  if (!hasPlane(face)) return false;
  auto* p = static_cast<PLANE*>(face->geometry());
  const position& r = p->root_point();
  // This is the surface's normal, not turned for a reversed face as orientedPlane does; a caller
  // that needs the face's side must look at its sense. On false the result is left untouched.
  const unit_vector& n = p->normal();
  result.set(OvGePoint3d(r.x(), r.y(), r.z()), OvGeVector3d(n.x(), n.y(), n.z()));
  return true;
}

int isRegion(ENTITY* entity) {
  if (!entity) return 0;
  if (entity->identity(0) == FACE_TYPE) return hasPlane(static_cast<FACE*>(entity)) ? 1 : 0;
  if (entity->identity(0) != BODY_TYPE) return 0;
  auto* body = static_cast<BODY*>(entity);
  if (body->wire() && !body->lump()) return 0;
  if (!body->wire() && body->lump() && body->lump()->shell() && body->lump()->shell()->wire()) return 0;
  FaceIterator faces(body);
  FACE* first = faces.nextFace();
  if (!first || !hasPlane(first)) return 0;
  // Every face is compared with the first one, sense included, so a single curved face or one
  // lying differently rules the body out. A body without faces has already failed above.
  const plane reference = orientedPlane(first);
  for (FACE* f = faces.nextFace(); f; f = faces.nextFace())
    if (!hasPlane(f) || comparePlanes(reference, orientedPlane(f)) != 1) return 0;
  return 1;
}

int isSingleFace2(BODY* body) {
  FaceIterator faces(body);
  int count = 0;
  while (faces.nextFace()) ++count;
  // The shape of the face does not matter, so a single curved face passes here though isRegion
  // refuses it. A wire beside the face rules the body out.
  return body && count == 1 && !getBodyWire(body) ? 1 : 0;
}

int isVarRadiusBlend(ENTITY* entity) {
  if (!isBody(entity)) return 0;
  FaceIterator faces(static_cast<BODY*>(entity));
  for (FACE* f = faces.nextFace(); f; f = faces.nextFace()) {
    SURFACE* s = f->geometry();
    // The kind of spline surface shows only in its type name, so the name is searched. One such
    // face is enough for the whole body.
    if (s && s->identity(0) == SPLINE_TYPE && std::strstr(s->equation().type_name(), "varblndsur")) return 1;
  }
  return 0;
}

int isSolid(ENTITY* entity, int strict) {
  if (!isBody(entity)) return 0;
  auto* body = static_cast<BODY*>(entity);
  ENTITY_LIST* manifold = nullptr;
  ENTITY_LIST* nonmanifold = nullptr;
  ENTITY_LIST* wireEdges = nullptr;
  ENTITY_LIST* wireVertices = nullptr;
  ENTITY_LIST laminar, vertices;
  outcome result = api_manifold_class(body, manifold, nonmanifold, laminar, vertices, wireEdges, wireVertices);
  if (!modelerReportOutcome(result, nullptr, true, kSource, __LINE__)) return 0;
  // Any non-manifold, laminar or vertex entry rules the body out. The first list comes as an array
  // that may be null, which counts as empty.
  const bool isManifold =
      (!nonmanifold || nonmanifold[0].iteration_count() == 0) && laminar.iteration_count() == 0 &&
      vertices.iteration_count() == 0;
  delete[] manifold;
  delete[] nonmanifold;
  delete[] wireEdges;
  delete[] wireVertices;
  // The loose test ends here. The strict one goes on to check face sides and edge uses, and can
  // only turn a yes into a no.
  if (!strict || !isManifold) return isManifold ? 1 : 0;

  Darray faces;
  if (getAllFaces(body, faces) != Vorn::eOK) return 1;
  for (int i = 0; i < faces.count(); ++i)
    if (static_cast<FACE*>(faces[i])->sides() == DOUBLE_SIDED) return 0;
  Darray edges;
  getAllBodyFaceEdges(body, edges);
  getAllWireEdges(body, edges, 1);
  for (int i = 0; i < edges.count(); ++i) {
    auto* e = static_cast<EDGE*>(edges[i]);
    // An edge without a curve, such as the tip of a cone, may rightly have a single coedge, so it
    // must not enter the parity count.
    if (!e->geometry() || !e->coedge()) continue;
    int uses = 0;
    COEDGE* c = e->coedge();
    // Walks the ring of partners until it closes or breaks off. An edge between two faces gives 2
    // and passes; the free border of a sheet has no partner, gives 1 and makes the body not solid,
    // as do three faces meeting at one edge.
    do {
      ++uses;
      c = c->partner();
    } while (c && c != e->coedge());
    if (uses % 2) return 0;
  }
  return 1;
}

Vorn::ErrorStatus makeRegion(int n, double points[][3], double* bulges, BODY*& region) {
  region = nullptr;
  // The count includes the closing point, which repeats the first: a triangle comes as four
  // points. Three points leave two segments, which enclose an area only if at least one is curved.
  if (n < 3 || !points) return Vorn::eGeneralModelingFailure;
  const double* a = points[0];
  const double* b = points[n - 1];
  // The gap is the sum of the three coordinate differences, not a distance: 6e-8 in both x and y
  // makes 1.2e-7 and is refused.
  if (std::fabs(a[0] - b[0]) + std::fabs(a[1] - b[1]) + std::fabs(a[2] - b[2]) > kClosingGap)
    return Vorn::eGeneralModelingFailure;
  BODY* wire = nullptr;
  if (modelerMakeWire(n, points, bulges, wire) != Vorn::eOK) return Vorn::eGeneralModelingFailure;
  return coverAsRegion(wire, region);
}

Vorn::ErrorStatus makeRegion(double* normal, double* center, double radius, double startAngle, double endAngle,
                             BODY*& region) {
  // Cleared first and set only once covering has succeeded, so every failure leaves it null. The
  // angles are not checked for a full turn here; a wire that cannot be covered fails in
  // coverAsRegion, which deletes it.
  region = nullptr;
  BODY* wire = nullptr;
  if (makeArcWire(normal, center, radius, startAngle, endAngle, wire) != Vorn::eOK)
    return Vorn::eGeneralModelingFailure;
  return coverAsRegion(wire, region);
}
