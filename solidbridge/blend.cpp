// Edge blends: smooth chains and their validity, the implicit blend marks
// (rounds, chamfers, vertex blends) and carrying them out; edge blend grip data.
#include "solidbridge/blend.h"

#include <utility>
#include <vector>

#include "host/dbassocpersubent.h"
#include "host/getol.h"
#include "kernel/api.h"
#include "kernel/blends.h"
#include "kernel/faceter.h"
#include "solidbridge/collectors.h"
#include "solidbridge/crvutil.h"
#include "solidbridge/darray.h"
#include "solidbridge/modlblend.h"
#include "solidbridge/modlfacequeries.h"
#include "solidbridge/modlintf_session.h"
#include "solidbridge/modlmakers.h"
#include "solidbridge/modlmessages.h"
#include "solidbridge/modlreport.h"

namespace {
// Most exports here share one path: a Darray goes through listOf into a kernel list, one kernel
// call runs on it, and reported turns the outcome into a status. Blending takes two stages. The
// set functions put round, chamfer and vertex marks on edges and vertices, and a perform function
// later builds the geometry from those marks. Round marks must come before vertex marks, whose
// choice reads the radii. Both perform functions end in finishBlend, which takes the marks off
// again after a failure. The grip function at the end stands apart and only reads geometry.
constexpr WCHAR kSourceFile[] = u"blend.cpp";

// The caller passes its own __LINE__, so the report names the place of the kernel call and not
// this helper.
Vorn::ErrorStatus reported(outcome& result, int line) {
  return modelerReportOutcome(result, nullptr, false, kSourceFile, line) ? Vorn::eOK
                                                                         : Vorn::eGeneralModelingFailure;
}

void printMessage(unsigned id) {
  // Without a print hook in the host the message is dropped, so callers must still signal the
  // failure by their return value.
  if (auto print = modlintf::host().print) print(u"%s", modelerMessageText(id).c_str());
}

// The array's entries up to its count without trailing nulls, in order.
ENTITY_LIST listOf(const Darray& array) {
  ENTITY_LIST list;
  for (int i = 0, n = array.count(); i < n; ++i) list.add(static_cast<ENTITY*>(array[i]));
  return list;
}

void appendList(const ENTITY_LIST& list, Darray& array) {
  for (int i = 0; i < list.count(); ++i) array.append(list[i]);
}

// Compares pointers, so an entity matches only itself and not an equal copy.
bool contains(const Darray& array, const void* p) {
  for (int i = 0, n = array.count(); i < n; ++i)
    if (array[i] == p) return true;
  return false;
}
}  // namespace

// --- Chains ------------------------------------------------------------------

Vorn::ErrorStatus modelerGetSmoothEdgeChain(const EDGE* edge, Darray& chain) {
  ENTITY_LIST list;
  outcome result = api_smooth_edge_seq(const_cast<EDGE*>(edge), list);
  if (!result.ok()) return reported(result, __LINE__);
  // Appends without clearing, so what the caller already had in chain stays in front.
  // modelerValidEdgesForBlend relies on this being harmless.
  appendList(list, chain);
  return Vorn::eOK;
}

Vorn::ErrorStatus modelerGetConnectedEntsForBlend(const ENTITY* entity, Darray& entities) {
  ENTITY_LIST list;
  beginAcisProgressPolling(true);
  outcome result = api_blend_graph(const_cast<ENTITY*>(entity), list);
  // Polling ends before the outcome is looked at, so the failure return below cannot leave it
  // switched on.
  endAcisProgressPolling();
  if (!result.ok()) return reported(result, __LINE__);
  appendList(list, entities);
  return Vorn::eOK;
}

int modelerValidEdgesForBlend(const Darray& edges) {
  const int n = edges.count();
  // The chain grows over all passes. Entries from earlier edges have already been found in edges,
  // so testing them again does not change the answer.
  Darray chain;
  for (int i = 0; i < n; ++i) {
    if (modelerGetSmoothEdgeChain(static_cast<const EDGE*>(edges[i]), chain) != Vorn::eOK) return 0;
    // The selection must hold whole smooth chains. With edges A and B selected and a chain A, B,
    // C, the search misses C, prints the message and gives 0. An empty selection gives 1.
    for (int k = 0, m = chain.count(); k < m; ++k)
      if (!contains(edges, chain[k])) {
        printMessage(modlmsg::kEdgeChainNotSelected);
        return 0;
      }
  }
  return 1;
}

