// Where curves meet: two edges within their ranges (OCCT's edge-edge
// intersector), two curves at zero distance (curve-curve extrema), and a
// spline with itself (in its plane by the 2d intersector, otherwise span
// against span).
#include <BRep_Tool.hxx>
#include <GCPnts_AbscissaPoint.hxx>
#include <GProp_PEquation.hxx>
#include <Geom2dAPI_InterCurveCurve.hxx>
#include <Geom2d_BSplineCurve.hxx>
#include <Geom2d_TrimmedCurve.hxx>
#include <GeomAPI_ExtremaCurveCurve.hxx>
#include <GeomAPI_ProjectPointOnCurve.hxx>
#include <GeomAdaptor_Curve.hxx>
#include <Geom_BSplineCurve.hxx>
#include <Geom_TrimmedCurve.hxx>
#include <IntRes2d_IntersectionPoint.hxx>
#include <IntRes2d_IntersectionSegment.hxx>
#include <IntTools_CommonPrt.hxx>
#include <IntTools_EdgeEdge.hxx>
#include <IntTools_Range.hxx>
#include <TColStd_Array1OfReal.hxx>
#include <TColgp_Array1OfPnt.hxx>
#include <TColgp_Array1OfPnt2d.hxx>
#include <TopoDS.hxx>
#include <algorithm>
#include <cmath>
#include <vector>

#include "standin/kernel/model/body_rep.h"
#include "standin/kernel/geometry/geom_reps.h"
#include "kernel/intersections.h"
#include "kernel/topology.h"
#include "standin/kernel/model/occt_util.h"

namespace {
struct meeting {
  position point;
  double t1, t2;
  curve_curve_rel low, high;
};

// The parameter range of a curve for telling records apart: a closed
// curve's ends are one point.
struct param_span {
  double first = 0, last = 0;
  bool closed = false;
  bool same(double t, double u) const {
    const double tol = 1e-9 * std::max(1.0, last - first);
    if (std::fabs(t - u) <= tol) return true;
    return closed && ((std::fabs(t - first) <= tol && std::fabs(u - last) <= tol) ||
                      (std::fabs(u - first) <= tol && std::fabs(t - last) <= tol));
  }
};

// The chain of the records in increasing first parameter; a point found
// twice (at both ends of a closed curve, or on two spans at a knot) once.
curve_curve_int* chain_of(std::vector<meeting> found, const param_span& s1, const param_span& s2) {
  std::stable_sort(found.begin(), found.end(), [](const meeting& a, const meeting& b) { return a.t1 < b.t1; });
  std::vector<meeting> kept;
  for (const meeting& m : found) {
    const bool again = std::any_of(kept.begin(), kept.end(), [&](const meeting& k) {
      return (k.point - m.point).len() <= get_resabs() && s1.same(k.t1, m.t1) && s2.same(k.t2, m.t2) &&
             k.low == m.low && k.high == m.high;
    });
    if (!again) kept.push_back(m);
  }
  curve_curve_int* head = nullptr;
  for (auto it = kept.rbegin(); it != kept.rend(); ++it)
    head = new curve_curve_int(head, it->point, it->t1, it->t2, it->low, it->high);
  return head;
}

// Crossing or touching: tangent when the curves' tangents there are parallel
// within resnor.
curve_curve_rel relation_at(const Handle(Geom_Curve) & c1, double t1, const Handle(Geom_Curve) & c2, double t2) {
  gp_Pnt p;
  gp_Vec d1, d2;
  c1->D1(t1, p, d1);
  c2->D1(t2, p, d2);
  if (d1.Magnitude() <= gp::Resolution() || d2.Magnitude() <= gp::Resolution()) return cur_cur_unknown;
  return d1.Normalized().Crossed(d2.Normalized()).Magnitude() <= get_resnor() ? cur_cur_tangent : cur_cur_normal;
}

// The edge in model coordinates with its curve.
struct model_edge {
  TopoDS_Edge shape;
  Handle(Geom_Curve) curve;
  double first = 0, last = 0;
  param_span span() const {
    return {first, last, curve->Value(first).Distance(curve->Value(last)) <= BRep_Tool::Tolerance(shape)};
  }
};

model_edge model_edge_of(const EDGE* edge) {
  if (!edge) raise_api_error(1);
  if (!is_EDGE(edge) || !edge->owning_body() || !edge->geometry()) raise_api_error(2);
  model_edge m;
  m.shape = TopoDS::Edge(model_shape(edge->owning_body(), bound_shape(edge)));
  m.curve = BRep_Tool::Curve(m.shape, m.first, m.last);
  if (m.curve.IsNull()) raise_api_error(2);
  return m;
}

// The point of least distance between the curves over the two ranges.
bool closest_between(const Handle(Geom_Curve) & c1, double a1, double b1, const Handle(Geom_Curve) & c2, double a2,
                     double b2, double& t1, double& t2, double& dist) {
  GeomAPI_ExtremaCurveCurve ext(c1, c2, a1, b1, a2, b2);
  if (ext.NbExtrema() == 0) return false;
  ext.LowerDistanceParameters(t1, t2);
  dist = ext.LowerDistance();
  return true;
}

// The distance from the first curve's point at t to the second curve within
// its range, its ends included.
double gap_at(const Handle(Geom_Curve) & c1, double t, const Handle(Geom_Curve) & c2, double a2, double b2) {
  const gp_Pnt p = c1->Value(t);
  double gap = std::min(p.Distance(c2->Value(a2)), p.Distance(c2->Value(b2)));
  GeomAPI_ProjectPointOnCurve proj(p, c2, a2, b2);
  if (proj.NbPoints() > 0) gap = std::min(gap, proj.LowerDistance());
  return gap;
}

// The parameter of the edge's point nearest to p, its ends included.
double nearest_param(const gp_Pnt& p, const model_edge& e) {
  double best = p.Distance(e.curve->Value(e.first)), param = e.first;
  if (p.Distance(e.curve->Value(e.last)) < best) best = p.Distance(e.curve->Value(e.last)), param = e.last;
  GeomAPI_ProjectPointOnCurve proj(p, e.curve, e.first, e.last);
  if (proj.NbPoints() > 0 && proj.LowerDistance() < best) param = proj.LowerDistanceParameter();
  return param;
}

// The stretch [a, b] of the first edge around a that lies on the second edge
// within tol; false when the curves part at once (a touch).
bool stretch_around(const model_edge& e1, const model_edge& e2, double tol, double& a, double& b) {
  auto on = [&](double t) { return gap_at(e1.curve, t, e2.curve, e2.first, e2.last) <= tol; };
  // How far the stretch reaches from t towards the end: bisection on where
  // the curves part.
  auto reach = [&](double t, double end) {
    if (on(end)) return end;
    double in = t, out = end;
    for (int i = 0; i < 60; ++i) {
      const double mid = 0.5 * (in + out);
      (on(mid) ? in : out) = mid;
    }
    return in;
  };
  const double t = a, step = 1e-3 * (e1.last - e1.first);
  const bool below = t - step >= e1.first && on(t - step), above = t + step <= e1.last && on(t + step);
  if (!below && !above) return false;
  a = below ? reach(t, e1.first) : t;
  b = above ? reach(t, e1.last) : t;
  return b > a;
}
}  // namespace

