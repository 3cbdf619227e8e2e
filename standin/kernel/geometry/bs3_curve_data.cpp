// Definition data of bs3 curves over OCCT's B-splines: arrays of control
// points, weights and full knot vectors, knot insertion, degree elevation,
// copies, ellipse conversion, end tangents and corner checks.
#include <GeomConvert.hxx>
#include <Geom_TrimmedCurve.hxx>
#include <Precision.hxx>
#include <TColStd_Array1OfInteger.hxx>
#include <TColStd_Array1OfReal.hxx>
#include <TColgp_Array1OfPnt.hxx>
#include <algorithm>
#include <cmath>

#include "standin/kernel/model/api_call.h"
#include "standin/kernel/geometry/geom_reps.h"
#include "kernel/curves.h"
#include "standin/kernel/model/occt_util.h"

namespace {
// The curve in its stored form: a periodic one as the clamped curve over one period.
Handle(Geom_BSplineCurve) stored_form(bs3_curve cur) {
  const Handle(Geom_BSplineCurve)& c = bs3_spline(cur);
  // An open curve comes back as the same object, not a copy, so callers may read the result but
  // must not change it.
  if (!c->IsPeriodic()) return c;
  return occt_guard([&] {
    // SetNotPeriodic works in place, so it runs on a copy and the kernel's own curve stays
    // periodic.
    Handle(Geom_BSplineCurve) open = Handle(Geom_BSplineCurve)::DownCast(c->Copy());
    open->SetNotPeriodic();
    return open;
  });
}

template <class T>
T* heap_array(int n) {
  // At least one element is allocated even for a count of zero. The array passes to the caller,
  // who frees it with delete[].
  return new T[n > 0 ? n : 1];
}
}  // namespace

double bs3_curve_knottol() { return 1e-10; }

// Control points, weights and knots are all read from the stored form, so their counts agree even
// for a periodic curve. The weights stay null for a non-rational curve, and the caller owns each
// array returned.
void bs3_curve_to_array(bs3_curve cur, int& dim, int& degree, int& rational, int& num_ctrlpts, position*& ctrlpts,
                        double*& weights, int& num_knots, double*& knots) {
  Handle(Geom_BSplineCurve) c = stored_form(cur);
  dim = 3;
  degree = c->Degree();
  rational = c->IsRational() ? 1 : 0;
  num_ctrlpts = c->NbPoles();
  bs3_curve_control_points(cur, num_ctrlpts, ctrlpts);
  weights = nullptr;
  if (rational) {
    weights = heap_array<double>(num_ctrlpts);
    for (int i = 0; i < num_ctrlpts; ++i) weights[i] = c->Weight(i + 1);
  }
  bs3_curve_knots(cur, num_knots, knots);
}

int bs3_curve_degree(bs3_curve cur) { return bs3_spline(cur)->Degree(); }
// The count is that of the stored form, to match the array from bs3_curve_control_points; a
// periodic curve's own pole count can be smaller.
int bs3_curve_num_ctlpts(bs3_curve cur) { return stored_form(cur)->NbPoles(); }
int bs3_curve_rational(bs3_curve cur) { return bs3_spline(cur)->IsRational() ? 1 : 0; }
bool bs3_curve_periodic(bs3_curve cur) { return bs3_spline(cur)->IsPeriodic() == Standard_True; }

void bs3_curve_control_points(bs3_curve cur, int& num_pts, position*& ctrlpts) {
  Handle(Geom_BSplineCurve) c = stored_form(cur);
  num_pts = c->NbPoles();
  ctrlpts = heap_array<position>(num_pts);
  for (int i = 0; i < num_pts; ++i) ctrlpts[i] = from_occ(c->Pole(i + 1));
}

// The index i starts at 0, while OCCT's poles start at 1. An index out of range returns false and
// leaves weight untouched.
bool bs3_curve_weight(bs3_curve cur, int i, double& weight) {
  Handle(Geom_BSplineCurve) c = stored_form(cur);
  if (i < 0 || i >= c->NbPoles()) return false;
  weight = c->Weight(i + 1);
  return true;
}

void bs3_curve_knots(bs3_curve cur, int& num_knots, double*& knots) {
  Handle(Geom_BSplineCurve) c = stored_form(cur);
  // The full vector repeats each knot by its multiplicity: a cubic with 7 poles has 7 + 3 + 1 = 11
  // knots.
  num_knots = c->NbPoles() + c->Degree() + 1;
  TColStd_Array1OfReal seq(1, num_knots);
  c->KnotSequence(seq);
  knots = heap_array<double>(num_knots);
  for (int i = 0; i < num_knots; ++i) knots[i] = seq(i + 1);
}

