// B-spline data of spline surfaces over OCCT's B-spline surfaces, read in
// the stored form of kernel/spline_surfaces.h: a periodic direction of OCCT
// (n poles, flat knots of n + 2 degree + 1) is stored with its first degree
// rows repeated, which is the same B-spline written out.
#include "kernel/spline_surfaces.h"

#include <GeomConvert.hxx>
#include <Geom_BezierSurface.hxx>
#include <Geom_RectangularTrimmedSurface.hxx>
#include <TColStd_Array1OfReal.hxx>
#include <Standard_Failure.hxx>
#include <algorithm>
#include <cmath>
#include <memory>
#include <new>
#include <vector>

#include "standin/kernel/geometry/geom_reps.h"
#include "kernel/surfaces.h"
#include "standin/kernel/model/occt_util.h"

namespace {
// Dereferences sur, so callers must rule out null first. The handle refers to the surface itself,
// not a copy: an edit through it is seen by whoever else holds that OCCT surface.
const Handle(Geom_BSplineSurface) & occ(bs3_surface sur) { return sur->rep().s; }

// Rows (u) or columns (v) in the stored form: a periodic direction of degree 3 with 5 OCCT poles
// counts 5 + 3 = 8, an open one just its poles. Null counts 0, which makes the index checks built
// on this refuse any index.
int stored_count(bs3_surface sur, bool in_u) {
  if (!sur) return 0;
  const Handle(Geom_BSplineSurface)& s = occ(sur);
  if (in_u) return s->NbUPoles() + (s->IsUPeriodic() ? s->UDegree() : 0);
  return s->NbVPoles() + (s->IsVPeriodic() ? s->VDegree() : 0);
}

// Stored count + degree + 1. A periodic direction of degree 2 with 4 poles stores 6 rows and so
// has 6 + 2 + 1 = 9 knots.
int knot_count(bs3_surface sur, bool in_u) {
  if (!sur) return 0;
  return stored_count(sur, in_u) + (in_u ? occ(sur)->UDegree() : occ(sur)->VDegree()) + 1;
}

// The flat knot sequence, which OCCT gives in the stored form for both
// periodic and bounded directions.
void flat_knots(bs3_surface sur, bool in_u, double* out) {
  // OCCT fills an array that must already have the length of the sequence, so it is sized from
  // knot_count; out needs room for as many values.
  const int n = knot_count(sur, in_u);
  TColStd_Array1OfReal k(1, n);
  if (in_u)
    occ(sur)->UKnotSequence(k);
  else
    occ(sur)->VKnotSequence(k);
  for (int i = 0; i < n; ++i) out[i] = k(i + 1);
}

// A null surface has no knots, so it fails the range test like a bad index and gives 0.0. Each
// call writes out the whole sequence to read one value; a loop over the knots is better served by
// the array forms.
double knot_at(bs3_surface sur, bool in_u, int i) {
  const int n = knot_count(sur, in_u);
  if (i < 0 || i >= n) return 0.0;
  std::vector<double> k(n);
  flat_knots(sur, in_u, k.data());
  return k[i];
}

// The array comes from new[] and passes to the caller, who frees it with delete[]. A null surface
// gives count 0 and a null array.
void knots_array(bs3_surface sur, bool in_u, int& num_knots, double*& knots) {
  num_knots = knot_count(sur, in_u);
  knots = nullptr;
  if (num_knots == 0) return;
  knots = new double[num_knots];
  flat_knots(sur, in_u, knots);
}

// The OCCT pole indices of stored control point (i, j).
bool pole_index(bs3_surface sur, int i, int j, int& pi, int& pj) {
  // On false pi and pj are left unset, so callers must test the result before using them.
  if (!sur || i < 0 || j < 0 || i >= stored_count(sur, true) || j >= stored_count(sur, false)) return false;
  // The remainder folds the repeated rows back on the poles they repeat, and the 1 added is for
  // OCCT's counting from 1. With 5 poles and degree 3, stored rows 5, 6 and 7 are poles 1, 2 and
  // 3. In an open direction the index is already below the pole count and is unchanged.
  pi = i % occ(sur)->NbUPoles() + 1;
  pj = j % occ(sur)->NbVPoles() + 1;
  return true;
}

// The B-spline a spline surface is (or, for a Bezier patch, exactly
// converts to), under any rectangular trim; null for other surfaces.
Handle(Geom_BSplineSurface) bspline_of(const Handle(Geom_Surface) & given) {
  // Trims can be nested, so they are peeled until something else is found. The result covers the
  // whole basis surface, not the trimmed range.
  Handle(Geom_Surface) s = given;
  while (auto t = Handle(Geom_RectangularTrimmedSurface)::DownCast(s)) s = t->BasisSurface();
  // This is the surface's own B-spline, not a copy, so a pole set through data made from it
  // changes the given surface too.
  if (auto b = Handle(Geom_BSplineSurface)::DownCast(s)) return b;
  if (!Handle(Geom_BezierSurface)::DownCast(s).IsNull()) {
    try {
      // The conversion makes a new surface, so later edits of it do not reach the Bezier patch. If
      // OCCT refuses, control falls through to the null return.
      return GeomConvert::SurfaceToBSplineSurface(s);
    } catch (const Standard_Failure&) {
    }
  }
  return Handle(Geom_BSplineSurface)();
}

// Sets only a flag kept beside the surface; poles and knots stay as they are. Turning it on needs
// a direction that is periodic in OCCT, while turning it off is accepted for either kind.
bool request(bs3_surface sur, bool on, bool in_u, const char* name) {
  note_call(name);
  if (take_injected_fault(name) || !sur) return false;
  bool& view = in_u ? sur->rep().truly_u : sur->rep().truly_v;
  if (on && !(in_u ? occ(sur)->IsUPeriodic() : occ(sur)->IsVPeriodic())) return false;
  view = on;
  return true;
}
}  // namespace

