// Planar offsets of a face's boundary and of wire curves, and helical
// spring edges.
#include <cmath>
#include <vector>

#include "kernel/api.h"
#include "kernel/curve_edits.h"
#include "kernel/offsets.h"
#include "solidbridge/collectors.h"
#include "solidbridge/crvacis.h"
#include "solidbridge/crvacis_edits.h"
#include "solidbridge/crvutil.h"
#include "solidbridge/darray.h"
#include "solidbridge/modlcurve.h"
#include "solidbridge/modldelete.h"
#include "solidbridge/modlmeasure.h"
#include "solidbridge/modlmessages.h"
#include "solidbridge/modlreport.h"
#include "solidbridge/modlwires.h"

namespace {
using crvutil::kAcisSourceFile;

// Works on copies, so the source face or wire stays as it was. The face route copies the edges,
// joins them into a wire, takes a normal that follows the face and edge senses, offsets the wire,
// compares lengths to see which side it landed on, and last thins the spline knots. The wire route
// splits a spline at its tangent breaks first and offsets the pieces instead. Temporary wires are
// deleted here, and the finished body passes to the caller through result.
constexpr unsigned kOffsetCurveFailed = 8131;

bool reported(outcome& result, bool flag, int line) {
  return modelerReportOutcome(result, nullptr, flag, kAcisSourceFile, line);
}

// Skips nulls, so a failure path can list a body that was perhaps not made yet.
void deleteAll(std::initializer_list<ENTITY*> entities) {
  for (ENTITY* e : entities)
    if (e) modelerDeleteEntity(e);
}

// The edge's coedge in a loop of the face; null when it has none there.
COEDGE* coedgeOn(EDGE* edge, FACE* face) {
  COEDGE* first = edge->coedge();
  // Walks the partner ring from the edge's first coedge. The walk ends at a null partner or on
  // coming back to the first, so both an unshared edge and a closed ring terminate.
  for (COEDGE* c = first; c;) {
    if (c->loop() && c->loop()->face() == face) return c;
    c = c->partner();
    if (c == first) break;
  }
  return nullptr;
}

// The unit normal of the face's plane as the offset sees the face: against
// a reversed face, and against a lone edge that runs against its coedge.
unit_vector offsetNormal(FACE* face, EDGE* firstEdge, int copies) {
  // The z axis stands in when the face has no surface or one that is not a plane.
  vector n(0, 0, 1);
  if (SURFACE* s = face->geometry(); s && is_PLANE(s)) n = static_cast<PLANE*>(s)->normal();
  if (face->sense() == REVERSED) n = -n;
  // With a single edge the wire has no neighbours to set its direction, so the coedge's sense
  // decides. A reversed face and a reversed coedge flip the normal twice and cancel out.
  if (copies == 1) {
    COEDGE* c = coedgeOn(firstEdge, face);
    if (!c) c = firstEdge->coedge();
    if (c && c->sense() == REVERSED) n = -n;
  }
  return unit_vector(n);
}

// Offers every interior knot of the offset's spline edges for removal.
Vorn::ErrorStatus removeSpareKnots(BODY* offset) {
  Darray edges;
  getAllBodyFaceEdges(offset, edges, 0);
  getAllWireEdges(offset, edges, 1);
  bool outOfMemory = false;
  for (int i = 0; i < edges.count(); ++i) {
    bs3_curve spline = edgeBs3Curve(static_cast<EDGE*>(edges[i]));
    if (!spline) continue;
    // Each spline gets a frame of its own, so a failure on one edge does not stop the work on the
    // others.
    outcome r = kernel_frame(bb_normal, [&] {
      QVR_BS3_CURVE_EDIT edit(spline);
      double* knots = nullptr;
      const int n = edit.get_distinct_knots(knots);
      // Leaves out the first and last distinct knots, which bound the curve. With 5 distinct
      // knots, indexes 1 to 3 are copied; with 2 or fewer the range is empty.
      std::vector<double> interior(knots + (n > 2 ? 1 : 0), knots + (n > 2 ? n - 1 : 0));
      delete[] knots;
      for (double k : interior) edit.remove_knot(k);
    });
    // Only running out of memory is remembered, and it is returned after the remaining edges have
    // had their turn. Any other failure just leaves that spline with the knots it has.
    if (r.error_number() == get_baseutil_mmgr_errmod().message_code(0)) outOfMemory = true;
  }
  return outOfMemory ? Vorn::eOutOfMemory : Vorn::eOK;
}
}  // namespace

