// Constructions tangent to bs3 curves in a plane: offsets, fillet arcs
// (routine and interface object), circles tangent to three splines (or
// through their points) and lines tangent to two.
#include <Geom2dAPI_InterCurveCurve.hxx>
#include <Geom2d_OffsetCurve.hxx>
#include <IntRes2d_IntersectionPoint.hxx>
#include <ElSLib.hxx>
#include <GeomAPI.hxx>
#include <GeomConvert.hxx>
#include <GeomConvert_ApproxCurve.hxx>
#include <Geom2dAdaptor_Curve.hxx>
#include <Geom2dGcc_Lin2d2Tan.hxx>
#include <Geom2dGcc_QualifiedCurve.hxx>
#include <Geom_Circle.hxx>
#include <Geom_OffsetCurve.hxx>
#include <Geom_TrimmedCurve.hxx>
#include <Precision.hxx>
#include <cmath>
#include <math_Gauss.hxx>
#include <math_Matrix.hxx>
#include <gp_Pln.hxx>
#include <memory>
#include <vector>

#include "standin/kernel/geometry/geom_reps.h"
#include "kernel/curve_edits.h"
#include "standin/kernel/model/occt_util.h"

namespace {
// Builds offsets, fillet arcs, tangent circles and tangent lines for splines lying in a common
// plane. Most constructions map the curves into 2d coordinates of a plane frame, solve there, and
// map the points found back to space; the offset works directly in 3d. Both fillet entry points,
// the routine and the maker object, share one search over crossings of offset curves. Parameters
// passed in act as hints that choose among several solutions or start an iteration. The free
// routines report failure through their return value, while the maker's methods return an outcome.
bool finite(const position& p) { return std::isfinite(p.x()) && std::isfinite(p.y()) && std::isfinite(p.z()); }

// The normal of the control polygon closed by its chord (Newell's sum):
// counter-clockwise about it. Zero for a straight polygon.
gp_Vec polygon_normal(const Handle(Geom_BSplineCurve) & c) {
  gp_XYZ n;
  const int count = c->NbPoles();
  // The index wraps, so the last pole is paired with the first: with four poles, i = 4 pairs pole
  // 4 with pole 1.
  for (int i = 1; i <= count; ++i) n += c->Pole(i).XYZ().Crossed(c->Pole(i % count + 1).XYZ());
  return gp_Vec(n);
}

// The plane of the normal through p, and the 2d and 3d forms of points in it.
struct plane_frame {
  gp_Pln pln;
  plane_frame(const position& p, const unit_vector& n) : pln(to_occ(p), gp_Dir(to_occ(n))) {}
  gp_Pnt2d to2d(const position& p) const {
    double u = 0, v = 0;
    // Gives only the two in-plane coordinates; a point off the plane loses its height and comes
    // back from to3d as its foot on the plane.
    ElSLib::Parameters(pln, to_occ(p), u, v);
    return gp_Pnt2d(u, v);
  }
  position to3d(const gp_Pnt2d& p) const { return from_occ(ElSLib::Value(p.X(), p.Y(), pln)); }
  Handle(Geom2d_Curve) to2d(const Handle(Geom_Curve) & c) const { return GeomAPI::To2d(c, pln); }
};

// A fillet circle of the radius tangent to both curves in the plane: its
// centre lies where offsets of the curves by the radius (either side)
// cross. Of these, the one whose tangent points lie nearest near_a and
// near_b; the arc runs from the tangent point on a to the one on b, the
// shorter way round. False when there is none.
struct fillet_solution {
  Handle(Geom_Circle) circle;  // starts at the tangent point on a, turning towards b
  double sweep = 0;            // the arc's angle
  // Parameters of the tangent points on the two original curves, not on their offsets.
  double param_a = 0, param_b = 0;
};

// Tries all four combinations of offset sides and keeps the crossing with the smallest score. best
// is filled in along the way, so its contents count only when the result is true.
bool best_fillet(const Handle(Geom_Curve) & a, const Handle(Geom_Curve) & b, double radius, const plane_frame& frame,
                 const gp_Pnt& near_a, const gp_Pnt& near_b, fillet_solution& best) {
  Handle(Geom2d_Curve) a2 = frame.to2d(a), b2 = frame.to2d(b);
  const gp_Pnt2d na = frame.to2d(from_occ(near_a)), nb = frame.to2d(from_occ(near_b));
  // Scores are sums of distances and cannot be negative, so -1 marks that no crossing has been
  // found yet.
  double best_score = -1;
  gp_Pnt2d centre, ta, tb;
  for (double sa : {1.0, -1.0})
    for (double sb : {1.0, -1.0}) {
      Handle(Geom2d_OffsetCurve) oa = new Geom2d_OffsetCurve(a2, sa * radius);
      Handle(Geom2d_OffsetCurve) ob = new Geom2d_OffsetCurve(b2, sb * radius);
      Geom2dAPI_InterCurveCurve crossing(oa, ob, Precision::Confusion());
      for (int i = 1; i <= crossing.NbPoints(); ++i) {
        const IntRes2d_IntersectionPoint& x = crossing.Intersector().Point(i);
        const double ua = x.ParamOnFirst(), ub = x.ParamOnSecond();
        // An offset curve shares the parameter of its basis curve, so the crossing's parameters
        // lead straight to the tangent points on the originals.
        const gp_Pnt2d pa = a2->Value(ua), pb = b2->Value(ub);
        const double score = pa.Distance(na) + pb.Distance(nb);
        if (best_score < 0 || score < best_score) {
          best_score = score;
          centre = x.Value();
          ta = pa, tb = pb;
          best.param_a = ua, best.param_b = ub;
        }
      }
    }
  if (best_score < 0) return false;
  const gp_Vec2d va(centre, ta), vb(centre, tb);
  // The signed angle picks the shorter way round. At -pi/2 the circle's normal is reversed, so the
  // arc still runs from a to b with increasing angle and a sweep of pi/2.
  const double angle = va.Angle(vb);  // in (-pi, pi], counter-clockwise positive
  gp_Dir n = frame.pln.Axis().Direction();
  if (angle < 0) n.Reverse();
  const position c3 = frame.to3d(centre), a3 = frame.to3d(ta);
  // The circle's x direction points at the tangent point on a, which puts angle 0 there and lets
  // the arc be trimmed from 0 to sweep.
  best.circle = new Geom_Circle(gp_Ax2(to_occ(c3), n, gp_Dir(to_occ(a3 - c3))), radius);
  best.sweep = std::fabs(angle);
  // Coinciding tangent directions leave no arc to build and count as no fillet.
  return best.sweep > Precision::Angular();
}
}  // namespace

