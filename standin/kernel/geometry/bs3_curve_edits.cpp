// In-place edits of bs3 curves over OCCT's B-splines: reversal, making two
// curves alike and joining them, inversion, the definition view, curve
// splits, and the edit object's rebuild, point drags and knot removal.
#include <BSplCLib.hxx>
#include <Extrema_LocateExtPC.hxx>
#include <GeomAPI_ProjectPointOnCurve.hxx>
#include <GeomAdaptor_Curve.hxx>
#include <GeomConvert_CompCurveToBSplineCurve.hxx>
#include <Precision.hxx>
#include <TColStd_Array1OfInteger.hxx>
#include <TColStd_Array1OfReal.hxx>
#include <TColgp_Array1OfPnt.hxx>
#include <cmath>
#include <math_Gauss.hxx>
#include <math_Matrix.hxx>
#include <memory>
#include <vector>

#include "standin/kernel/geometry/geom_reps.h"
#include "kernel/curve_edits.h"
#include "standin/kernel/model/occt_util.h"

namespace {
// Edits B-spline curves in place and builds new ones by joining and splitting. An edit changes a
// copy of the OCCT curve and hands it to replace, so a step that fails before then leaves the
// curve as it was. Rebuilding tries refined first, which keeps the shape, and falls back on
// least_squares, which approximates it. Readers of the definition go through a view object that
// takes its own copy of the arrays from bs3_curve_to_array.
Handle(Geom_BSplineCurve) copy_of(const Handle(Geom_BSplineCurve) & c) {
  return Handle(Geom_BSplineCurve)::DownCast(c->Copy());
}

bool finite(const vector& v) { return std::isfinite(v.x()) && std::isfinite(v.y()) && std::isfinite(v.z()); }

// Replaces the curve's B-spline and writes the change through to its edge.
void replace(bs3_curve cur, const Handle(Geom_BSplineCurve) & c) {
  // The handle is swapped and the old spline is not altered, so other holders of the old one see
  // no change. The swap must come before spline_changed, which is told of the new state.
  cur->rep().c = c;
  spline_changed(cur);
}

// The full knot vector as distinct knots (within knot_tol) and multiplicities.
bool split_knots(int num_knots, const double* knots, std::vector<double>& distinct, std::vector<int>& mults) {
  for (int i = 0; i < num_knots; ++i) {
    // Knots must be finite and must not decrease; equal neighbours are fine and become
    // multiplicity.
    if (!std::isfinite(knots[i]) || (i > 0 && knots[i] < knots[i - 1])) return false;
    // Each knot is compared with the first of its group: 0, 0, 0, 0, 0.5, 1, 1, 1, 1 becomes the
    // knots 0, 0.5, 1 with multiplicities 4, 1, 4.
    if (!distinct.empty() && knots[i] - distinct.back() <= bs3_curve_knottol())
      ++mults.back();
    else
      distinct.push_back(knots[i]), mults.push_back(1);
  }
  // Fewer than two distinct knots would leave the curve no parameter range.
  return distinct.size() >= 2;
}

// The curve refined exactly to the knots (its degree raised first), or null
// when the knots do not hold the curve's own.
Handle(Geom_BSplineCurve) refined(const Handle(Geom_BSplineCurve) & c, int degree, const std::vector<double>& knots,
                                  const std::vector<int>& mults) {
  if (c->IsPeriodic() || degree < c->Degree()) return nullptr;
  Handle(Geom_BSplineCurve) r = copy_of(c);
  // The degree must go up before the knots are compared, since each step adds one to every
  // multiplicity. A cubic with a single knot at 0.5 has it twice at degree 4, so the requested
  // vector must hold it twice too.
  if (degree > r->Degree()) r->IncreaseDegree(degree);
  const double tol = bs3_curve_knottol();
  if (std::fabs(knots.front() - r->FirstParameter()) > tol || std::fabs(knots.back() - r->LastParameter()) > tol)
    return nullptr;
  for (int i = 1; i <= r->NbKnots(); ++i) {
    bool held = false;
    for (size_t k = 0; k < knots.size(); ++k)
      if (std::fabs(knots[k] - r->Knot(i)) <= tol && mults[k] >= r->Multiplicity(i)) held = true;
    // Refining can only add knots, so a knot of the curve that is missing from the request, or
    // held there too few times, rules out the exact way.
    if (!held) return nullptr;
  }
  TColStd_Array1OfReal add(1, static_cast<int>(knots.size()));
  TColStd_Array1OfInteger add_mults(1, static_cast<int>(knots.size()));
  for (size_t k = 0; k < knots.size(); ++k) {
    add(static_cast<int>(k) + 1) = knots[k];
    add_mults(static_cast<int>(k) + 1) = mults[k];
  }
  // The False makes the multiplicities totals to reach, not amounts to add: a knot present once
  // and requested twice gains one.
  r->InsertKnots(add, add_mults, tol, Standard_False);
  return r;
}

// The least-squares fit with the knots of points sampled on the curve, its
// end points kept.
Handle(Geom_BSplineCurve) least_squares(const Handle(Geom_BSplineCurve) & c, int degree, int num_knots,
                                        const double* knots) {
  // The knot vector fixes the number of poles: 11 knots at degree 3 leave 11 - 3 - 1 = 7.
  const int n = num_knots - degree - 1;
  // Ten samples per pole, and no fewer than 100, give far more equations than unknowns.
  const int samples = std::max(10 * n, 100);
  TColStd_Array1OfReal flat(1, num_knots);
  for (int i = 0; i < num_knots; ++i) flat(i + 1) = knots[i];
  // The curve is defined from knots[degree] to knots[n]. For the cubic vector 0, 0, 0, 0, 0.5, 1,
  // 1, 1, 1, n is 5 and the range is 0 to 1.
  const double a = knots[degree], b = knots[n];
  math_Matrix normal(1, n, 1, n, 0.0);
  std::vector<gp_XYZ> rhs(static_cast<size_t>(n));
  const gp_Pnt p0 = c->Value(c->FirstParameter()), p1 = c->Value(c->LastParameter());
  for (int s = 0; s < samples; ++s) {
    const double u = a + (b - a) * s / (samples - 1);
    // The new range is mapped linearly onto the old one, so the two may differ: with new knots
    // over 0 to 2 and a curve over 0 to 1, u = 1 samples the curve at 0.5.
    const double cu = c->FirstParameter() + (c->LastParameter() - c->FirstParameter()) * (u - a) / (b - a);
    math_Matrix basis(1, 1, 1, degree + 1);
    int first = 0;
    BSplCLib::EvalBsplineBasis(0, degree + 1, flat, u, first, basis);
    const gp_XYZ q = c->Value(cu).XYZ();
    for (int i = 1; i <= degree + 1; ++i) {
      const int row = first + i - 1;
      // Only degree + 1 basis functions are non-zero at u, starting at pole number first, so a
      // sample adds to just one small block of the normal equations.
      for (int j = 1; j <= degree + 1; ++j) normal(row, first + j - 1) += basis(1, i) * basis(1, j);
      rhs[static_cast<size_t>(row - 1)] += basis(1, i) * q;
    }
  }
  // The end poles are fixed to the curve's ends.
  for (int k = 1; k <= n; ++k) {
    if (k != 1 && k != n) continue;
    // The first and last rows are overwritten only after all samples are summed, or later sums
    // would spoil them. The other rows keep their terms for the end poles, so the inner poles are
    // fitted with the ends held fixed.
    for (int j = 1; j <= n; ++j) normal(k, j) = j == k ? 1.0 : 0.0;
    rhs[static_cast<size_t>(k - 1)] = (k == 1 ? p0 : p1).XYZ();
  }
  // The matrix is factored once and then solved for x, y and z in turn, as only the right-hand
  // side differs.
  math_Gauss solve(normal);
  if (!solve.IsDone()) return nullptr;
  TColgp_Array1OfPnt poles(1, n);
  for (int axis = 1; axis <= 3; ++axis) {
    math_Vector r(1, n), x(1, n);
    for (int k = 1; k <= n; ++k) r(k) = rhs[static_cast<size_t>(k - 1)].Coord(axis);
    solve.Solve(r, x);
    for (int k = 1; k <= n; ++k) {
      gp_XYZ p = poles(k).XYZ();
      p.SetCoord(axis, x(k));
      poles(k).SetXYZ(p);
    }
  }
  std::vector<double> distinct;
  std::vector<int> mults;
  // The result needs no check here, because rebuild has already passed the same knots through
  // split_knots.
  split_knots(num_knots, knots, distinct, mults);
  TColStd_Array1OfReal k(1, static_cast<int>(distinct.size()));
  TColStd_Array1OfInteger m(1, static_cast<int>(distinct.size()));
  for (size_t i = 0; i < distinct.size(); ++i) k(static_cast<int>(i) + 1) = distinct[i], m(static_cast<int>(i) + 1) = mults[i];
  // No weights are passed, so the fit is non-rational even when the source curve is rational.
  return new Geom_BSplineCurve(poles, k, m, degree);
}
}  // namespace