Vorn::ErrorStatus modelerOffsetFace(FACE* face, double distance, GapClosureType gap, ENTITY*& result) {
  if (!face) return Vorn::eInvalidInput;
  Darray edges;
  if (Vorn::ErrorStatus s = getAllFaceEdges(face, edges, 0); s != Vorn::eOK) return s;
  Darray copies;
  EDGE* firstEdge = nullptr;
  for (int i = 0; i < edges.count(); ++i) {
    EDGE* edge = static_cast<EDGE*>(edges[i]);
    // An edge without a curve is passed over only if its two end vertices differ; one that starts
    // and ends at the same vertex is still copied.
    if (!edge->geometry() && edge->start() != edge->end()) continue;
    EDGE* copy = nullptr;
    outcome r = api_edge(edge, copy);
    if (!reported(r, true, __LINE__)) {
      // No wire holds the copies yet, so they have to be deleted one by one.
      for (int k = 0; k < copies.count(); ++k) modelerDeleteEntity(static_cast<ENTITY*>(copies[k]));
      return Vorn::eGeneralModelingFailure;
    }
    // Keeps the source edge, not its copy, because offsetNormal looks for a coedge in this face's
    // loops.
    if (!firstEdge) firstEdge = edge;
    copies.append(copy);
  }
  if (copies.count() == 0) return Vorn::eInvalidInput;
  const unit_vector normal = offsetNormal(face, firstEdge, copies.count());
  BODY* wire = wireFromEdgeArray(copies);
  if (!wire) return Vorn::eGeneralModelingFailure;
  double before = 0;
  outcome r = api_wire_len(wire, before);
  if (!reported(r, false, __LINE__)) {
    deleteAll({wire});
    return Vorn::eInvalidOffset;
  }
  BODY* offset = nullptr;
  QVR_OFFSET_PLANAR_WIRE maker(wire, normal);
  // Any gap type other than fillet or chamfer extends the neighbouring pieces.
  maker.set_gap_closure(gap == kGapFillet ? gap_arc : gap == kGapChamfer ? gap_straight : gap_extend);
  r = maker.compute(distance, offset);
  if (!reported(r, false, __LINE__)) {
    deleteAll({wire, offset});
    return Vorn::eInvalidOffset;
  }
  if (Vorn::ErrorStatus s = modelerCoverWire(offset, 1); s != Vorn::eOK) {
    deleteAll({wire, offset});
    return s;
  }
  double after = 0;
  if (Vorn::ErrorStatus s = modelerBodyLength(offset, after); s != Vorn::eOK) {
    deleteAll({wire, offset});
    return s;
  }
  // A positive distance is meant to lengthen the boundary and a negative one to shorten it. For a
  // 10 by 10 square, before is 40; if distance 2 gives 24, the offset went inward, so it is made
  // again with -2 to reach the outer side. Equal lengths keep the first result.
  if ((distance < 0 && after > before) || (distance > 0 && before > after)) {
    // The other side: made again, not covered.
    deleteAll({offset});
    offset = nullptr;
    r = api_offset_planar_wire(wire, -distance, normal, offset);
    if (!reported(r, false, __LINE__)) {
      deleteAll({wire, offset});
      return Vorn::eInvalidOffset;
    }
  }
  // The wire is the input of both attempts, so it can go only now.
  deleteAll({wire});
  // Set before the knots are thinned, so the caller receives the body even when the return value
  // is eOutOfMemory.
  result = offset;
  return removeSpareKnots(offset);
}

Vorn::ErrorStatus modelerOffsetCurve(ENTITY* wire, double distance, const OvGeVector3d& normal, ENTITY*& result) {
  const double length = normal.length();
  // Written as !(length > 0) so that a NaN length is refused along with zero; isfinite then
  // refuses infinity.
  if (!wire || !is_BODY(wire) || !(length > 0) || !std::isfinite(length)) return Vorn::eInvalidOffset;
  const unit_vector unit(crvutil::vectorOf(normal / length));
  BODY* input = static_cast<BODY*>(wire);
  BODY* pieces = nullptr;
  EDGE* edge = entityToEdge(wire);
  if (edge && edge->geometry() && is_INTCURVE(edge->geometry())) {
    int discontinuous = 0;
    if (modelerC1DiscontinuousEdgeToWireBody(edge, 0, discontinuous, pieces) != Vorn::eOK)
      return Vorn::eInvalidOffset;
    // The split body replaces the input only when a break was found; otherwise the caller's own
    // wire is offset.
    if (discontinuous && pieces) input = pieces;
  }
  BODY* offset = nullptr;
  outcome r = api_offset_planar_wire(input, distance, unit, offset);
  const std::u16string context = modelerMessageText(kOffsetCurveFailed);
  const bool ok = modelerReportOutcome(r, context.c_str(), false, kAcisSourceFile, __LINE__);
  // The pieces are a temporary and go whether or not the offset succeeded. The caller's wire is
  // not deleted.
  deleteAll({pieces});
  if (!ok) return Vorn::eInvalidOffset;
  result = offset;
  return Vorn::eOK;
}

Vorn::ErrorStatus modelerMakeSpring(double* const axisPoint, double* const axisDirection, double* const startPoint,
                                    double d1, double d2, double d3, int k, EDGE*& spring) {
  if (!axisPoint || !axisDirection || !startPoint) return Vorn::eGeneralModelingFailure;
  const double zero[1] = {0.0};
  // d3 and d2 travel as arrays of one element, matching the count of 1 in the call below.
  const double turns[1] = {d3}, angles[1] = {d2};
  const vector axis(axisDirection[0], axisDirection[1], axisDirection[2]);
  // A zero axis has no direction to normalise, so it is passed on as a zero vector.
  const unit_vector direction = axis.len() > 0 ? normalise(axis) : unit_vector(0, 0, 0);
  EDGE* made = nullptr;
  outcome r = api_edge_spring_taper(position(axisPoint[0], axisPoint[1], axisPoint[2]), direction,
                                    position(startPoint[0], startPoint[1], startPoint[2]), d1, k, 1, turns, angles,
                                    zero, zero, made);
  if (!made) return Vorn::eGeneralModelingFailure;
  if (!modelerReportOutcome(r, nullptr, false, kAcisSourceFile, __LINE__)) return Vorn::eGeneralModelingFailure;
  spring = made;
  return Vorn::eOK;
}