double modelerResfit() { return get_resfit(); }

// --- Implicit blend marks ------------------------------------------------------

Vorn::ErrorStatus modelerSetEntityRounds(const Darray& entities, double radius, double a, double b) {
  // Written as a negated comparison so that NaN is refused along with zero and negative radii. It
  // comes before the empty test, so a bad radius fails even with no entities.
  if (!(radius > 0)) return Vorn::eGeneralModelingFailure;
  if (entities.count() == 0) return Vorn::eOK;
  outcome result = api_set_const_rounds(listOf(entities), radius, a, b, 0.0, 0.0, 1, 1, 0.0, 0.0, bl_how_default);
  return reported(result, __LINE__);
}

namespace {
bool onBaseFace(const COEDGE* c, const Darray& baseFaces) {
  // A coedge without a loop, as on a wire edge, has no face and counts as not on a base face.
  LOOP* loop = c ? c->loop() : nullptr;
  return loop && contains(baseFaces, loop->face());
}
}  // namespace

Vorn::ErrorStatus modelerSetEdgeChamfer2(Darray& edges, Darray& baseFaces, double d1, double d2) {
  // Only the first edge decides which distance belongs to which side; the same order then goes to
  // the kernel for the whole list.
  auto* first = static_cast<EDGE*>(edges.at(0));
  if (!first || baseFaces.count() == 0) return Vorn::eGeneralModelingFailure;
  // The first coedge, or its partner, on a base face; else the partner's
  // partner.
  COEDGE* taken = first->coedge();
  if (!onBaseFace(taken, baseFaces)) {
    COEDGE* partner = taken ? taken->partner() : nullptr;
    if (!partner) return Vorn::eGeneralModelingFailure;
    taken = partner;
    if (!onBaseFace(taken, baseFaces)) {
      // This last choice is not tested against the base faces. On an edge with just two coedges
      // the partner's partner is the first coedge again, so that one's sense decides.
      taken = partner->partner();
      if (!taken) return Vorn::eGeneralModelingFailure;
    }
  }
  bool reversed = taken->sense() == REVERSED;
  // The distances follow the coedge's direction. With d1 = 2 and d2 = 5, a forward coedge passes
  // 2, 5 and a reversed one passes 5, 2.
  outcome result = api_set_const_chamfers(listOf(edges), reversed ? d2 : d1, reversed ? d1 : d2, 0.0, 0.0, 0.0, 0.0,
                                          1, 1, 0.0, 0.0);
  return reported(result, __LINE__);
}

Vorn::ErrorStatus modelerSetEdgeChamfer(Darray& edges, FACE* baseFace, double d1, double d2) {
  Darray faces;
  faces.append(baseFace);
  return modelerSetEdgeChamfer2(edges, faces, d1, d2);
}

