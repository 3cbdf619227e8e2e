// Face parameter boxes, loop and surface queries, edge ends and directions,
// and coedges in their face's parameter plane.
#include <BRepAdaptor_Curve.hxx>
#include <BRepTools.hxx>
#include <BRep_Tool.hxx>
#include <Geom2d_Curve.hxx>
#include <TopExp_Explorer.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Wire.hxx>
#include <algorithm>
#include <cmath>

#include "standin/kernel/model/body_rep.h"
#include "standin/kernel/geometry/geom_reps.h"
#include "kernel/api.h"
#include "standin/kernel/model/occt_util.h"

namespace {
// Answers questions about edges, coedges, loops and faces by reading the OCCT shapes bound to
// them. OCCT evaluates along the underlying curve, while a model edge or coedge may run against
// it, so senses become factors of 1 or -1 that are applied to parameters and derivatives. The
// direction and evaluation functions report an edge without a usable curve by a zero vector, a
// fallback point or a zero return. The functions returning an outcome instead raise errors inside
// api_call, which is why their helpers may raise freely.
double sign_of(REVBIT sense) { return sense == REVERSED ? -1.0 : 1.0; }

position mapped(const position& p, const transf* t) { return t ? p * *t : p; }
vector mapped(const vector& v, const transf* t) { return t ? v * *t : v; }

// The edge's curve point and derivative at curve parameter c, in body
// coordinates; false for an edge without a curve.
bool edge_curve_d1(const EDGE* edge, double c, position& p, vector& d) {
  // The body is checked first because the bound shape is looked up only for edges that have one.
  // On a false return p and d are unchanged, since they are assigned after the evaluation has
  // succeeded.
  if (!edge || !edge->owning_body()) return false;
  const TopoDS_Edge& e = bound_shape(edge);
  if (BRep_Tool::Degenerated(e)) return false;
  double f, l;
  if (BRep_Tool::Curve(e, f, l).IsNull()) return false;
  try {
    BRepAdaptor_Curve a(e);
    gp_Pnt q;
    gp_Vec v;
    a.D1(c, q, v);
    p = from_occ(q);
    d = from_occ(v);
    return true;
  } catch (const Standard_Failure&) {
    return false;
  }
}

// A null coedge, or one without a loop, gives null instead of failing, so callers can compare the
// result directly with a face.
const FACE* face_of(const COEDGE* c) {
  const LOOP* l = c ? c->loop() : nullptr;
  return l ? l->face() : nullptr;
}

Handle(Geom2d_Curve) pcurve_of(const COEDGE* coedge, const FACE* face) {
  double a, b;
  return occ_pcurve(coedge, face, a, b);
}

// Raises rather than returns on a bad face, so it must run inside api_call. The error tells a null
// pointer (1), another kind of entity (2) and a face without a body (9) apart.
FACE* checked_face(FACE* face) {
  if (!face) raise_api_error(1);
  if (!is_FACE(face)) raise_api_error(2);
  if (!face->owning_body()) raise_topology_error(9);
  return face;
}
}  // namespace

// Coedge and face must not be null. A seam edge has two parameter curves on the same face, and
// OCCT picks one by the edge's orientation, so both senses are combined: two reversed senses give
// -1 * -1 = 1, hence forward. The face is set forward because a reversed face would swap the
// choice. A null result leaves no usable range in first and last.
Handle(Geom2d_Curve) occ_pcurve(const COEDGE* coedge, const FACE* face, double& first, double& last) {
  const EDGE* edge = coedge->edge();
  if (!edge || !edge->owning_body() || !face->owning_body()) return nullptr;
  const double s = sign_of(edge->sense()) * sign_of(coedge->sense());
  try {
    TopoDS_Edge e = TopoDS::Edge(bound_shape(edge).Oriented(s > 0 ? TopAbs_FORWARD : TopAbs_REVERSED));
    TopoDS_Face f = TopoDS::Face(bound_shape(face).Oriented(TopAbs_FORWARD));
    return BRep_Tool::CurveOnSurface(e, f, first, last);
  } catch (const Standard_Failure&) {
    return nullptr;
  }
}

// --- EDGE members --------------------------------------------------------------

COEDGE* EDGE::coedge(const FACE* face) const {
  if (!face || !coedge_) return nullptr;
  COEDGE* c = coedge_;
  // The partners may form a ring or end in null, and the walk stops at either. On a seam, where
  // two coedges lie on the same face, the first one met is returned.
  do {
    if (face_of(c) == face) return c;
    c = c->partner();
  } while (c && c != coedge_);
  return nullptr;
}