// --- routines ---------------------------------------------------------------------

void bs3_curve_reverse(bs3_curve cur) {
  if (!cur) return;
  api_entry("bs3_curve_reverse");
  occt_guard([&] {
    Handle(Geom_BSplineCurve) r = copy_of(cur->rep().c);
    r->Reverse();
    // OCCT's reversal maps the range onto itself for open curves.
    replace(cur, r);
  });
}

void bs3_curve_compat(bs3_curve first, bs3_curve second) {
  api_entry("bs3_curve_compat");
  const Handle(Geom_BSplineCurve)& a = bs3_spline(first);
  const Handle(Geom_BSplineCurve)& b = bs3_spline(second);
  occt_guard([&] {
    // Both curves are brought to the higher degree, so a cubic and a quintic both end at 5. The
    // knots are not matched. The degree is settled before the loop, which replaces the curves.
    const int degree = std::max(a->Degree(), b->Degree());
    for (bs3_curve cur : {first, second}) {
      Handle(Geom_BSplineCurve) c = copy_of(cur->rep().c);
      if (c->Degree() < degree) c->IncreaseDegree(degree);
      // A weight of 1 everywhere makes OCCT's curve rational only when one
      // weight differs; rationality follows the other curve through the join.
      replace(cur, c);
    }
  });
}