namespace {
// The vertices where three or more of the edges end, in order of first use.
std::vector<VERTEX*> collectBlendVertices(const Darray& edges) {
  std::vector<VERTEX*> vertices;
  // Runs parallel to vertices: counts[i] belongs to vertices[i], so both must be extended
  // together.
  std::vector<int> counts;
  auto count = [&](VERTEX* v) {
    if (!v) return;
    for (size_t i = 0; i < vertices.size(); ++i)
      if (vertices[i] == v) {
        ++counts[i];
        return;
      }
    vertices.push_back(v);
    counts.push_back(1);
  };
  for (int i = 0, n = edges.count(); i < n; ++i) {
    auto* e = static_cast<ENTITY*>(edges[i]);
    // Level 1 identity accepts classes derived from EDGE as well; null entries and other entities
    // are passed over.
    if (!e || e->identity(1) != EDGE_TYPE) continue;
    // Both ends are counted separately, so a closed edge with the same start and end vertex adds
    // two to it.
    count(static_cast<EDGE*>(e)->start());
    count(static_cast<EDGE*>(e)->end());
  }
  std::vector<VERTEX*> kept;
  for (size_t i = 0; i < vertices.size(); ++i)
    if (counts[i] > 2) kept.push_back(vertices[i]);
  return kept;
}

double roundRadius(ENTITY* edge, bool& found) {
  ATTRIB* a = find_attrib(edge, ATTRIB_SYS_TYPE, ATTRIB_BLEND_TYPE, ATTRIB_FFBLEND_TYPE, ATTRIB_CONST_ROUND_TYPE);
  // Tells an edge without a constant round apart from a radius of 0, as the return value is 0.0 in
  // the first case.
  found = a != nullptr;
  return a ? static_cast<ATTRIB_CONST_ROUND*>(a)->radius() : 0.0;
}

// True when no edge at the vertex carries a round of another radius than
// the first edge's (0 when that one carries none).
bool vertexRoundsEqual(VERTEX* vertex) {
  ENTITY_LIST edges;
  api_q_edges_around_vertex(vertex, &edges);
  if (edges.count() == 0) return true;
  bool found = false;
  const double reference = roundRadius(edges[0], found);
  for (int i = 1; i < edges.count(); ++i) {
    double r = roundRadius(edges[i], found);
    // The comparison is exact, and edges without a round are skipped. Radii 2, none, 2 count as
    // equal; none, 2 do not, because the reference is then 0.
    if (found && r != reference) return false;
  }
  return true;
}

Vorn::ErrorStatus setVertexBlends(const std::vector<VERTEX*>& vertices, double value) {
  for (VERTEX* v : vertices) {
    // Equal radii take the plain vertex blend with the given value; mixed radii leave the setting
    // to the kernel's automatic one.
    outcome result = vertexRoundsEqual(v) ? api_set_vblend(v, 1.0, value, 2, 0) : api_set_vblend_autoblend(v, 1.0, 2, 0);
    if (!result.ok()) return reported(result, __LINE__);
  }
  return Vorn::eOK;
}
}  // namespace

// The edges should already carry their rounds, since the vertex blend is chosen from them. The
// radius is only checked, and only when some vertex qualifies.
Vorn::ErrorStatus modelerSetVertexBlendRounds(const Darray& edges, double radius, double) {
  std::vector<VERTEX*> vertices = collectBlendVertices(edges);
  if (vertices.empty()) return Vorn::eOK;
  if (!(radius > 0)) return Vorn::eGeneralModelingFailure;
  return setVertexBlends(vertices, 0.0);
}

namespace {
// After a failed blend, or with watched entities the blend deleted: the
// watched entities that remain go to failed (once a failure is known), and
// the marks come off the failed entities.
Vorn::ErrorStatus finishBlend(bool failed, const Darray& blendEntities, const Darray& watched) {
  Darray failedEntities;
  // On a kernel failure the blend entities themselves lose their marks too, not just the watched
  // ones.
  if (failed) failedEntities.appendAll(blendEntities);
  for (int i = 0, n = watched.count(); i < n; ++i) {
    auto* e = static_cast<ENTITY*>(watched[i]);
    BULLETIN* b = find_bulletin(e);
    // A delete bulletin shows that the blend consumed the entity. It turns a successful kernel
    // result into a failure, and the deleted entity stays out of the cleanup list.
    if (b && b->type() == DELETE_BULLETIN) {
      printMessage(modlmsg::kWatchedEntityDeleted);
      failed = true;
      continue;
    }
    if (failed) failedEntities.append(e);
  }
  if (!failed) return Vorn::eOK;
  // The cleanup's own status is not passed on; the caller gets the blend failure either way.
  modelerDeleteImplicitBlends(failedEntities);
  return Vorn::eGeneralModelingFailure;
}
}  // namespace

Vorn::ErrorStatus modelerPerformBlend(const Darray& blendEntities, const Darray& watched) {
  if (blendEntities.count() == 0) return Vorn::eOK;
  beginAcisProgressPolling(true);
  outcome result = api_fix_blends(listOf(blendEntities));
  endAcisProgressPolling();
  bool failed = !modelerReportOutcome(result, nullptr, false, kSourceFile, __LINE__);
  return finishBlend(failed, blendEntities, watched);
}

