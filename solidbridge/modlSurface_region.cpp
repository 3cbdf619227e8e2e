// Whole faces and bodies of the surface API: a planar face rebuilt as a
// region from copies of its loops, sheets whose faces disagree along an
// edge turned to agree, and how two coedges of an edge continue into a
// nearby edge.
#include <limits>
#include <vector>

#include "host/gematrix3d.h"
#include "kernel/api.h"
#include "kernel/heal.h"
#include "solidbridge/collectors.h"
#include "solidbridge/crvutil.h"
#include "solidbridge/darray.h"
#include "solidbridge/modlSurface.h"
#include "solidbridge/modlcopy.h"
#include "solidbridge/modldelete.h"
#include "solidbridge/modldistances.h"
#include "solidbridge/modlreport.h"
#include "solidbridge/modlwires.h"

namespace {
// The caller passes its own __LINE__, so the report points at the failing kernel call rather than
// at this helper; callers take false as failure.
bool reported(outcome& result, const WCHAR* context, int line) {
  return modelerReportOutcome(result, context, true, modlSurface::kSourceFile, line);
}

// Null entries are skipped, so a caller can pass a body pointer that was never set, as happens
// with the outer wire before its loop has been reached.
void deleteAll(const std::vector<BODY*>& bodies) {
  for (BODY* b : bodies)
    if (b) modelerDeleteEntity(b);
}

// Copies of the loop's edges; on a failed copy those made are deleted and
// false comes back.
bool copyEdges(const ENTITY_LIST& edges, Darray& copies) {
  for (int i = 0; i < edges.count(); ++i) {
    ENTITY* copy = nullptr;
    if (modeler_copy_single_ent(edges[i], copy, OvGeMatrix3d::kIdentity) != Vorn::eOK) {
      for (int j = 0; j < copies.count(); ++j) modelerDeleteEntity(static_cast<ENTITY*>(copies[j]));
      copies.clear();
      return false;
    }
    copies.append(copy);
  }
  return true;
}

// The takeoff direction of the coedge at edge parameter t of its edge.
unit_vector takeoff(const COEDGE* coedge, double t) {
  // The kernel call wants the coedge's own parameter, so t is converted first.
  return coedge_in_dir(coedge, coedgeParam(t, coedge->edge(), coedge));
}
}  // namespace

// Turns each usable loop into a wire body built from copied edges, then covers the wires with one
// sheet. The face is only read. Exactly one external loop is required; the other loops become
// inner wires. On failure the wires made so far are deleted through fail.
Vorn::ErrorStatus modelerFaceToRegion(FACE* face, BODY*& region) {
  if (!face) return Vorn::eInvalidInput;
  ENTITY_LIST loops;
  outcome got = QVR_QUERY::get_loops(face, loops);
  if (!reported(got, nullptr, __LINE__) || loops.count() == 0) return Vorn::eInvalidInput;

  Vorn::ErrorStatus result = Vorn::eOK;
  bool copyFailed = false;
  LOOP* external = nullptr;
  BODY* outer = nullptr;
  std::vector<BODY*> inner;
  // Wires made so far are temporaries until the sheet takes them.
  auto fail = [&](Vorn::ErrorStatus status) {
    deleteAll(inner);
    deleteAll({outer});
    return status;
  };
  for (int i = 0; i < loops.count(); ++i) {
    LOOP* loop = static_cast<LOOP*>(loops[i]);
    COEDGE* first = loop->start();
    // A loop without edge geometry, such as one reduced to a point, has no curve to copy and is
    // left out. A face with only such loops ends at the check for a missing outer wire.
    if (!first || !first->edge() || !first->edge()->geometry()) continue;
    bool isExternal = false;
    api_loop_external(loop, &isExternal);
    if (isExternal) {
      if (external) return fail(Vorn::eInvalidInput);
      external = loop;
    }
    ENTITY_LIST edges;
    outcome listed = QVR_QUERY::get_edges(loop, edges);
    if (!reported(listed, nullptr, __LINE__)) return fail(Vorn::eInvalidInput);
    Darray copies;
    if (!copyFailed && !copyEdges(edges, copies)) {
      copyFailed = true;
      result = Vorn::eInvalidInput;
    }
    BODY* wire = nullptr;
    const Vorn::ErrorStatus made = modelerMakeWire(copies, wire);
    if (made != Vorn::eOK) {
      if (result == Vorn::eOK) result = made;
      // The copies stay the caller's when no wire took them.
      for (int j = 0; j < copies.count(); ++j) modelerDeleteEntity(static_cast<ENTITY*>(copies[j]));
    }
    if (!wire) return fail(Vorn::eInvalidInput);
    if (loop == external)
      outer = wire;
    else
      inner.push_back(wire);
  }
  if (result != Vorn::eOK) return fail(result);
  if (!outer) return fail(Vorn::eInvalidInput);

  ENTITY_LIST wires;
  // The outer wire goes in first, followed by the inner wires in loop order.
  wires.add(outer);
  for (BODY* w : inner) wires.add(w);
  region = nullptr;
  outcome covered = QVR_CONSTRUCT::sheet_from_coplanar_wires(wires, region, true);
  if (!reported(covered, nullptr, __LINE__)) {
    region = nullptr;
    return fail(Vorn::eInvalidInput);
  }
  return Vorn::eOK;
}