bs3_curve bs3_curve_join(bs3_curve first, bs3_curve second) {
  api_entry("bs3_curve_join");
  if (!first || !second) return nullptr;
  return occt_guard([&]() -> bs3_curve {
    const Handle(Geom_BSplineCurve)& a = first->rep().c;
    const Handle(Geom_BSplineCurve)& b = second->rep().c;
    // The first curve's end must meet the second's start within resabs; otherwise the result is
    // null. Both inputs stay unchanged, since the join works on copies.
    if (a->EndPoint().Distance(b->StartPoint()) > get_resabs()) return nullptr;
    GeomConvert_CompCurveToBSplineCurve join(copy_of(a));
    // The second curve's parameters run on from the first's.
    Handle(Geom_BSplineCurve) next = copy_of(b);
    TColStd_Array1OfReal knots(1, next->NbKnots());
    next->Knots(knots);
    // If the first curve ends at 2 and the second runs from 5 to 8, the shift is -3 and the
    // second's copy runs from 2 to 5.
    const double shift = a->LastParameter() - next->FirstParameter();
    for (int i = 1; i <= knots.Upper(); ++i) knots(i) += shift;
    next->SetKnots(knots);
    if (!join.Add(next, get_resabs(), Standard_True)) return nullptr;
    return make_bs3_curve(join.BSplineCurve());
  });
}

