// Curve entities and their edges, and the edges and wires the curve
// functions make.
#include "solidbridge/crvutil.h"

#include <cmath>
#include <vector>

#include "kernel/api.h"
#include "kernel/construct.h"
#include "solidbridge/darray.h"
#include "solidbridge/modlmessages.h"
#include "solidbridge/modlreport.h"

namespace {
using crvutil::kAcisSourceFile;
using crvutil::kSourceFile;

// The wire a body stands for: its own first wire, else that of its first
// lump's first shell.
WIRE* curveWire(const BODY* body) {
  if (WIRE* own = body->wire()) return own;
  LUMP* lump = body->lump();
  SHELL* shell = lump ? lump->shell() : nullptr;
  return shell ? shell->wire() : nullptr;
}

bool reportedWith(outcome& result, unsigned contextId, bool flag, const WCHAR* file, int line) {
  // The string has to outlive the report, which reads it through c_str().
  const std::u16string context = modelerMessageText(contextId);
  return modelerReportOutcome(result, context.c_str(), flag, file, line);
}

// A one-edge wire of the edge, reported with context 8126; the edge is
// deleted when no wire comes of it.
BODY* oneEdgeWire(EDGE* edge, unsigned contextId, const WCHAR* file, int line) {
  BODY* body = nullptr;
  outcome result = api_make_ewire(1, &edge, body, nullptr);
  if (!reportedWith(result, contextId, true, file, line)) {
    // Without a wire the edge would belong to nothing, so callers hand over an edge they own and
    // must not use it after a null result.
    api_del_entity(edge);
    return nullptr;
  }
  return body;
}

// Adds whole periods of p to t until it lies within [lo, hi] where it can:
// the loops "while t < lo add p; while t > hi subtract p" in one step each.
double shiftByPeriods(double t, double lo, double hi, double p) {
  if (!std::isfinite(t) || !(p > 0)) return t;
  // With lo = 0 and p = 6.283, t = -7 needs ceil(7 / 6.283) = 2 periods and becomes 5.566.
  if (t < lo) t += std::ceil((lo - t) / p) * p;
  if (t < lo) t += p;  // rounding of the step
  // The upper bound is applied last and wins when the range is shorter than a period: for [0, 1]
  // and p = 6.283, t = -3 first rises to 3.283 and then returns to -3.
  if (t > hi) t -= std::ceil((t - hi) / p) * p;
  if (t > hi) t -= p;
  return t;
}
}  // namespace

interval edgeParamRange(const EDGE* edge) {
  const interval r = edge->param_range();
  // An empty interval has no ends to negate and is passed through.
  if (edge->sense() != REVERSED || r.empty()) return r;
  // The ends are swapped as well as negated to stay in ascending order: [2, 5] becomes [-5, -2].
  return interval(-r.end_pt(), -r.start_pt());
}

EDGE* entityToEdge(const ENTITY* e) {
  if (!e) return nullptr;
  if (e->identity(0) == BODY_TYPE) {
    WIRE* wire = curveWire(static_cast<const BODY*>(e));
    // A wire of several edges is represented by its first coedge alone; getWireEnds is the
    // function that walks the chain.
    COEDGE* first = wire ? wire->coedge() : nullptr;
    return first ? first->edge() : nullptr;
  }
  // Level 1 of the type hierarchy also matches types derived from EDGE, such as tolerant edges.
  // The const is dropped because callers edit the edge they get.
  if (e->identity(1) == EDGE_TYPE) return const_cast<EDGE*>(static_cast<const EDGE*>(e));
  return nullptr;
}

bs3_curve curveSpline(const ENTITY* curve) {
  EDGE* edge = entityToEdge(curve);
  CURVE* c = edge ? edge->geometry() : nullptr;
  if (!c || !is_INTCURVE(c)) return nullptr;
  bs3_curve spline = nullptr;
  // If the kernel fails inside the frame, spline keeps its null and the curve counts as no spline.
  kernel_frame(bb_none, [&] { spline = static_cast<const intcurve&>(c->equation()).cur(); });
  return spline;
}