// Returns a new curve, or null when the distance is zero or not finite, the curve is not planar
// about the normal, or the fit is too coarse.
bs3_curve bs3_curve_offset_by_dist(bs3_curve cur, double distance, bool flip, const unit_vector* normal) {
  api_entry("bs3_curve_offset_by_dist");
  const Handle(Geom_BSplineCurve)& c = bs3_spline(cur);
  if (!std::isfinite(distance) || distance == 0) return nullptr;
  return occt_guard([&]() -> bs3_curve {
    // Without a given normal the control polygon supplies one. A straight polygon has none, so a
    // straight curve can only be offset with an explicit normal.
    gp_Vec n = normal ? to_occ(*normal) : polygon_normal(c);
    if (n.Magnitude() <= gp::Resolution()) return nullptr;
    const gp_Dir dir(n);
    // The curve must lie in the plane.
    for (int i = 1; i <= c->NbPoles(); ++i)
      if (std::fabs(gp_Vec(c->Pole(1), c->Pole(i)).Dot(gp_Vec(dir))) > get_resabs()) return nullptr;
    // The offset of a spline is in general not a spline, so it is approximated, and the result is
    // taken only if its error stays within get_resfit().
    Handle(Geom_OffsetCurve) offset = new Geom_OffsetCurve(c, flip ? -distance : distance, dir);
    GeomConvert_ApproxCurve approx(offset, get_resfit(), GeomAbs_C1, 200, 9);
    if (!approx.HasResult() || approx.MaxError() > get_resfit()) return nullptr;
    return make_bs3_curve(approx.Curve());
  });
}