outcome api_inter_ed_ed(EDGE* edge1, EDGE* edge2, curve_curve_int*& inters) {
  inters = nullptr;
  return api_call("api_inter_ed_ed", bb_none, [&] {
    const model_edge e1 = model_edge_of(edge1), e2 = model_edge_of(edge2);
    std::vector<meeting> found;
    occt_guard([&] {
      IntTools_EdgeEdge ee(e1.shape, e2.shape);
      ee.Perform();
      if (!ee.IsDone()) raise_geometry_error(0);
      const double tol = std::max(BRep_Tool::Tolerance(e1.shape), BRep_Tool::Tolerance(e2.shape));
      const IntTools_SequenceOfCommonPrts& parts = ee.CommonParts();
      // The ends of a stretch along which the curves run together, each with
      // its parameter on the second curve.
      auto add_stretch = [&](double a1, double b1) {
        auto on_second = [&](double t) { return nearest_param(e1.curve->Value(t), e2); };
        found.push_back({from_occ(e1.curve->Value(a1)), a1, on_second(a1), cur_cur_unknown, cur_cur_coin});
        found.push_back({from_occ(e1.curve->Value(b1)), b1, on_second(b1), cur_cur_coin, cur_cur_unknown});
      };
      for (int i = 1; i <= parts.Length(); ++i) {
        const IntTools_CommonPrt& part = parts(i);
        if (part.Type() == TopAbs_VERTEX) {
          const double t1 = part.VertexParameter1(), t2 = part.VertexParameter2();
          const curve_curve_rel r = relation_at(e1.curve, t1, e2.curve, t2);
          double a1 = t1, b1 = t1;
          // The intersector may give a stretch of two curves that run
          // together as one point of it.
          if (r != cur_cur_tangent || !stretch_around(e1, e2, tol, a1, b1)) {
            found.push_back({from_occ(e1.curve->Value(t1)), t1, t2, r, r});
            continue;
          }
          add_stretch(a1, b1);
          continue;
        }
        if (part.Type() != TopAbs_EDGE || part.Ranges2().IsEmpty()) continue;
        const IntTools_Range r1 = part.Range1(), r2 = part.Ranges2().First();
        double a1 = r1.First(), b1 = r1.Last();
        const double a2 = r2.First(), b2 = r2.Last();
        auto gap = [&](double t) { return gap_at(e1.curve, t, e2.curve, e2.first, e2.last); };
        if (gap(a1) > 2 * tol || gap(b1) > 2 * tol) {
          // The first range as given lies off the second curve (the
          // intersector may give it reversed): found again from the second.
          a1 = nearest_param(e2.curve->Value(a2), e1);
          b1 = nearest_param(e2.curve->Value(b2), e1);
          if (a1 > b1) std::swap(a1, b1);
        }
        // A stretch within tolerance that parts again inside it is a touch:
        // the curves are a tolerance apart at its ends and meet in between.
        const bool touch = gap(a1) > tol / 10 || gap(b1) > tol / 10;
        if (touch) {
          double t1 = 0.5 * (a1 + b1), t2 = 0.5 * (a2 + b2), dist = 0;
          closest_between(e1.curve, a1, b1, e2.curve, std::min(a2, b2), std::max(a2, b2), t1, t2, dist);
          found.push_back({from_occ(e1.curve->Value(t1)), t1, t2, cur_cur_tangent, cur_cur_tangent});
          continue;
        }
        add_stretch(a1, b1);
      }
    });
    inters = chain_of(std::move(found), e1.span(), e2.span());
  });
}