vector EDGE::mid_point_deriv(int order) const {
  if (!body_) return vector();
  const TopoDS_Edge& e = bound_shape(this);
  if (BRep_Tool::Degenerated(e)) return vector();
  double f, l;
  if (BRep_Tool::Curve(e, f, l).IsNull()) return vector();
  try {
    BRepAdaptor_Curve a(e);
    // The order is clamped, so 0 gives the first derivative and 5 the second.
    return from_occ(a.DN(range_.mid_pt(), std::clamp(order, 1, 2)));
  } catch (const Standard_Failure&) {
    return vector();
  }
}

// --- Edge ends and directions ---------------------------------------------------

position edge_start_pos(const EDGE* edge, const transf* t) { return mapped(edge->start_pos(), t); }
position edge_end_pos(const EDGE* edge, const transf* t) { return mapped(edge->end_pos(), t); }

namespace {
// The unit tangent the way the edge runs, at its start or end.
unit_vector edge_end_tangent(const EDGE* edge, bool at_start, const transf* t) {
  position p;
  vector d;
  const bool reversed = edge->sense() == REVERSED;
  // A reversed edge starts where its curve range ends. With curve parameters 0 to 5, its start is
  // at 5 and its end at 0, and the derivative is negated below to point along the edge.
  const double c = reversed == at_start ? edge->end_param() : edge->start_param();
  if (!edge_curve_d1(edge, c, p, d)) return unit_vector(0, 0, 0);
  return unit_vector(mapped(reversed ? -d : d, t));
}
}  // namespace

unit_vector edge_start_dir(const EDGE* edge, const transf* t) { return edge_end_tangent(edge, true, t); }
unit_vector edge_end_dir(const EDGE* edge, const transf* t) { return edge_end_tangent(edge, false, t); }

// The parameter is taken as the curve's own, with no sense applied. An edge without a curve falls
// back to its start position.
position edge_param_pos(const EDGE* edge, double t, const transf* tr) {
  position p;
  vector d;
  if (!edge_curve_d1(edge, t, p, d)) return mapped(edge->start_pos(), tr);
  return mapped(p, tr);
}

// The parameter runs along the coedge, so s * t turns it into the curve's parameter and s * d
// turns the derivative the same way. For a forward edge with a reversed coedge, t = -2 evaluates
// the curve at 2 and negates its tangent.
unit_vector coedge_in_dir(const COEDGE* coedge, double t, const transf* tr, const double*) {
  const EDGE* edge = coedge ? coedge->edge() : nullptr;
  if (!edge) return unit_vector(0, 0, 0);
  const double s = sign_of(edge->sense()) * sign_of(coedge->sense());
  position p;
  vector d;
  if (!edge_curve_d1(edge, s * t, p, d)) return unit_vector(0, 0, 0);
  return unit_vector(mapped(s * d, tr));
}

// --- Coedges in the parameter plane -----------------------------------------------

int QVR_FACE_PARAM::evaluate_coedge(COEDGE* coedge, double t, int, int nd, par_pos& uv, par_vec* derivs, const int*) {
  note_call("QVR_FACE_PARAM::evaluate_coedge");
  // The coedge must lie on this very face, because a parameter curve has meaning only in the plane
  // of the face it belongs to.
  if (!coedge || !face_ || face_of(coedge) != face_ || !std::isfinite(t)) return 0;
  Handle(Geom2d_Curve) pc = pcurve_of(coedge, face_);
  if (pc.IsNull()) return 0;
  const double s = sign_of(coedge->edge()->sense()) * sign_of(coedge->sense());
  try {
    gp_Pnt2d p;
    gp_Vec2d d;
    pc->D1(s * t, p, d);
    uv = par_pos(p.X(), p.Y());
    // By the chain rule the derivative of pc(s * t) carries the factor s. Only the first
    // derivative is written, even when nd is higher.
    if (nd >= 1 && derivs) derivs[0] = par_vec(s * d.X(), s * d.Y());
    return 1;
  } catch (const Standard_Failure&) {
    return 0;
  }
}

// --- QVR_QUERY ----------------------------------------------------------------------

outcome QVR_QUERY::param_range(FACE* face, par_box& range) {
  return api_call("QVR_QUERY::param_range", bb_none, [&] {
    checked_face(face);
    occt_guard([&] {
      double u0, u1, v0, v1;
      BRepTools::UVBounds(TopoDS::Face(bound_shape(face).Oriented(TopAbs_FORWARD)), u0, u1, v0, v1);
      range = par_box(interval(u0, u1), interval(v0, v1));
    });
  });
}