BODY* subentEdgeToWireBody(const ENTITY* e) {
  EDGE* edge = entityToEdge(e);
  EDGE* copy = nullptr;
  // Tolerant edges need their own call to become ordinary wire edges. Either way the wire is built
  // on a new edge and the source stays where it is.
  outcome result = is_edge_tolerant(edge) ? api_make_edge_for_wire(edge, copy, 1, nullptr) : api_edge(edge, copy);
  if (!modelerReportOutcome(result, nullptr, false, kSourceFile, __LINE__)) return nullptr;
  BODY* body = nullptr;
  api_make_ewire(1, &copy, body, nullptr);
  return body;
}

int getWireEnds(const ENTITY* e, EDGE*& first, EDGE*& last) {
  first = last = nullptr;
  if (!e) return 0;
  if (e->identity(0) == BODY_TYPE) {
    WIRE* wire = curveWire(static_cast<const BODY*>(e));
    COEDGE* c0 = wire ? wire->coedge() : nullptr;
    if (!c0) return 0;
    COEDGE* head = c0;
    // Walks back to the start of an open chain, which ends at a null or self-linked coedge. In a
    // closed loop c0, c1, c2 the walk stops on meeting c0 again, so head is c1, and the forward
    // walk then ends with c0 as the last edge and a count of 3.
    while (COEDGE* p = head->previous()) {
      if (p == c0 || p == head) break;
      head = p;
    }
    first = head->edge();
    int count = 1;
    COEDGE* c = head;
    while (COEDGE* n = c->next()) {
      // Meeting head again closes the loop; without this test the walk round a closed wire would
      // not end.
      if (n == head || n == c) break;
      c = n;
      ++count;
    }
    last = c->edge();
    return count;
  }
  if (e->identity(1) == EDGE_TYPE) {
    first = last = const_cast<EDGE*>(static_cast<const EDGE*>(e));
    return 1;
  }
  return 0;
}

void fixCurveParam(EDGE* edge, double& t) {
  if (!edge || !edge->geometry()) return;
  const interval range = edgeParamRange(edge);
  // The range is widened at both ends so that a parameter off by rounding is not moved by a whole
  // period.
  const double lo = range.start_pt() - crvutil::kParamTol;
  const double hi = range.end_pt() + crvutil::kParamTol;
  CURVE* c = edge->geometry();
  const int type = c->identity(2);
  if (type == ELLIPSE_TYPE) {
    // For an ellipse edge over [0, 3.1416], t = 7 becomes 0.717.
    t = shiftByPeriods(t, lo, hi, crvutil::kTwoPi);
  } else if (type == INTCURVE_TYPE) {
    if (c->equation().periodic()) {
      t = shiftByPeriods(t, lo, hi, hi - lo);
    } else if (t < lo) {
      // The value given is the widened end, 1e-7 outside the edge's own range. Curves that are
      // neither ellipses nor splines keep t as it is.
      t = lo;
    } else if (t > hi) {
      t = hi;
    }
  }
}

void setEdgeParamRange(EDGE* edge, double start, double end) {
  if (!edge) return;
  kernel_frame(bb_normal, [&] {
    if (!edge->start() || !edge->end() || !edge->geometry()) return;
    const bool reversed = edge->sense() == REVERSED;
    // Turns edge parameters into curve parameters: 2..5 becomes -5..-2, still ascending. The edge
    // counts as forward while its ends and limits are set, and its sense is put back as the last
    // step.
    if (reversed) {
      const double s = start;
      start = -end;
      end = -s;
      edge->set_sense(FORWARD, true);
    }
    const curve& eq = edge->geometry()->equation();
    const position pS = eq.eval_position(start);
    const position pE = eq.eval_position(end);
    const double apartSq = (pS - pE).len_sq();
    VERTEX* startV = edge->start();
    VERTEX* endV = edge->end();
    // One shared vertex cannot stand at two places, so a closed edge whose new ends are more than
    // 1e-7 apart gets a second one. Its point at the origin is only provisional and is moved to pE
    // below.
    if (apartSq > crvutil::kPointTolSq && startV == endV) {
      endV = new VERTEX(new APOINT(position(0, 0, 0)));
      endV->set_edge(edge, true);
    } else if (apartSq <= crvutil::kPointTolSq && startV != endV) {
      // The ends now coincide, so the end vertex is discarded and the start vertex serves both.
      endV->lose();
      endV = startV;
    }
    startV->geometry()->set_coords(pS);
    endV->geometry()->set_coords(pE);
    edge->set_start(startV, true, false);
    edge->set_end(endV, true, true);
    curve& limited = edge->geometry()->equation_for_update();
    // Earlier limits come off first, so that the new interval applies to the unrestricted curve
    // and not to an already cut one.
    limited.unlimit();
    limited.limit(interval(start, end));
    if (reversed) edge->set_sense(REVERSED, true);
  });
}