outcome api_intersect_curves(EDGE* edge1, EDGE* edge2, int bounded, curve_curve_int*& inters) {
  inters = nullptr;
  outcome result = api_call("api_intersect_curves", bb_none, [&] {
    const model_edge e1 = model_edge_of(edge1), e2 = model_edge_of(edge2);
    // The whole curves: one period of a closed one, a line far beyond the
    // other curve's reach.
    auto whole = [](const model_edge& e, const model_edge& other, double& a, double& b) {
      a = e.curve->FirstParameter();
      b = e.curve->LastParameter();
      if (Precision::IsInfinite(a) || Precision::IsInfinite(b)) {
        GeomAdaptor_Curve o(other.curve, other.first, other.last);
        const double reach =
            (e.curve->Value(e.first).Distance(other.curve->Value(other.first)) +
             GCPnts_AbscissaPoint::Length(o)) * 2 + (e.last - e.first);
        a = e.first - reach;
        b = e.last + reach;
      }
    };
    double a1 = e1.first, b1 = e1.last, a2 = e2.first, b2 = e2.last;
    if (!bounded) {
      whole(e1, e2, a1, b1);
      whole(e2, e1, a2, b2);
    }
    std::vector<meeting> found;
    occt_guard([&] {
      GeomAPI_ExtremaCurveCurve ext(e1.curve, e2.curve, a1, b1, a2, b2);
      const double tol = std::max(BRep_Tool::Tolerance(e1.shape), BRep_Tool::Tolerance(e2.shape));
      for (int i = 1; i <= ext.NbExtrema(); ++i) {
        if (ext.Distance(i) > tol) continue;
        double t1 = 0, t2 = 0;
        ext.Parameters(i, t1, t2);
        const curve_curve_rel r = relation_at(e1.curve, t1, e2.curve, t2);
        found.push_back({from_occ(e1.curve->Value(t1)), t1, t2, r, r});
      }
    });
    inters = chain_of(std::move(found), e1.span(), e2.span());
  });
  if (!result.ok()) {
    for (curve_curve_int* r = inters; r;) {
      curve_curve_int* next = r->next;
      delete r;
      r = next;
    }
    inters = nullptr;
  }
  return result;
}