double bs3_curve_invert(const position& p, double, bs3_curve cur, const double* guess) {
  api_entry("bs3_curve_invert");
  const Handle(Geom_BSplineCurve)& c = bs3_spline(cur);
  return occt_guard([&] {
    GeomAdaptor_Curve a(c);
    // A guess starts a local search, and a minimum found there is returned even if another part of
    // the curve is nearer. Without one, the whole curve is searched.
    if (guess) {
      // The guess is clamped into the curve's range, so the local search starts on the curve.
      double g = std::min(std::max(*guess, c->FirstParameter()), c->LastParameter());
      Extrema_LocateExtPC near(to_occ(p), a, g, Precision::PConfusion());
      if (near.IsDone() && near.IsMin()) return near.Point().Parameter();
    }
    GeomAPI_ProjectPointOnCurve proj(to_occ(p), c);
    // A point beyond the end of an open curve may have no perpendicular foot on it, which leaves
    // the projection empty.
    if (proj.NbPoints() == 0) {
      // Nearest end.
      return c->StartPoint().Distance(to_occ(p)) <= c->EndPoint().Distance(to_occ(p)) ? c->FirstParameter()
                                                                                    : c->LastParameter();
    }
    return proj.LowerDistanceParameter();
  });
}

// --- the definition view --------------------------------------------------------

Yvk::bs3_curve_const_xs::bs3_curve_const_xs(bs3_curve cur) {
  if (!cur) return;
  int dim = 0, rational = 0, n = 0, nk = 0;
  position* pts = nullptr;
  double* w = nullptr;
  double* k = nullptr;
  bs3_curve_to_array(cur, dim, degree_, rational, n, pts, w, nk, k);
  // The arrays are owned from here on, so they are freed even if one of the copies below throws.
  std::unique_ptr<position[]> own_pts(pts);
  std::unique_ptr<double[]> own_w(w), own_k(k);
  rational_ = rational != 0;
  periodic_ = bs3_curve_periodic(cur);
  points_.assign(pts, pts + n);
  knots_.assign(k, k + nk);
  if (w) weights_.assign(w, w + n);
  // Closed means that the two ends of the range meet within resabs, whether or not the curve is
  // periodic.
  closed_ = n > 0 && (bs3_curve_position(bs3_curve_range(cur).start_pt(), cur) -
                      bs3_curve_position(bs3_curve_range(cur).end_pt(), cur))
                             .len() <= get_resabs();
}

int Yvk::bs3_curve_const_xs::degree() const { return degree_; }
bool Yvk::bs3_curve_const_xs::rational() const { return rational_; }
bool Yvk::bs3_curve_const_xs::closed() const { return closed_; }
bool Yvk::bs3_curve_const_xs::periodic() const { return periodic_; }
int Yvk::bs3_curve_const_xs::num_control_points() const { return static_cast<int>(points_.size()); }
// An index out of range throws; a negative one becomes a huge size_t and throws as well.
position Yvk::bs3_curve_const_xs::control_point(int i) const { return points_.at(static_cast<size_t>(i)); }
int Yvk::bs3_curve_const_xs::num_knots() const { return static_cast<int>(knots_.size()); }
double Yvk::bs3_curve_const_xs::knot(int i) const { return knots_.at(static_cast<size_t>(i)); }
double Yvk::bs3_curve_const_xs::weight(int i) const {
  // The list is filled only for rational curves, so an empty one means that each weight is 1.
  return weights_.empty() ? 1.0 : weights_.at(static_cast<size_t>(i));
}

// --- splits -------------------------------------------------------------------------