// Inserts the knot into the curve itself and returns the multiplicity it then has, or 0 when
// nothing was inserted.
int bs3_curve_add_knot(bs3_curve cur, double t, int mult, double knot_tol) {
  if (!cur) raise_api_error(2);
  Handle(Geom_BSplineCurve)& c = cur->rep().c;
  if (mult < 1 || !std::isfinite(t)) return 0;
  // On an open curve only parameters strictly between the ends are accepted, so the end knots keep
  // their multiplicity.
  if (!c->IsPeriodic() && (t <= c->FirstParameter() || t >= c->LastParameter())) return 0;
  // A parameter within knot_tol of an existing knot is refused. With knot_tol at 0 or below this
  // check is off, and the insertion can raise the multiplicity of a knot already there.
  for (int i = 1; i <= c->NbKnots(); ++i)
    if (knot_tol > 0 && std::fabs(c->Knot(i) - t) <= knot_tol) return 0;
  return occt_guard([&] {
    int before = c->NbPoles();
    // Multiplicities add up to at most the degree (a C0 joint).
    c->InsertKnot(t, mult, Precision::PConfusion(), Standard_True);
    // Each knot inserted adds a pole, so an unchanged pole count shows that the insertion did
    // nothing.
    if (c->NbPoles() == before) return 0;
    for (int i = 1; i <= c->NbKnots(); ++i)
      if (std::fabs(c->Knot(i) - t) <= Precision::PConfusion()) return c->Multiplicity(i);
    return 0;
  });
}

void bs3_curve_degree_elevate(bs3_curve cur) {
  const Handle(Geom_BSplineCurve)& c = bs3_spline(cur);
  if (c->Degree() >= Geom_BSplineCurve::MaxDegree()) raise_api_error(2);
  // The handle is const but the curve behind it is not, so this changes cur itself. Raising the
  // degree keeps the shape.
  occt_guard([&] { c->IncreaseDegree(c->Degree() + 1); });
}

void bs3_curve_eval(double t, bs3_curve cur, position& point, vector* first, vector* second) {
  const Handle(Geom_BSplineCurve)& c = bs3_spline(cur);
  occt_guard([&] {
    gp_Pnt p;
    gp_Vec d1, d2;
    c->D2(t, p, d1, d2);
    point = from_occ(p);
    if (first) *first = from_occ(d1);
    if (second) *second = from_occ(d2);
  });
}

bs3_curve bs3_curve_copy(bs3_curve cur) {
  if (!cur) return nullptr;
  return make_bs3_curve(Handle(Geom_BSplineCurve)::DownCast(cur->rep().c->Copy()));
}

bs3_curve bs3_curve_subset(bs3_curve cur, const interval& range, double, double* actual_fit, bs3_curve given) {
  // The result is always a new curve, so a curve supplied to be filled in is refused.
  if (given) raise_api_error(2);
  if (actual_fit) *actual_fit = 0;
  if (!cur || range.empty()) return nullptr;
  return occt_guard([&]() -> bs3_curve {
    const Handle(Geom_BSplineCurve)& c = cur->rep().c;
    double lo = std::max(range.start_pt(), c->FirstParameter());
    double hi = std::min(range.end_pt(), c->LastParameter());
    // A periodic curve takes the range as given, since it may run across the seam. An open curve
    // is clamped: range 0.5 to 3 on a curve over 0 to 1 gives 0.5 to 1.
    if (c->IsPeriodic()) lo = range.start_pt(), hi = range.end_pt();
    // A range wholly outside an open curve leaves hi below lo and ends here: 2 to 3 on a curve
    // over 0 to 1 gives lo 2 and hi 1.
    if (!(hi - lo > Precision::PConfusion())) return nullptr;
    Handle(Geom_BSplineCurve) piece = Handle(Geom_BSplineCurve)::DownCast(c->Copy());
    piece->Segment(lo, hi);
    return make_bs3_curve(piece);
  });
}