// Only equal radii are supported. param1 and param2 go in as hints near the wanted tangent points
// and come out as the actual tangent parameters; they are left alone when null is returned.
bs3_curve bs3_curve_fillet_curves(bs3_curve first, double radius1, double& param1, bs3_curve second, double radius2,
                                  double& param2, const unit_vector& normal) {
  api_entry("bs3_curve_fillet_curves");
  const Handle(Geom_BSplineCurve)& a = bs3_spline(first);
  const Handle(Geom_BSplineCurve)& b = bs3_spline(second);
  if (!(radius1 > 0) || radius1 != radius2 || !std::isfinite(radius1) || !std::isfinite(param1) ||
      !std::isfinite(param2))
    return nullptr;
  return occt_guard([&]() -> bs3_curve {
    const gp_Pnt near_a = a->Value(param1), near_b = b->Value(param2);
    fillet_solution f;
    // The working plane passes through the first curve's hint point, and the second curve is
    // expected to lie in it too.
    if (!best_fillet(a, b, radius1, plane_frame(from_occ(near_a), normal), near_a, near_b, f)) return nullptr;
    Handle(Geom_BSplineCurve) bs = GeomConvert::CurveToBSplineCurve(new Geom_TrimmedCurve(f.circle, 0, f.sweep));
    param1 = f.param_a;
    param2 = f.param_b;
    return make_bs3_curve(bs);
  });
}

namespace {
// Newton's method on the circle (centre, radius) tangent to the curves at
// their unknown parameters and through the points: for a curve, the foot
// C(u) - centre is normal to C'(u) and as long as the radius; for a point,
// its distance is the radius. x holds centre (2), radius, then one
// parameter per curve.
bool solve_circle(const std::vector<Handle(Geom2d_Curve)>& curves, const std::vector<gp_Pnt2d>& points,
                  std::vector<double>& x) {
  // The system is square: each curve gives two equations and adds one unknown, each point gives
  // one equation. Two curves and one point make 5 unknowns and 5 equations.
  const int n = static_cast<int>(x.size());
  auto residuals = [&](const std::vector<double>& v, math_Vector& f) {
    const gp_Pnt2d c(v[0], v[1]);
    int row = 1;
    for (size_t k = 0; k < curves.size(); ++k) {
      gp_Pnt2d p;
      gp_Vec2d d;
      curves[k]->D1(v[3 + k], p, d);
      const gp_Vec2d foot(c, p);
      // The tangent is normalized so that this residual is a length, comparable with the radius
      // residuals whatever the curve's speed.
      f(row++) = foot.Dot(d.Normalized());
      f(row++) = foot.Magnitude() - v[2];
    }
    for (const gp_Pnt2d& p : points) f(row++) = c.Distance(p) - v[2];
  };
  math_Vector f(1, n), g(1, n), step(1, n);
  for (int iteration = 0; iteration < 100; ++iteration) {
    residuals(x, f);
    // The equations alone do not fix the sign of the radius at every stage of the iteration, so it
    // is checked on acceptance.
    if (f.Norm() < 1e-13) return x[2] > 0;
    math_Matrix jacobian(1, n, 1, n);
    for (int j = 0; j < n; ++j) {
      std::vector<double> moved = x;
      // The difference step grows with the unknown: 1e-7 for values up to 1, and 5e-6 for a value
      // of 50.
      const double h = 1e-7 * std::max(1.0, std::fabs(x[static_cast<size_t>(j)]));
      moved[static_cast<size_t>(j)] += h;
      residuals(moved, g);
      for (int i = 1; i <= n; ++i) jacobian(i, j + 1) = (g(i) - f(i)) / h;
    }
    math_Gauss gauss(jacobian);
    if (!gauss.IsDone()) return false;
    // Solves jacobian * step = f, which is why the step is subtracted.
    gauss.Solve(f, step);
    for (int j = 0; j < n; ++j) x[static_cast<size_t>(j)] -= step(j + 1);
    for (size_t k = 0; k < curves.size(); ++k)
      x[3 + k] = std::min(std::max(x[3 + k], curves[k]->FirstParameter()), curves[k]->LastParameter());
  }
  residuals(x, f);
  // When the strict test was not met in 100 rounds, a looser residual is still accepted.
  return f.Norm() < 1e-9 && x[2] > 0;
}
}  // namespace