// Walks the ring of coedges around each edge and compares neighbours, which must run in opposite
// directions. If one runs from A to B, its partner must run from B to A; a partner also running
// from A to B gives true. An edge with a single coedge has nothing to disagree with.
bool bodyNeedsOrientationFix(BODY* body) {
  Darray edges;
  getAllBodyFaceEdges(body, edges, 0);
  for (int i = 0; i < edges.count(); ++i) {
    COEDGE* c0 = static_cast<EDGE*>(edges[i])->coedge();
    if (!c0) continue;
    for (COEDGE *c = c0, *p = c0->partner(); p && p != c0; c = p, p = p->partner()) {
      VERTEX* start = c->start();
      VERTEX* end = c->end();
      // On a closed edge start and end are the same vertex, so the vertices cannot show direction
      // and the pair is passed over.
      if (start != end && (p->start() != end || p->end() != start)) return true;
    }
  }
  return false;
}

Vorn::ErrorStatus modelerSurfaceFixOrientation(BODY* body, bool makeDoubleSided) {
  // A body that already agrees returns here with its face sides unchanged, even when
  // makeDoubleSided is set.
  if (!bodyNeedsOrientationFix(body)) return Vorn::eOK;
  kernel_frame(bb_normal, [&] {
    Darray faces;
    getAllFaces(body, faces, 0);
    for (int i = 0; i < faces.count(); ++i) {
      FACE* face = static_cast<FACE*>(faces[i]);
      // Every face is made single-sided before the shells are fixed, because only then does its
      // normal tell outside from inside. Double-sidedness comes back only through makeDoubleSided,
      // after the frame.
      face->set_sides(SINGLE_SIDED);
      face->set_cont(BOTH_OUTSIDE);
    }
    for (LUMP* lump = body->lump(); lump; lump = lump->next())
      for (SHELL* shell = lump->shell(); shell; shell = shell->next()) {
        outcome fixed = QVR_HEAL::fix_shell_orient(shell);
        reported(fixed, u"Cannot fix orientation.\n", __LINE__);
      }
  });
  if (makeDoubleSided) modelerMakeRegionDoubleSided(body);
  return Vorn::eOK;
}

// Sums, over five points of the edge, how well each coedge's face continues into the chosen
// candidate's face. Each term is the dot product of one takeoff direction with the reverse of the
// other: 1 when the faces continue straight on, 0 at a right angle, -1 when they fold onto each
// other. Both sums therefore lie between -5 and 5, and the larger marks the smoother continuation.
Vorn::ErrorStatus modelerCompareTakeoffVectors(EDGE* edge, COEDGE* first, COEDGE* second,
                                               const OvArray<EDGE*>& candidates, double& firstSum, double& secondSum) {
  if (!edge || !first || !second || candidates.isEmpty()) return Vorn::eInvalidInput;
  firstSum = secondSum = 0;
  CURVE* geometry = edge->geometry();
  if (!geometry) return Vorn::eInvalidInput;
  const curve& c = geometry->equation();
  const double t0 = edge->start_param();
  const double step = (edge->end_param() - t0) / 4;
  // The midpoint comes first because it selects the candidate. For parameters 0 to 4 the step is 1
  // and the order is 2, 0, 1, 3, 4.
  const double samples[5] = {t0 + 2 * step, t0, t0 + step, t0 + 3 * step, t0 + 4 * step};

  Vorn::ErrorStatus last = Vorn::eOK;
  EDGE* chosen = nullptr;
  double parameter = 0;
  for (int k = 0; k < 5; ++k) {
    const double t = samples[k];
    const OvGePoint3d point = crvutil::pointOf(c.eval_position(t));
    const unit_vector d1 = takeoff(first, t);
    const unit_vector d2 = takeoff(second, t);
    OvGePoint3d foot;
    if (k == 0) {
      double best = std::numeric_limits<double>::infinity();
      for (int i = 0; i < candidates.length(); ++i) {
        double at = 0, distance = std::numeric_limits<double>::infinity();
        last = modelerGetEdgePointDistance(candidates[i], point, foot, at, distance);
        // The strict comparison keeps the earlier candidate when two are equally near.
        if (last == Vorn::eOK && distance < best) best = distance, chosen = candidates[i], parameter = at;
      }
      if (!chosen || !chosen->coedge()) return Vorn::eInvalidInput;
    } else {
      double distance = 0;
      // Later samples measure only against the edge chosen at the midpoint, so all terms of both
      // sums refer to the same neighbour.
      last = modelerGetEdgePointDistance(chosen, point, foot, parameter, distance);
    }
    const unit_vector d3 = takeoff(chosen->coedge(), parameter);
    firstSum += d1 % -d3;
    secondSum += d2 % -d3;
  }
  return last;
}