bs3_surface make_bs3_surface(const Handle(Geom_BSplineSurface) & s) {
  // The rep stays with the unique_ptr until the definition that will own it exists. Releasing it
  // earlier would leak it if the allocation on the next line throws.
  auto rep = std::make_unique<bs3_surface_rep>(bs3_surface_rep{s});
  bs3_surface made = new bs3_surf_def(rep.get());  // the kernel heap may refuse it
  rep.release();
  return made;
}

// Matches the release in make_bs3_surface: the definition owns its rep. The OCCT surface itself
// lives on while another handle holds it.
bs3_surf_def::~bs3_surf_def() { delete rep_; }

int bs3_surface_degree_u(bs3_surface sur) { return sur ? occ(sur)->UDegree() : 0; }
int bs3_surface_degree_v(bs3_surface sur) { return sur ? occ(sur)->VDegree() : 0; }
int bs3_surface_ncu(bs3_surface sur) { return stored_count(sur, true); }
int bs3_surface_ncv(bs3_surface sur) { return stored_count(sur, false); }
void bs3_surface_knots_u(bs3_surface sur, int& num_knots, double*& knots) { knots_array(sur, true, num_knots, knots); }
void bs3_surface_knots_v(bs3_surface sur, int& num_knots, double*& knots) { knots_array(sur, false, num_knots, knots); }
int bs3_surface_periodic_u(bs3_surface sur) { return sur && occ(sur)->IsUPeriodic() ? 1 : 0; }
int bs3_surface_periodic_v(bs3_surface sur) { return sur && occ(sur)->IsVPeriodic() ? 1 : 0; }
// The periodic test also covers null, and keeps UPeriod from being asked of an open direction,
// where OCCT raises an exception.
double bs3_surface_period_u(bs3_surface sur) { return bs3_surface_periodic_u(sur) ? occ(sur)->UPeriod() : 0.0; }
double bs3_surface_period_v(bs3_surface sur) { return bs3_surface_periodic_v(sur) ? occ(sur)->VPeriod() : 0.0; }

// Taken by reference so that the caller's pointer is cleared as well; a null one is harmless.
void bs3_surface_delete(bs3_surface& sur) {
  delete sur;
  sur = nullptr;
}

namespace Yvk {
int bs3_surface_const_xs::num_knots_u() const { return knot_count(sur_, true); }
int bs3_surface_const_xs::num_knots_v() const { return knot_count(sur_, false); }

double bs3_surface_const_xs::knot_u(int i) const { return knot_at(sur_, true, i); }
double bs3_surface_const_xs::knot_v(int i) const { return knot_at(sur_, false, i); }

// OCCT keeps a rational flag for each direction, and weights that vary along one direction only
// set just one of them, so both are asked.
bool bs3_surface_const_xs::rational() const { return sur_ && (occ(sur_)->IsURational() || occ(sur_)->IsVRational()); }

// A null surface or an index outside the stored net gives a default position rather than an error.
position bs3_surface_const_xs::control_point(int i, int j) const {
  int pi, pj;
  return pole_index(sur_, i, j, pi, pj) ? from_occ(occ(sur_)->Pole(pi, pj)) : position();
}

// 0.0 marks a null surface or an index outside the net, since a pole's weight is always positive.
double bs3_surface_const_xs::weight(int i, int j) const {
  int pi, pj;
  return pole_index(sur_, i, j, pi, pj) ? occ(sur_)->Weight(pi, pj) : 0.0;
}
}  // namespace Yvk