curve* curve::split(double t, const position*) {
  api_entry("curve::split");
  const interval r = subset_range();
  // The split must fall strictly inside the subset range; otherwise the result is null and the
  // curve is unchanged.
  if (r.empty() || !(t > r.start_pt() && t < r.end_pt())) return nullptr;
  if (type() != intcurve_type) {
    // The copy is taken while this curve still has its full range. For a range of 0 to 10 split at
    // 4, the returned curve covers 0 to 4 and this one keeps 4 to 10.
    curve* before = make_copy();
    before->limit(interval(r.start_pt(), t));
    limit(interval(t, r.end_pt()));
    return before;
  }
  auto* self = static_cast<intcurve*>(this);
  bs3_curve cur = self->cur();
  if (!cur) raise_api_error(2);
  return occt_guard([&]() -> curve* {
    Handle(Geom_BSplineCurve) c = copy_of(cur->rep().c);
    if (c->IsPeriodic()) c->SetNotPeriodic();
    // The head is copied before c is cut, since Segment discards the rest of the curve.
    Handle(Geom_BSplineCurve) head = copy_of(c);
    head->Segment(r.start_pt(), t);
    c->Segment(t, r.end_pt());
    replace(cur, c);
    // The new spline covers just the part after t, so the old subset limit is no longer needed.
    unlimit();
    return new intcurve(new int_cur(make_bs3_curve(head), self->fit_data()->fitol()));
  });
}

// --- the edit object ----------------------------------------------------------------

QVR_BS3_CURVE_EDIT::QVR_BS3_CURVE_EDIT(bs3_curve cur, int num_params, const double* params, const bool* flags)
    : cur_(cur), num_params_(params ? num_params : 0), params_(params), flags_(flags) {}

// Without a parameter list every finite t is allowed. With one, t must match an entry within the
// knot tolerance, and the first match decides. A true flag there allows the point edit only, a
// false flag the point and tangent edit only, and no flags at all allow both.
bool QVR_BS3_CURVE_EDIT::allowed(double t, bool with_tangent) const {
  if (!std::isfinite(t)) return false;
  if (num_params_ == 0) return true;
  for (int i = 0; i < num_params_; ++i)
    if (std::fabs(params_[i] - t) <= bs3_curve_knottol()) return !flags_ || flags_[i] != with_tangent;
  return false;
}

bool QVR_BS3_CURVE_EDIT::rebuild(int degree, int num_knots, const double* knots) {
  api_entry("QVR_BS3_CURVE_EDIT::rebuild");
  const Handle(Geom_BSplineCurve)& c = bs3_spline(cur_);
  // A clamped vector needs degree + 1 equal knots at each end, so a cubic needs at least 8.
  if (!knots || degree < 1 || degree > Geom_BSplineCurve::MaxDegree() || num_knots < 2 * (degree + 1)) return false;
  std::vector<double> distinct;
  std::vector<int> mults;
  if (!split_knots(num_knots, knots, distinct, mults)) return false;
  if (mults.front() != degree + 1 || mults.back() != degree + 1) return false;
  // An inner knot may repeat up to degree times; one more would let the curve break apart there.
  for (size_t i = 1; i + 1 < mults.size(); ++i)
    if (mults[i] > degree) return false;
  try {
    // Null here means that the knots cannot hold the curve exactly, which is no error: the fit on
    // the next line then takes over.
    Handle(Geom_BSplineCurve) r = refined(c, degree, distinct, mults);
    if (r.IsNull()) r = least_squares(c, degree, num_knots, knots);
    if (r.IsNull()) return false;
    replace(cur_, r);
    return true;
  } catch (const Standard_Failure&) {
    return false;
  }
}

bool QVR_BS3_CURVE_EDIT::edit(double t, const position& p) {
  api_entry("QVR_BS3_CURVE_EDIT::edit");
  const Handle(Geom_BSplineCurve)& c = bs3_spline(cur_);
  // Subtracting the origin turns the point into a vector, the form that finite can test.
  if (!allowed(t, false) || t < c->FirstParameter() || t > c->LastParameter() || !finite(p - position()))
    return false;
  try {
    Handle(Geom_BSplineCurve) r = copy_of(c);
    int first = 0, last = 0;
    // All poles are offered for the move. OCCT reports back the range it changed, and zeros mean
    // that the point could not be moved.
    r->MovePoint(t, to_occ(p), 1, r->NbPoles(), first, last);
    if (first == 0 && last == 0) return false;
    replace(cur_, r);
    return true;
  } catch (const Standard_Failure&) {
    return false;
  }
}