// Returns 0 on success and 1 on failure. A null spline means that the circle passes through the
// point in that slot; for the other slots params gives the starting guess, and the tangent point
// is written to points.
int bs3_curve_arc_3curve_modified(const bs3_curve splines[3], position points[3], const double params[3],
                                  const unit_vector& normal, double& radius, position& centre) {
  api_entry("bs3_curve_arc_3curve_modified");
  if (!splines || !points || !params) return 1;
  // All three slots are checked, so points must be finite even where a spline is given, and params
  // even where none is.
  for (int i = 0; i < 3; ++i)
    if (!finite(points[i]) || !std::isfinite(params[i])) return 1;
  try {
    plane_frame frame(splines[0] ? bs3_curve_position(params[0], splines[0]) : points[0], normal);
    std::vector<int> curve_slots;
    std::vector<Handle(Geom2d_Curve)> curves;
    std::vector<gp_Pnt2d> given, start(3);
    for (int i = 0; i < 3; ++i) {
      if (splines[i]) {
        // Remembers which input slot each curve came from, because curves is packed without gaps
        // while points keeps three slots.
        curve_slots.push_back(i);
        curves.push_back(frame.to2d(splines[i]->rep().c));
        start[static_cast<size_t>(i)] = curves.back()->Value(params[i]);
      } else {
        given.push_back(frame.to2d(points[i]));
        start[static_cast<size_t>(i)] = given.back();
      }
    }
    // From the circle through the three starting points.
    const gp_Vec2d ab(start[0], start[1]), ac(start[0], start[2]);
    // Twice the cross product of two sides; zero means that the starting points are collinear or
    // coincide and have no circle through them.
    const double det = 2 * ab.Crossed(ac);
    if (std::fabs(det) <= gp::Resolution()) return 1;
    const double sb = ab.SquareMagnitude(), sc = ac.SquareMagnitude();
    // Circumcentre relative to the first point. For (0,0), (2,0) and (0,2), det is 8 and both
    // squared lengths are 4, giving the centre (1,1).
    const gp_Pnt2d c0(start[0].X() + (ac.Y() * sb - ab.Y() * sc) / det,
                      start[0].Y() + (ab.X() * sc - ac.X() * sb) / det);
    std::vector<double> x{c0.X(), c0.Y(), c0.Distance(start[0])};
    // Follows the layout solve_circle expects: centre, radius, then one parameter per curve in the
    // order of curves.
    for (int i : curve_slots) x.push_back(params[i]);
    if (!solve_circle(curves, given, x)) return 1;
    const gp_Pnt2d c(x[0], x[1]);
    // Outputs are written only after the solver has succeeded; slots that held plain points keep
    // their input.
    for (size_t k = 0; k < curves.size(); ++k) points[curve_slots[k]] = frame.to3d(curves[k]->Value(x[3 + k]));
    centre = frame.to3d(c);
    radius = x[2];
    return 0;
  } catch (const Standard_Failure&) {
    return 1;
  }
}