bool QVR_BS3_SURFACE_EDIT::set_truly_periodic_u(bool on) {
  return request(sur_, on, true, "QVR_BS3_SURFACE_EDIT::set_truly_periodic_u");
}
bool QVR_BS3_SURFACE_EDIT::set_truly_periodic_v(bool on) {
  return request(sur_, on, false, "QVR_BS3_SURFACE_EDIT::set_truly_periodic_v");
}
bool QVR_BS3_SURFACE_EDIT::get_truly_periodic_u() const { return sur_ && sur_->rep().truly_u; }
bool QVR_BS3_SURFACE_EDIT::get_truly_periodic_v() const { return sur_ && sur_->rep().truly_v; }

void QVR_BS3_SURFACE_EDIT::knots_u(double* knots) const {
  note_call("QVR_BS3_SURFACE_EDIT::knots_u");
  if (sur_ && knots) flat_knots(sur_, true, knots);
}
void QVR_BS3_SURFACE_EDIT::knots_v(double* knots) const {
  note_call("QVR_BS3_SURFACE_EDIT::knots_v");
  if (sur_ && knots) flat_knots(sur_, false, knots);
}

spline::~spline() { delete sur_; }

// The data are made on the first call and kept. They belong to the spline, whose destructor
// deletes them, so callers must not.
bs3_surface spline::sur() const {
  if (!made_) {
    Handle(Geom_BSplineSurface) b = bspline_of(rep().s);
    try {
      if (!b.IsNull()) sur_ = make_bs3_surface(b);
    } catch (const std::bad_alloc&) {
      return nullptr;  // the heap refused the data: none this time
    }
    // Set even when the surface has no B-spline form, so that the search is not repeated. The
    // refused allocation above returns before this line, so the next call tries again.
    made_ = true;
  }
  return sur_;
}

// --- Spans, ends, points and knots ------------------------------------------------

namespace {
// Counts gaps between distinct knots: 0, 0, 1, 1 is one span. OCCT's knots cover a single period,
// so a periodic direction of degree 3 with 5 simple knots per period has 5 spans, although its
// stored sequence has 12 knots.
int span_count(bs3_surface sur, bool in_u) {
  if (!sur) return 0;
  return (in_u ? occ(sur)->NbUKnots() : occ(sur)->NbVKnots()) - 1;
}

interval span_range(int span, bs3_surface sur, bool in_u) {
  if (!sur || span < 0 || span >= span_count(sur, in_u)) return interval();
  const Handle(Geom_BSplineSurface)& s = occ(sur);
  return in_u ? interval(s->UKnot(span + 1), s->UKnot(span + 2)) : interval(s->VKnot(span + 1), s->VKnot(span + 2));
}

// The result of pole_index is not tested, so sur must not be null and i and j must lie within the
// stored counts. The same holds for stored_weight.
position stored_point(bs3_surface sur, int i, int j) {
  int pi, pj;
  pole_index(sur, i, j, pi, pj);
  return from_occ(occ(sur)->Pole(pi, pj));
}
double stored_weight(bs3_surface sur, int i, int j) {
  int pi, pj;
  pole_index(sur, i, j, pi, pj);
  return occ(sur)->Weight(pi, pj);
}

// Whether stored row (u) or column (v) k shrinks to one point.
bool end_collapses(bs3_surface sur, bool in_u, int k) {
  // The row is compared along the other direction, each point with the first one, within the
  // kernel's resabs. Weights play no part, as coinciding points give one point whatever their
  // weights.
  const int other = stored_count(sur, !in_u);
  const position first = in_u ? stored_point(sur, k, 0) : stored_point(sur, 0, k);
  for (int m = 1; m < other; ++m) {
    const position p = in_u ? stored_point(sur, k, m) : stored_point(sur, m, k);
    if ((p - first).len() > get_resabs()) return false;
  }
  return true;
}

int pole_status(bs3_surface sur, bool in_u) {
  if (!sur) return bs3_pole_none;
  const int last = stored_count(sur, in_u) - 1;
  // The two ends are separate bits, so a surface that shrinks to a point at both ends reports
  // both.
  return (end_collapses(sur, in_u, 0) ? bs3_pole_start : 0) | (end_collapses(sur, in_u, last) ? bs3_pole_end : 0);
}

int closed(bs3_surface sur, bool in_u) {
  if (!sur) return 0;
  const int last = stored_count(sur, in_u) - 1, other = stored_count(sur, !in_u);
  for (int m = 0; m < other; ++m) {
    // One loop serves both directions: in u it pairs (0, m) with (last, m), in v (m, 0) with (m,
    // last).
    const int i0 = in_u ? 0 : m, j0 = in_u ? m : 0, i1 = in_u ? last : m, j1 = in_u ? m : last;
    if ((stored_point(sur, i0, j0) - stored_point(sur, i1, j1)).len() > get_resabs()) return 0;
    if (std::fabs(stored_weight(sur, i0, j0) - stored_weight(sur, i1, j1)) > get_resabs()) return 0;
  }
  return 1;
}

bool set_point(bs3_surface sur, int i, int j, const position& p, double w) {
  int pi, pj;
  // Written as !(w > 0) so that NaN is refused along with zero and negative weights; infinity
  // needs the second test.
  if (!pole_index(sur, i, j, pi, pj) || !(w > 0) || !std::isfinite(w)) return false;
  try {
    // The pole is changed in place. In a periodic direction a row and its repeat are the same
    // pole: with 5 poles and degree 3, setting row 6 also moves row 1.
    occ(sur)->SetPole(pi, pj, to_occ(p), w);
  } catch (const Standard_Failure&) {
    return false;
  }
  return true;
}
}  // namespace