bs3_curve bs3_curve_make_ell(const ellipse& ell, double start_angle, double end_angle, double, double& actual_tol) {
  actual_tol = 0;
  if (!std::isfinite(start_angle) || !std::isfinite(end_angle)) return nullptr;
  // Angles are in radians and cover at most one turn: 1 to 9 is cut to 1 to about 7.28.
  if (end_angle - start_angle > 2 * M_PI) end_angle = start_angle + 2 * M_PI;
  if (!(end_angle - start_angle > Precision::PConfusion())) return nullptr;
  try {
    Handle(Geom_Curve) g = make_occ_ellipse(ell.centre(), ell.normal(), ell.major_axis(), ell.radius_ratio());
    Handle(Geom_BSplineCurve) bs =
        GeomConvert::CurveToBSplineCurve(new Geom_TrimmedCurve(g, start_angle, end_angle), Convert_TgtThetaOver2);
    return make_bs3_curve(bs);
  } catch (const Standard_Failure&) {
    return nullptr;
  }
}

// Returns 0 with the tangent set, or 1 with it untouched when two neighbouring points are within
// resabs. The length follows from the parameters running from 0 to 1: points at x = 0, 1, 2, 3
// give the tangent (3, 0, 0).
int bs3_curve_tan_from_4pt(const position& p0, const position& p1, const position& p2, const position& p3,
                           int at_start, vector& tangent) {
  // Chord-length parameters 0 = u0 < u1 < u2 < u3 = 1 and the derivative of
  // the Lagrange cubic through the points at the chosen end.
  const double l1 = (p1 - p0).len(), l2 = (p2 - p1).len(), l3 = (p3 - p2).len();
  const double total = l1 + l2 + l3;
  const double tiny = get_resabs();
  // Coinciding neighbours would give equal parameters, and the basis polynomials below divide by
  // their differences.
  if (l1 <= tiny || l2 <= tiny || l3 <= tiny) return 1;
  const double u[4] = {0, l1 / total, (l1 + l2) / total, 1};
  const position* p[4] = {&p0, &p1, &p2, &p3};
  const double at = at_start ? u[0] : u[3];
  vector d;
  for (int i = 0; i < 4; ++i) {
    // d/du of the basis polynomial L_i at the end.
    double sum = 0;
    // This is the product rule: each k picks the factor that is differentiated, and the inner loop
    // multiplies in the other two at the chosen end.
    for (int k = 0; k < 4; ++k) {
      if (k == i) continue;
      double prod = 1 / (u[i] - u[k]);
      for (int m = 0; m < 4; ++m)
        if (m != i && m != k) prod *= (at - u[m]) / (u[i] - u[m]);
      sum += prod;
    }
    d = d + sum * vector(p[i]->x(), p[i]->y(), p[i]->z());
  }
  tangent = d;
  return 0;
}

// Returns 0 when no listed parameter is found smooth. The first smooth one, a parameter not
// strictly inside the curve, or an empty list gives 1.
int bs3_curve_find_bad_disc(bs3_curve cur, const double* params, int count, double tol) {
  const Handle(Geom_BSplineCurve)& c = bs3_spline(cur);
  if (!params || count < 1) return 1;
  return occt_guard([&] {
    for (int i = 0; i < count; ++i) {
      double t = params[i];
      if (!(t > c->FirstParameter() && t < c->LastParameter())) return 1;
      gp_Pnt p;
      gp_Vec left, right;
      // The one-sided derivatives at the break (the knot spans on either side).
      int k1 = 0, k2 = 0;
      c->LocateU(t, Precision::PConfusion(), k1, k2);
      // For t on knot 3, LocateU gives the same index twice, so the left derivative is taken on
      // the span from knot 2 to 3 and the right one on the span from 3 to 4.
      int span_left = k1 == k2 ? k1 - 1 : k1, span_right = k1 == k2 ? k2 : k2;
      c->LocalD1(t, std::max(span_left, 1), std::max(span_left, 1) + 1, p, left);
      c->LocalD1(t, std::min(span_right, c->NbKnots() - 1), std::min(span_right, c->NbKnots() - 1) + 1, p, right);
      // A derivative this short has no usable direction to compare, so the parameter is passed
      // over and does not count as smooth.
      if (left.Magnitude() <= tol || right.Magnitude() <= tol) continue;
      // The cross product of the unit tangents is the sine of the angle between them. It is also 0
      // where the curve doubles back, so the dot product must be positive as well.
      if (left.Normalized().Crossed(right.Normalized()).Magnitude() <= tol &&
          left.Dot(right) > 0)
        return 1;  // smooth there
    }
    return 0;
  });
}