outcome QVR_QUERY::get_surface(FACE* face, const surface*& surf) {
  // Cleared before the call, so a failure leaves null. A face without geometry succeeds and gives
  // null too, so callers must test the pointer as well as the outcome.
  surf = nullptr;
  return api_call("QVR_QUERY::get_surface", bb_none, [&] {
    checked_face(face);
    if (SURFACE* g = face->geometry()) surf = &g->equation();
  });
}

namespace {
// Whether the loop bounds its face from outside (see is_loop_external);
// raises for a null loop or one without a face or edges.
bool loop_external(LOOP* loop) {
  if (!loop) raise_api_error(1);
  FACE* face = loop->face();
  COEDGE* first = loop->start();
  if (!face || !first || !first->edge()) raise_topology_error(6);
  bool external = false;
  occt_guard([&] {
    const TopoDS_Face f = TopoDS::Face(bound_shape(face).Oriented(TopAbs_FORWARD));
    const TopoDS_Wire outer = BRepTools::OuterWire(f);
    // A loop on the outer wire is external.
    for (COEDGE* c = first; c; c = c->next()) {
      if (c->edge() && c->edge()->owning_body())
        for (TopExp_Explorer x(outer, TopAbs_EDGE); x.More(); x.Next())
          if (x.Current().IsSame(bound_shape(c->edge()))) {
            external = true;
            // Leaves only the guarded lambda; the answer is returned after it.
            return;
          }
      if (c->next() == first) break;
    }
    // A loop that runs once round a periodic direction bounds a band.
    SURFACE* g = face->geometry();
    if (!g) return;
    const surface& s = g->equation();
    for (int dir = 0; dir < 2 && !external; ++dir) {
      const double period = dir == 0 ? s.param_period_u() : s.param_period_v();
      if (period <= 0) continue;
      // If no coedge has a parameter curve, hi stays below lo and the loop cannot pass as a full
      // turn.
      double lo = 1e300, hi = -1e300;
      for (COEDGE* c = first; c; c = c->next()) {
        Handle(Geom2d_Curve) pc = pcurve_of(c, face);
        const EDGE* e = c->edge();
        if (!pc.IsNull() && e)
          for (int i = 0; i <= 16; ++i) {
            // Seventeen evenly spaced samples, both ends included, so a single closed edge shows
            // its full span.
            const gp_Pnt2d p = pc->Value(e->start_param() + (e->end_param() - e->start_param()) * i / 16.0);
            const double w = dir == 0 ? p.X() : p.Y();
            lo = std::min(lo, w), hi = std::max(hi, w);
          }
        if (c->next() == first) break;
      }
      // A circle round a cylinder spans 0 to 2 pi and passes, the margin absorbing rounding, while
      // a small hole spanning 0.5 does not.
      external = hi - lo >= period - 1e-6;
    }
  });
  return external;
}
}  // namespace

outcome QVR_QUERY::is_loop_external(LOOP* loop, bool& external) {
  return api_call("QVR_QUERY::is_loop_external", bb_none, [&] { external = loop_external(loop); });
}

// The answer pointer may be null: the loop is still examined, so its errors come back in the
// outcome.
outcome api_loop_external(LOOP* loop, bool* external) {
  return api_call("api_loop_external", bb_none, [&] {
    const bool answer = loop_external(loop);
    if (external) *external = answer;
  });
}

outcome QVR_QUERY::get_loops(FACE* face, ENTITY_LIST& loops) {
  return api_call("QVR_QUERY::get_loops", bb_none, [&] {
    if (!face) raise_api_error(1);
    if (!is_FACE(face)) raise_api_error(2);
    // Loops form a list ending in null, unlike the coedges of a loop, which may close into a ring.
    for (LOOP* l = face->loop(); l; l = l->next()) loops.add(l);
  });
}

outcome QVR_QUERY::get_edges(LOOP* loop, ENTITY_LIST& edges) {
  return api_call("QVR_QUERY::get_edges", bb_none, [&] {
    if (!loop) raise_api_error(1);
    if (!is_LOOP(loop)) raise_api_error(2);
    COEDGE* first = loop->start();
    for (COEDGE* c = first; c; c = c->next()) {
      if (c->edge()) edges.add(c->edge());
      // Without this stop a closed loop would be walked forever. A loop with no start coedge adds
      // nothing and still succeeds.
      if (c->next() == first) break;
    }
  });
}