int bs3_surface_nspans_u(bs3_surface sur) { return span_count(sur, true); }
int bs3_surface_nspans_v(bs3_surface sur) { return span_count(sur, false); }
interval bs3_surface_span_range_u(int span, bs3_surface sur) { return span_range(span, sur, true); }
interval bs3_surface_span_range_v(int span, bs3_surface sur) { return span_range(span, sur, false); }
int bs3_surface_poles_u(bs3_surface sur) { return pole_status(sur, true); }
int bs3_surface_poles_v(bs3_surface sur) { return pole_status(sur, false); }
int bs3_surface_rational(bs3_surface sur) { return bs3_surface_const_xs(sur).rational() ? 1 : 0; }
int bs3_surface_closed_u(bs3_surface sur) { return closed(sur, true); }
int bs3_surface_closed_v(bs3_surface sur) { return closed(sur, false); }

// Leaves point and weight untouched on false, unlike control_point and weight, which return
// default values.
bool bs3_surface_ij_ctrlpt(bs3_surface sur, int i, int j, position& point, double& weight) {
  int pi, pj;
  if (!pole_index(sur, i, j, pi, pj)) return false;
  point = from_occ(occ(sur)->Pole(pi, pj));
  weight = occ(sur)->Weight(pi, pj);
  return true;
}

bool bs3_surface_set_ctrlpt(bs3_surface sur, int i, int j, const position& point, double weight) {
  note_call("bs3_surface_set_ctrlpt");
  if (take_injected_fault("bs3_surface_set_ctrlpt")) return false;
  return set_point(sur, i, j, point, weight);
}

bs3_surface bs3_surface_copy(bs3_surface sur) {
  note_call("bs3_surface_copy");
  if (!sur || take_injected_fault("bs3_surface_copy")) return nullptr;
  // OCCT's Copy gives a separate surface, so edits of either do not reach the other. The truly
  // periodic flags are not carried over. The caller deletes the result.
  return make_bs3_surface(Handle(Geom_BSplineSurface)::DownCast(occ(sur)->Copy()));
}

