// B-spline curves in space and in parameter planes, over OCCT's B-splines.
#include <TColStd_Array1OfInteger.hxx>
#include <TColStd_Array1OfReal.hxx>
#include <TColgp_Array1OfPnt.hxx>
#include <TColgp_Array1OfPnt2d.hxx>
#include <vector>

#include "standin/kernel/geometry/geom_reps.h"
#include "standin/kernel/geometry/knot_vectors.h"
#include "standin/kernel/model/occt_util.h"

namespace {
// Being [[noreturn]] lets the callers go on without a return value, such as the catch branch in
// build().
[[noreturn]] void invalid_argument() { raise_api_error(2); }

// OCCT arrays are indexed from 1 here, so weight i goes to place i + 1. The weights must not be
// null; callers take this path only when they were given some.
TColStd_Array1OfReal weight_array(int n, const double* weights) {
  TColStd_Array1OfReal w(1, n);
  for (int i = 0; i < n; ++i) w(i + 1) = weights[i];
  return w;
}

// OCCT rejects what its own checks find (multiplicities above the degree).
template <class F>
auto build(F&& f) {
  try {
    // Only Standard_Failure becomes an argument error, the same one check_and_split() raises, so
    // callers see a single kind of refusal. Other exceptions pass through.
    return f();
  } catch (const Standard_Failure&) {
    invalid_argument();
  }
}

template <class Def>
const auto& curve_of(Def* cur) {
  // The handle is returned by reference out of the curve's own data, so it is valid only while the
  // curve exists.
  if (!cur) invalid_argument();
  return cur->rep().c;
}
}  // namespace

// Checks the arguments and turns a full knot list into distinct knots with multiplicities, the
// form OCCT takes. With degree 3 and five poles, 0 0 0 0 0.5 1 1 1 1 becomes knots 0, 0.5, 1 with
// multiplicities 4, 1, 4.
knot_vector check_and_split(int degree, int num_ctrlpts, const void* ctrlpts, const double* weights, int num_knots,
                            const double* knots) {
  if (degree < 1 || num_ctrlpts <= degree || !ctrlpts || !knots || num_knots != num_ctrlpts + degree + 1)
    invalid_argument();
  // Written as a negated comparison so that a NaN weight is refused along with zero and negative
  // ones.
  for (int i = 0; i < num_ctrlpts; ++i)
    if (weights && !(weights[i] > 0)) invalid_argument();
  std::vector<double> distinct;
  std::vector<int> mult;
  for (int i = 0; i < num_knots; ++i) {
    // Knots may repeat but not decrease, and the negated test refuses NaN too.
    if (i > 0 && !(knots[i] >= knots[i - 1])) invalid_argument();
    // Repeats are found by exact equality: two knots that differ only in the last bit count as two
    // separate knots.
    if (!distinct.empty() && knots[i] == distinct.back())
      ++mult.back();
    else
      distinct.push_back(knots[i]), mult.push_back(1);
  }
  // A list with one distinct value has no span, so there would be no parameter range.
  if (distinct.size() < 2) invalid_argument();
  knot_vector kv{TColStd_Array1OfReal(1, static_cast<int>(distinct.size())),
                 TColStd_Array1OfInteger(1, static_cast<int>(distinct.size()))};
  for (size_t i = 0; i < distinct.size(); ++i) {
    kv.knots(static_cast<int>(i) + 1) = distinct[i];
    kv.mults(static_cast<int>(i) + 1) = mult[i];
  }
  return kv;
}

bs3_curve_def::~bs3_curve_def() {
  // The entry must leave the table before the curve's memory is freed. Otherwise a later curve at
  // the same address would be taken for the B-spline of the old edge.
  forget_edge_spline(this);
  delete rep_;
}
bs2_curve_def::~bs2_curve_def() { delete rep_; }

// The handle shares the OCCT curve and does not copy its geometry. The new definition owns the rep
// and deletes it in its destructor.
bs3_curve make_bs3_curve(const Handle(Geom_BSplineCurve) & c) { return new bs3_curve_def(new bs3_curve_rep{c}); }

const Handle(Geom_BSplineCurve) & bs3_spline(bs3_curve cur) {
  if (!cur) raise_api_error(2);
  return cur->rep().c;
}

bs3_curve bs3_curve_from_ctrlpts(int degree, int num_ctrlpts, const position* ctrlpts, const double* weights,
                                 int num_knots, const double* knots) {
  knot_vector kv = check_and_split(degree, num_ctrlpts, ctrlpts, weights, num_knots, knots);
  TColgp_Array1OfPnt poles(1, num_ctrlpts);
  for (int i = 0; i < num_ctrlpts; ++i) poles(i + 1) = to_occ(ctrlpts[i]);
  Handle(Geom_BSplineCurve) c = build([&] {
    // Without weights the polynomial constructor is used, so the curve is not rational.
    return weights ? new Geom_BSplineCurve(poles, weight_array(num_ctrlpts, weights), kv.knots, kv.mults, degree)
                   : new Geom_BSplineCurve(poles, kv.knots, kv.mults, degree);
  });
  return make_bs3_curve(c);
}

bs2_curve bs2_curve_from_ctrlpts(int degree, int num_ctrlpts, const par_pos* ctrlpts, const double* weights,
                                 int num_knots, const double* knots) {
  knot_vector kv = check_and_split(degree, num_ctrlpts, ctrlpts, weights, num_knots, knots);
  TColgp_Array1OfPnt2d poles(1, num_ctrlpts);
  for (int i = 0; i < num_ctrlpts; ++i) poles(i + 1) = gp_Pnt2d(ctrlpts[i].u, ctrlpts[i].v);
  Handle(Geom2d_BSplineCurve) c = build([&] {
    return weights ? new Geom2d_BSplineCurve(poles, weight_array(num_ctrlpts, weights), kv.knots, kv.mults, degree)
                   : new Geom2d_BSplineCurve(poles, kv.knots, kv.mults, degree);
  });
  return new bs2_curve_def(new bs2_curve_rep{c});
}

position bs3_curve_position(double t, bs3_curve cur) { return from_occ(curve_of(cur)->Value(t)); }

interval bs3_curve_range(bs3_curve cur) {
  const auto& c = curve_of(cur);
  return interval(c->FirstParameter(), c->LastParameter());
}

par_pos bs2_curve_position(double t, bs2_curve cur) {
  gp_Pnt2d p = curve_of(cur)->Value(t);
  return par_pos(p.X(), p.Y());
}

interval bs2_curve_range(bs2_curve cur) {
  const auto& c = curve_of(cur);
  return interval(c->FirstParameter(), c->LastParameter());
}

// Clearing the caller's handle makes a second call harmless, since deleting null does nothing.
void bs3_curve_delete(bs3_curve& cur) {
  delete cur;
  cur = nullptr;
}

void bs2_curve_delete(bs2_curve& cur) {
  delete cur;
  cur = nullptr;
}