// Returns 1 on success and 0 on failure, the reverse of bs3_curve_arc_3curve_modified. The two
// points are set only on success.
int bs3_curve_line_tan_2crv(bs3_curve first, double param1, bs3_curve second, double param2,
                            const unit_vector& normal, position& first_point, position& second_point) {
  api_entry("bs3_curve_line_tan_2crv");
  if (!first || !second || !std::isfinite(param1) || !std::isfinite(param2)) return 0;
  try {
    plane_frame frame(bs3_curve_position(param1, first), normal);
    Geom2dAdaptor_Curve a(frame.to2d(first->rep().c)), b(frame.to2d(second->rep().c));
    // Unqualified curves let the line touch on either side; param1 and param2 are the starting
    // guesses that steer the solver, and its first solution is taken.
    Geom2dGcc_Lin2d2Tan solver(Geom2dGcc_QualifiedCurve(a, GccEnt_unqualified),
                               Geom2dGcc_QualifiedCurve(b, GccEnt_unqualified), get_resabs(), param1, param2);
    if (!solver.IsDone() || solver.NbSolutions() < 1) return 0;
    double par_sol = 0, par_arg = 0;
    gp_Pnt2d t1, t2;
    solver.Tangency1(1, par_sol, par_arg, t1);
    solver.Tangency2(1, par_sol, par_arg, t2);
    first_point = frame.to3d(t1);
    second_point = frame.to3d(t2);
    return 1;
  } catch (const Standard_Failure&) {
    return 0;
  }
}

// --- the fillet-arc maker --------------------------------------------------------------

QVR_MAKE_FILLET_ARC::~QVR_MAKE_FILLET_ARC() {
  for (bs3_curve& c : curves_) bs3_curve_delete(c);
}

// Stores a copy, replacing the curve in that slot. Only the extension value 2 is accepted at both
// ends.
outcome QVR_MAKE_FILLET_ARC::set_bs3_curve(int index, bs3_curve cur, int start_extension, int end_extension) {
  return api_call("QVR_MAKE_FILLET_ARC::set_bs3_curve", bb_none, [&] {
    if (index < 0 || index > 1 || !cur || start_extension != 2 || end_extension != 2) raise_api_error(2);
    bs3_curve_delete(curves_[index]);
    curves_[index] = bs3_curve_copy(cur);
  });
}

// Takes a general curve by converting its bounded range to a spline; an unbounded curve is
// refused. The unnamed flag has no effect.
outcome QVR_MAKE_FILLET_ARC::set_curve(int index, const curve* c, bool) {
  return api_call("QVR_MAKE_FILLET_ARC::set_curve", bb_none, [&] {
    if (index < 0 || index > 1 || !c) raise_api_error(2);
    const interval r = c->subset_range();
    if (r.empty()) raise_api_error(2);
    Handle(Geom_BSplineCurve) bs = occt_guard([&] {
      return GeomConvert::CurveToBSplineCurve(new Geom_TrimmedCurve(occ_curve_view(*c), r.start_pt(), r.end_pt()));
    });
    // The old curve is deleted only after the conversion has worked, so a failed call leaves the
    // slot usable.
    bs3_curve_delete(curves_[index]);
    curves_[index] = make_bs3_curve(bs);
  });
}

// t1 and t2 are hints choosing among the possible fillets. Finding none is not an error: the
// outcome is still good and result stays in its default state, so callers must look at result
// itself.
outcome QVR_MAKE_FILLET_ARC::make(double t1, double t2, fillet_arc& result) {
  return api_call("QVR_MAKE_FILLET_ARC::make", bb_none, [&] {
    result = fillet_arc();
    if (!curves_[0] || !curves_[1] || !(radius_ > 0)) raise_api_error(2);
    const Handle(Geom_BSplineCurve)& a = curves_[0]->rep().c;
    const Handle(Geom_BSplineCurve)& b = curves_[1]->rep().c;
    const gp_Pnt near_a = a->Value(t1), near_b = b->Value(t2);
    fillet_solution f;
    const bool found = occt_guard(
        [&] { return best_fillet(a, b, radius_, plane_frame(from_occ(near_a), normal_), near_a, near_b, f); });
    if (!found) return;
    const gp_Ax2 frame = f.circle->Position();
    // A circle is an ellipse with ratio 1. Its major axis points at the tangent point on the first
    // curve, so limiting it to 0 up to sweep gives the arc from the first curve to the second.
    auto* e = new ellipse(from_occ(frame.Location()), from_occ(frame.Direction()),
                          radius_ * from_occ(gp_Vec(frame.XDirection())), 1.0);
    e->limit(interval(0, f.sweep));
    result.arc = e;
    result.param1 = f.param_a;
    result.param2 = f.param_b;
  });
}