bool bs3_surface_add_knot(double t, int multiplicity, bs3_surface sur, int direction, double tol) {
  note_call("bs3_surface_add_knot");
  if (take_injected_fault("bs3_surface_add_knot") || !sur || multiplicity < 1 || (direction != 0 && direction != 1))
    return false;
  const Handle(Geom_BSplineSurface)& s = occ(sur);
  double u0, u1, v0, v1;
  s->Bounds(u0, u1, v0, v1);
  const bool in_u = direction == 0;
  const double lo = in_u ? u0 : v0, hi = in_u ? u1 : v1;
  // NaN would pass both comparisons, hence the isfinite test. A parameter up to tol outside the
  // bounds is let through to OCCT.
  if (!std::isfinite(t) || t < lo - tol || t > hi + tol) return false;
  // More than degree knots at one interior parameter would break the surface there, so a larger
  // request is cut down: 5 on a degree 3 direction becomes 3.
  const int mult = std::min(multiplicity, in_u ? s->UDegree() : s->VDegree());
  try {
    // The last argument makes OCCT add mult to a knot already there instead of treating it as the
    // total wanted. The shape is kept but poles are added, so counts and indices read earlier no
    // longer hold.
    if (in_u)
      s->InsertUKnot(t, mult, tol, true);
    else
      s->InsertVKnot(t, mult, tol, true);
  } catch (const Standard_Failure&) {
    return false;
  }
  return true;
}

void bs3_surface_weights(bs3_surface sur, int& num_u, int& num_v, double*& weights) {
  note_call("bs3_surface_weights");
  num_u = stored_count(sur, true);
  num_v = stored_count(sur, false);
  weights = nullptr;
  // The counts are set even when there are no weights to give; a null array from a non-null
  // surface means that it is not rational.
  if (!sur || !bs3_surface_rational(sur)) return;
  // This block comes from the kernel's allocator, unlike the knot arrays, so delete[] is not its
  // counterpart. The casts keep the product from overflowing int.
  weights = static_cast<double*>(acis_allocate(sizeof(double) * size_t(num_u) * size_t(num_v), eDefault, eBs3Block));
  QVR_BS3_SURFACE_EDIT(sur).weights(weights);
}

namespace Yvk {
void bs3_surface_const_xs::knots_u(double* knots) const {
  if (sur_ && knots) flat_knots(sur_, true, knots);
}
void bs3_surface_const_xs::knots_v(double* knots) const {
  if (sur_ && knots) flat_knots(sur_, false, knots);
}
}  // namespace Yvk

// --- The edit object's net ------------------------------------------------------

void QVR_BS3_SURFACE_EDIT::control_points(position* points) const {
  note_call("QVR_BS3_SURFACE_EDIT::control_points");
  if (!sur_ || !points) return;
  const int nu = stored_count(sur_, true), nv = stored_count(sur_, false);
  // Column index runs fastest, the layout the surface makers read: with nv = 2, point (3, 1) is at
  // 3 * 2 + 1 = 7. The caller's array must hold nu * nv positions, repeated rows included.
  for (int i = 0; i < nu; ++i)
    for (int j = 0; j < nv; ++j) points[i * nv + j] = stored_point(sur_, i, j);
}

void QVR_BS3_SURFACE_EDIT::weights(double* weights) const {
  note_call("QVR_BS3_SURFACE_EDIT::weights");
  if (!sur_ || !weights) return;
  const int nu = stored_count(sur_, true), nv = stored_count(sur_, false);
  for (int i = 0; i < nu; ++i)
    for (int j = 0; j < nv; ++j) weights[i * nv + j] = stored_weight(sur_, i, j);
}

position QVR_BS3_SURFACE_EDIT::get_control_point(int i, int j) const {
  return bs3_surface_const_xs(sur_).control_point(i, j);
}
double QVR_BS3_SURFACE_EDIT::get_weight(int i, int j) const { return bs3_surface_const_xs(sur_).weight(i, j); }

bool QVR_BS3_SURFACE_EDIT::change_control_point(int i, int j, const position& point) {
  note_call("QVR_BS3_SURFACE_EDIT::change_control_point");
  int pi, pj;
  // pole_index also refuses a null sur_, so it must come before the weight is read below.
  if (take_injected_fault("QVR_BS3_SURFACE_EDIT::change_control_point") || !pole_index(sur_, i, j, pi, pj))
    return false;
  // The present weight is passed back in, because set_point writes point and weight together.
  return set_point(sur_, i, j, point, occ(sur_)->Weight(pi, pj));
}

bool QVR_BS3_SURFACE_EDIT::change_weight(int i, int j, double weight) {
  note_call("QVR_BS3_SURFACE_EDIT::change_weight");
  int pi, pj;
  if (take_injected_fault("QVR_BS3_SURFACE_EDIT::change_weight") || !pole_index(sur_, i, j, pi, pj)) return false;
  // The present point is read back and set again so that only the weight changes; set_point
  // refuses a weight that is not positive and finite.
  return set_point(sur_, i, j, from_occ(occ(sur_)->Pole(pi, pj)), weight);
}