Vorn::ErrorStatus modelerPerformBlend2(const Darray& blendEntities, const Darray& watched,
                                       IOvDbAssocPersSubentManagerReevaluateCallback* callback) {
  if (blendEntities.count() == 0) return Vorn::eOK;
  // The body is taken from the first entity alone, so all entities have to belong to that body.
  BODY* top = modelerGetTopBody(static_cast<ENTITY*>(blendEntities[0]));
  if (!top) return Vorn::eOK;
  ENTITY_LIST list = listOf(blendEntities);
  outcome result = kernel_frame(bb_normal, [&]() -> outcome {
    beginAcisProgressPolling(true);
    BODY* sheet = nullptr;
    BODY* wire = nullptr;
    outcome step = api_make_blend_sheet(list, sheet);
    if (step.ok() && sheet) {
      // The callback gets the sheet before the wire is computed from it and the body, so changes
      // it makes to the sheet reach the result.
      if (callback) callback->reevaluateBlendSheet(top, sheet);
      step = api_make_blend_wire(sheet, top, wire);
      if (step.ok() && wire) step = api_complete_blends(wire, sheet, top);
    }
    // The steps above fall through instead of returning early, so polling ends after a failure in
    // any of them.
    endAcisProgressPolling();
    return step;
  });
  bool failed = !modelerReportOutcome(result, nullptr, false, kSourceFile, __LINE__);
  return finishBlend(failed, blendEntities, watched);
}

Vorn::ErrorStatus modelerDeleteImplicitBlends(const Darray& entities) {
  if (entities.count() == 0) return Vorn::eOK;
  outcome result = api_delete_blends(listOf(entities));
  return reported(result, __LINE__);
}

// --- Grip data ---------------------------------------------------------------

using crvutil::pointOf;
using crvutil::vectorOf;

Vorn::ErrorStatus modelerGetEdgeBlendHandleData(EDGE* edge, FACE* face, OvGePoint3d& point, OvGeVector3d& dir1,
                                                OvGeVector3d& dir2) {
  if (!edge) return Vorn::eInvalidInput;
  kernel_frame(bb_none, [&] { point = pointOf(edge->mid_pos()); });
  Darray faces;
  getAllEdgeFaces(edge, faces, 0);
  if (faces.length() != 2) return Vorn::eInvalidInput;
  auto* first = static_cast<FACE*>(faces[0]);
  auto* second = static_cast<FACE*>(faces[1]);
  OvGeVector3d nA(0, 0, 0), nB(0, 0, 0);
  if (Vorn::ErrorStatus s = modelerGetFaceNormal(first, point, nA); s != Vorn::eOK) return s;
  if (Vorn::ErrorStatus s = modelerGetFaceNormal(second, point, nB); s != Vorn::eOK) return s;
  // With parallel normals the projections below would have zero length and give no direction.
  if (nA.isParallelTo(nB, OvGeContext::gTol)) return Vorn::eInvalidInput;
  nA = -nA;
  nB = -nB;
  // Each negated normal is projected into the other face's tangent plane. With outward normals
  // (0,0,1) and (1,0,0) on a convex box edge, dir1 becomes (-1,0,0) and dir2 (0,0,-1), both
  // pointing into their faces.
  dir1 = nB.orthoProject(nA);
  dir2 = nA.orthoProject(nB);
  dir1.normalize(OvGeContext::gTol);
  dir2.normalize(OvGeContext::gTol);
  const OvGeVector3d d = vectorOf(edge->mid_point_deriv(1));
  COEDGE* c1 = edge->coedge(first);
  COEDGE* c2 = edge->coedge(second);
  // Turns the edge tangent into the direction of the face's own coedge, which the inside test
  // below depends on.
  const OvGeVector3d tan1 = c1 && c1->sense() == REVERSED ? -d : d;
  const OvGeVector3d tan2 = c2 && c2->sense() == REVERSED ? -d : d;
  const OvGeVector3d a = tan1.crossProduct(dir1).normal();
  const OvGeVector3d b = tan2.crossProduct(dir2).normal();
  // On a concave edge the projections point out of the faces, and this sum comes out positive. In
  // the box example a + b is (1,0,1) against (-1,0,-1), which gives -2, so nothing is turned.
  if ((dir1 + dir2).dotProduct(a + b) > 0) {
    dir1 = -dir1;
    dir2 = -dir2;
  }
  // Done last, since the steps above pair dir1 with the first face. A face that is not on the edge
  // leaves the order as it is.
  if (face && face == second) std::swap(dir1, dir2);
  return Vorn::eOK;
}