BODY* makeCubicWireBody(int count, const position* points, double fitTolerance, const vector* startTangent,
                        const vector* endTangent) {
  unit_vector start, end;
  // A tangent shorter than the kernel's resolution has no usable direction to normalise and is
  // treated as not given.
  const bool useStart = startTangent && startTangent->len() >= get_resabs();
  const bool useEnd = endTangent && endTangent->len() >= get_resabs();
  if (useStart) start = normalise(*startTangent);
  if (useEnd) end = normalise(*endTangent);
  EDGE* edge = nullptr;
  outcome result =
      api_mk_ed_cubic(count, points, useStart ? &start : nullptr, useEnd ? &end : nullptr, fitTolerance, edge);
  if (!reportedWith(result, modlmsg::kCubicFailed, true, kAcisSourceFile, __LINE__)) return nullptr;
  return oneEdgeWire(edge, modlmsg::kWireFailed, kAcisSourceFile, __LINE__);
}

BODY* makeSplineWireFromControlPoints(int degree, int rational, int closed, int periodic, int count,
                                      const position* controlPoints, int knotCount, const double* knots,
                                      const double* weights, double pointTolerance, double knotTolerance) {
  EDGE* edge = nullptr;
  // The kernel takes weights before knots, the reverse of this function's own order. Both are
  // pointers to double, so the compiler would not notice an exchange.
  outcome result = api_mk_ed_int_ctrlpts(degree, rational, closed, periodic, count, controlPoints, weights,
                                         pointTolerance, knotCount, knots, knotTolerance, edge);
  if (!reportedWith(result, modlmsg::kControlPointSplineFailed, true, kAcisSourceFile, __LINE__)) return nullptr;
  return oneEdgeWire(edge, modlmsg::kWireFailed, kAcisSourceFile, __LINE__);
}

EDGE* edgeFromBs3Curve(bs3_curve spline) {
  if (!spline) return nullptr;
  EDGE* edge = nullptr;
  outcome result = api_mk_ed_bs3_curve(spline, edge);
  reportedWith(result, modlmsg::kSplineEdgeFailed, true, kSourceFile, __LINE__);
  return edge;
}

BODY* wireFromBs3Curve(bs3_curve spline, const EDGE* source) {
  EDGE* edge = nullptr;
  if (source) {
    // The wire takes over its edge, and oneEdgeWire deletes that edge on failure, so source itself
    // must not be handed over. The spline is not read in this case.
    api_edge(const_cast<EDGE*>(source), edge);
  } else {
    edge = edgeFromBs3Curve(spline);
  }
  if (!edge) return nullptr;
  return oneEdgeWire(edge, modlmsg::kSplineWireFailed, kSourceFile, __LINE__);
}

BODY* wireFromEdgeArray(const Darray& edges) {
  const int n = edges.count();
  std::vector<EDGE*> array(static_cast<size_t>(n));
  // The cast is unchecked: the array must hold edges only.
  for (int i = 0; i < n; ++i) array[static_cast<size_t>(i)] = static_cast<EDGE*>(edges[i]);
  BODY* body = nullptr;
  outcome result = api_make_ewire(n, array.data(), body, nullptr);
  // Unlike oneEdgeWire, a failure here deletes nothing, and the edges remain the caller's concern.
  if (!reportedWith(result, modlmsg::kSplineWireFailed, false, kSourceFile, __LINE__)) return nullptr;
  return body;
}