bool QVR_BS3_CURVE_EDIT::edit(double t, const position& p, const vector& tangent) {
  api_entry("QVR_BS3_CURVE_EDIT::edit");
  const Handle(Geom_BSplineCurve)& c = bs3_spline(cur_);
  if (!allowed(t, true) || t < c->FirstParameter() || t > c->LastParameter()) return false;
  // The tangent must be longer than resabs, as a shorter one gives no direction to aim for.
  if (!finite(p - position()) || !finite(tangent) || tangent.len() <= get_resabs()) return false;
  try {
    Handle(Geom_BSplineCurve) r = copy_of(c);
    int status = 0;
    // The two -1 arguments leave both ends of the curve free to move, and a non-zero status means
    // that the constraints could not be met.
    r->MovePointAndTangent(t, to_occ(p), to_occ(tangent), get_resabs(), -1, -1, status);
    if (status != 0) return false;
    replace(cur_, r);
    return true;
  } catch (const Standard_Failure&) {
    return false;
  }
}

void QVR_BS3_CURVE_EDIT::get_control_points(position* points) const {
  api_entry("QVR_BS3_CURVE_EDIT::get_control_points");
  const Handle(Geom_BSplineCurve)& c = bs3_spline(cur_);
  bs3_curve_const_xs view(cur_);
  // The caller's array must have room for this many points, the count of the stored form.
  const int n = view.num_control_points();
  if (truly_periodic_ && c->IsPeriodic() && c->NbPoles() + c->Degree() == n) {
    // The curve's own poles are repeated round the period: 6 poles at degree 3 fill 9 places with
    // poles 1 to 6 and then 1 to 3.
    for (int i = 0; i < n; ++i) points[i] = from_occ(c->Pole(i % c->NbPoles() + 1));
    return;
  }
  for (int i = 0; i < n; ++i) points[i] = view.control_point(i);
}

int QVR_BS3_CURVE_EDIT::get_distinct_knots(double*& knots) const {
  api_entry("QVR_BS3_CURVE_EDIT::get_distinct_knots");
  bs3_curve_const_xs view(cur_);
  std::vector<double> distinct;
  for (int i = 0; i < view.num_knots(); ++i)
    if (distinct.empty() || view.knot(i) - distinct.back() > bs3_curve_knottol()) distinct.push_back(view.knot(i));
  // The caller owns this array and frees it with delete[]; it has at least one element even when
  // no knot is found.
  knots = new double[distinct.empty() ? 1 : distinct.size()];
  for (size_t i = 0; i < distinct.size(); ++i) knots[i] = distinct[i];
  return static_cast<int>(distinct.size());
}

bool QVR_BS3_CURVE_EDIT::remove_knot(double t) {
  api_entry("QVR_BS3_CURVE_EDIT::remove_knot");
  const Handle(Geom_BSplineCurve)& c = bs3_spline(cur_);
  try {
    // The loop leaves out the first and last knots, so the ends of the range cannot be removed.
    for (int i = 2; i < c->NbKnots(); ++i) {
      if (std::fabs(c->Knot(i) - t) > bs3_curve_knottol()) continue;
      Handle(Geom_BSplineCurve) r = copy_of(c);
      // One multiplicity is taken off per call, so a double knot needs two calls to vanish. OCCT
      // refuses when the curve would move by more than resabs, and the original then stays.
      if (!r->RemoveKnot(i, r->Multiplicity(i) - 1, get_resabs())) return false;
      replace(cur_, r);
      return true;
    }
  } catch (const Standard_Failure&) {
  }
  // Reached when no inner knot matches t or when OCCT raised an error; the curve is unchanged in
  // both cases.
  return false;
}