namespace {
// The self-crossings of a planar spline through its image in its plane: the
// 2d intersector on each pair of its spans (a span against itself as well),
// leaving out the knot that neighbouring spans share.
void planar_self_int(const Handle(Geom_BSplineCurve) & c, const gp_Ax3& frame, std::vector<meeting>& found) {
  TColgp_Array1OfPnt2d poles(1, c->NbPoles());
  const gp_Pnt o = frame.Location();
  const gp_Dir x = frame.XDirection(), y = frame.YDirection();
  for (int i = 1; i <= c->NbPoles(); ++i) {
    const gp_Vec d(o, c->Pole(i));
    poles(i) = gp_Pnt2d(d.Dot(gp_Vec(x)), d.Dot(gp_Vec(y)));
  }
  TColStd_Array1OfReal knots(1, c->NbKnots());
  TColStd_Array1OfInteger mults(1, c->NbKnots());
  c->Knots(knots);
  c->Multiplicities(mults);
  Handle(Geom2d_BSplineCurve) flat;
  if (c->IsRational()) {
    TColStd_Array1OfReal weights(1, c->NbPoles());
    c->Weights(weights);
    flat = new Geom2d_BSplineCurve(poles, weights, knots, mults, c->Degree(), c->IsPeriodic());
  } else {
    flat = new Geom2d_BSplineCurve(poles, knots, mults, c->Degree(), c->IsPeriodic());
  }
  const double tol = get_resabs(), ptol = 1e-9 * std::max(1.0, c->LastParameter() - c->FirstParameter());
  const int spans = c->NbKnots() - 1;
  const bool closed = c->IsClosed() || c->IsPeriodic();
  auto add = [&](const IntRes2d_IntersectionPoint& p, curve_curve_rel low, curve_curve_rel high) {
    double t1 = p.ParamOnFirst(), t2 = p.ParamOnSecond();
    if (t1 > t2) std::swap(t1, t2);
    found.push_back({from_occ(c->Value(t1)), t1, t2, low, high});
  };
  auto at_junction = [&](double t1, double t2) {
    if (std::fabs(t1 - t2) <= ptol) return true;
    return closed && std::fabs(std::min(t1, t2) - c->FirstParameter()) <= ptol &&
           std::fabs(std::max(t1, t2) - c->LastParameter()) <= ptol;
  };
  for (int i = 1; i <= spans; ++i) {
    Handle(Geom2d_TrimmedCurve) a = new Geom2d_TrimmedCurve(flat, c->Knot(i), c->Knot(i + 1));
    for (int j = i; j <= spans; ++j) {
      Geom2dAPI_InterCurveCurve inter;
      if (i == j) {
        inter.Init(a, tol);
      } else {
        Handle(Geom2d_TrimmedCurve) b = new Geom2d_TrimmedCurve(flat, c->Knot(j), c->Knot(j + 1));
        inter.Init(a, b, tol);
      }
      const Geom2dInt_GInter& all = inter.Intersector();
      if (!all.IsDone()) continue;
      for (int k = 1; k <= all.NbPoints(); ++k) {
        const IntRes2d_IntersectionPoint& p = all.Point(k);
        if (!at_junction(p.ParamOnFirst(), p.ParamOnSecond())) add(p, cur_cur_normal, cur_cur_normal);
      }
      for (int k = 1; k <= all.NbSegments(); ++k) {
        const IntRes2d_IntersectionSegment& s = all.Segment(k);
        if (s.HasFirstPoint()) add(s.FirstPoint(), cur_cur_unknown, cur_cur_coin);
        if (s.HasLastPoint()) add(s.LastPoint(), cur_cur_coin, cur_cur_unknown);
      }
    }
  }
}

// The self-crossings of any spline: each span against the spans that are not
// its neighbours (around the ends of a closed one as well).
void spatial_self_int(const Handle(Geom_BSplineCurve) & c, std::vector<meeting>& found) {
  const int spans = c->NbKnots() - 1;
  const bool closed = c->IsClosed() || c->IsPeriodic();
  for (int i = 1; i <= spans; ++i)
    for (int j = i + 2; j <= spans; ++j) {
      if (closed && i == 1 && j == spans) continue;
      GeomAPI_ExtremaCurveCurve ext(c, c, c->Knot(i), c->Knot(i + 1), c->Knot(j), c->Knot(j + 1));
      for (int k = 1; k <= ext.NbExtrema(); ++k) {
        if (ext.Distance(k) > get_resabs()) continue;
        double t1 = 0, t2 = 0;
        ext.Parameters(k, t1, t2);
        const curve_curve_rel r = relation_at(c, t1, c, t2);
        found.push_back({from_occ(c->Value(t1)), t1, t2, r, r});
      }
    }
}
}  // namespace

curve_curve_int* bs3_curve_self_int(bs3_curve cur) {
  api_entry("bs3_curve_self_int");
  if (!cur) raise_api_error(2);
  const Handle(Geom_BSplineCurve)& c = cur->rep().c;
  std::vector<meeting> found;
  occt_guard([&] {
    TColgp_Array1OfPnt poles(1, c->NbPoles());
    c->Poles(poles);
    GProp_PEquation shape(poles, get_resabs());
    if (shape.IsPlanar()) {
      const gp_Pln pl = shape.Plane();
      planar_self_int(c, pl.Position(), found);
    } else if (shape.IsLinear()) {
      // A spline along a line lies in every plane through it.
      const gp_Lin line = shape.Line();
      const gp_Dir d = line.Direction();
      const gp_Dir n = std::fabs(d.Z()) < 0.9 ? d.Crossed(gp::DZ()) : d.Crossed(gp::DX());
      planar_self_int(c, gp_Ax3(line.Location(), n, d), found);
    } else if (!shape.IsPoint()) {
      spatial_self_int(c, found);
    }
  });
  const param_span span{c->FirstParameter(), c->LastParameter(), c->IsClosed() || c->IsPeriodic()};
  return chain_of(std::move(found), span, span);
}
