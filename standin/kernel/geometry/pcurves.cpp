// Parameter-space curves: pcurve definitions over OCCT 2d B-splines, the
// PCURVE entity of a coedge, and the coedge's curve computed from OCCT's
// curve of the edge on the face.
#include "kernel/pcurves.h"

#include <Geom2dConvert_ApproxCurve.hxx>
#include <Geom2d_BSplineCurve.hxx>
#include <Geom2d_Line.hxx>
#include <Geom2d_TrimmedCurve.hxx>
#include <Precision.hxx>
#include <TColStd_Array1OfInteger.hxx>
#include <TColStd_Array1OfReal.hxx>
#include <TColgp_Array1OfPnt2d.hxx>
#include <cmath>

#include "standin/kernel/model/body_rep.h"
#include "standin/kernel/model/bulletins.h"
#include "standin/kernel/model/entity_store.h"
#include "standin/kernel/geometry/geom_reps.h"
#include "kernel/curves.h"
#include "kernel/topology.h"
#include "standin/kernel/model/occt_util.h"

namespace {

// Keeps curves in a surface's parameter space as OCCT 2d B-splines and attaches them to coedges.
// sg_add_pcurve_to_coedge takes OCCT's curve of the edge on the face, spline_over makes a B-spline
// of it with the same parameters, a pcurve adds the surface and the direction, and
// COEDGE::set_geometry stores the entity and logs the old one for roll-back. pcurve and PCURVE
// hold their own copies; a bs2_curve returned by a routine here belongs to the caller, who frees
// it with bs2_curve_delete.
const Handle(Geom2d_BSplineCurve) & spline_of(bs2_curve cur) {
  if (!cur) raise_api_error(2);
  return cur->rep().c;
}

bs2_curve make_bs2(const Handle(Geom2d_BSplineCurve) & c) { return new bs2_curve_def(new bs2_curve_rep{c}); }

// Fit tolerance of parameter-space approximations.
constexpr double kParamFit = 1e-9;

// The part [t0, t1] of OCCT's curve of an edge on a face as a B-spline with
// the same parameters; fit gets the approximation's error (0 when exact).
Handle(Geom2d_BSplineCurve) spline_over(Handle(Geom2d_Curve) c, double t0, double t1, double& fit) {
  fit = 0;
  // The tests below look at the type of the underlying curve; t0 and t1 still carry the range.
  if (Handle(Geom2d_TrimmedCurve) t = Handle(Geom2d_TrimmedCurve)::DownCast(c)) c = t->BasisCurve();
  if (Handle(Geom2d_Line) line = Handle(Geom2d_Line)::DownCast(c)) {
    TColgp_Array1OfPnt2d poles(1, 2);
    poles(1) = line->Value(t0);
    poles(2) = line->Value(t1);
    TColStd_Array1OfReal knots(1, 2);
    knots(1) = t0;
    knots(2) = t1;
    TColStd_Array1OfInteger mults(1, 2);
    // Double knots at both ends clamp the degree 1 spline to its poles: 2 poles + degree + 1 = 4
    // knots. With t0 = 0 and t1 = 3, t = 1 lies a third of the way along.
    mults.Init(2);
    return new Geom2d_BSplineCurve(poles, knots, mults, 1);
  }
  if (Handle(Geom2d_BSplineCurve) bs = Handle(Geom2d_BSplineCurve)::DownCast(c)) {
    // Segment changes a curve in place, and this one may be shared through its handle, so a copy
    // is cut.
    Handle(Geom2d_BSplineCurve) copy = Handle(Geom2d_BSplineCurve)::DownCast(bs->Copy());
    const double tol = Precision::PConfusion();
    if (!copy->IsPeriodic() && (t0 > copy->FirstParameter() + tol || t1 < copy->LastParameter() - tol))
      copy->Segment(t0, t1);
    return copy;
  }
  // Conics and other curves: approximated as functions of their parameter,
  // so that the spline's parameters stay the edge's.
  Geom2dConvert_ApproxCurve approx(new Geom2d_TrimmedCurve(c, t0, t1), kParamFit, GeomAbs_C2, 64, 9);
  if (!approx.HasResult()) raise_geometry_error(0);
  fit = approx.MaxError();
  return approx.Curve();
}

}  // namespace

// --- pcurve -----------------------------------------------------------------------

pcurve::pcurve(bs2_curve cur, double fit_tolerance, const surface& on, int, int, int, int)
    : cur_(bs2_curve_copy(cur)), fitol_(fit_tolerance), surf_(on.make_copy()) {
  // bs2_curve_copy passes null through, so a null curve is caught here.
  if (!cur_) raise_api_error(2);
}

pcurve::pcurve(const pcurve& other)
    : ACIS_OBJECT(),
      cur_(bs2_curve_copy(other.cur_)),
      fitol_(other.fitol_),
      surf_(other.surf_->make_copy()),
      reversed_(other.reversed_),
      offset_(other.offset_) {}

pcurve::~pcurve() {
  bs2_curve_delete(cur_);
  delete surf_;
}

interval pcurve::param_range() const {
  interval r = bs2_curve_range(cur_);
  // A reversed curve runs by -t, so the ends swap as well: [2, 5] becomes [-5, -2], still in
  // rising order.
  return reversed_ ? interval(-r.end_pt(), -r.start_pt()) : r;
}

par_pos pcurve::eval_position(double t) const {
  par_pos p = bs2_curve_position(reversed_ ? -t : t, cur_);
  return par_pos(p.u + offset_.du, p.v + offset_.dv);
}

par_vec pcurve::eval_deriv(double t) const {
  const double s = reversed_ ? -1 : 1;
  return occt_guard([&] {
    gp_Pnt2d p;
    gp_Vec2d d;
    // s enters twice when reversed: the spline is read at -t, and the chain rule flips the sign of
    // the result. The constant offset has no part in a derivative.
    spline_of(cur_)->D1(s * t, p, d);
    return par_vec(s * d.X(), s * d.Y());
  });
}

double len(const par_vec& v) { return std::hypot(v.du, v.dv); }

// --- PCURVE -----------------------------------------------------------------------

PCURVE::PCURVE(const pcurve& own) : def_(new pcurve(own)) {}

PCURVE::PCURVE(const intcurve& on_surface, int index) : def_(nullptr), index_(index) {
  const auto* data = dynamic_cast<const par_int_cur*>(on_surface.fit_data());
  // Index 0 is refused; the sign of the others gives the direction, negative meaning reversed.
  if (!data || !data->pcur() || index == 0) raise_api_error(2);
  def_ = new pcurve(data->pcur(), data->fitol(), data->surf());
  if (index < 0) def_->negate();
}

PCURVE::~PCURVE() { delete def_; }

int PCURVE::identity(int level) const { return identity_in_chain(level, {ENTITY_TYPE, PCURVE_TYPE}); }

// --- The coedge's curve -------------------------------------------------------------

// A roll-back puts the coedge's earlier curve back; a commit frees it.
struct coedge_pcurve_change : bulletin_change {
  coedge_pcurve_change(COEDGE* c, PCURVE* old) : coedge(c), old(old) {}
  void rollback() override {
    // The current curve came with the change being undone, so it goes before the old one returns.
    // Clearing old afterwards keeps release from destroying it.
    if (coedge->geometry_) entity_store::destroy(coedge->geometry_);
    coedge->geometry_ = old;
    old = nullptr;
  }
  void release() override {
    if (old) entity_store::destroy(old);
    old = nullptr;
  }
  COEDGE* coedge;
  PCURVE* old;
};

void COEDGE::set_geometry(PCURVE* pcurve) {
  // Without this test the log would hold the curve still in use, and a commit would destroy it.
  if (pcurve == geometry_) return;
  PCURVE* old = geometry_;
  geometry_ = pcurve;
  // The old curve now belongs to the change, which either puts it back or destroys it.
  bulletin_log::add(this, this, new coedge_pcurve_change(this, old));
}

COEDGE::~COEDGE() {
  if (geometry_) entity_store::destroy(geometry_);
}

void sg_add_pcurve_to_coedge(COEDGE* coedge, int, int, int, const surface*, int) {
  note_call("sg_add_pcurve_to_coedge");
  if (!coedge) raise_api_error(1);
  // A coedge that has a curve keeps it, so repeated calls leave it as it is.
  if (coedge->geometry()) return;
  const LOOP* loop = coedge->loop();
  const FACE* face = loop ? loop->face() : nullptr;
  const EDGE* edge = coedge->edge();
  if (!face || !edge || !face->owning_body() || !edge->owning_body()) raise_topology_error(6);
  const SURFACE* g = face->geometry();
  if (!g) raise_geometry_error(0);
  double t0 = 0, t1 = 0;
  Handle(Geom2d_Curve) on_face = occ_pcurve(coedge, face, t0, t1);
  if (on_face.IsNull()) raise_geometry_error(0);
  double fit = 0;
  Handle(Geom2d_BSplineCurve) spline = occt_guard([&] { return spline_over(on_face, t0, t1, fit); });
  // OCCT's curve runs with the edge curve's parameter; the coedge's runs the
  // other way when exactly one of the edge and the coedge is reversed.
  bs2_curve made = make_bs2(spline);
  pcurve def(made, fit, g->equation());
  // def holds its own copy, so this one can go.
  bs2_curve_delete(made);
  // With both reversed the two flips cancel and the curve keeps its direction.
  if ((edge->sense() == REVERSED) != (coedge->sense() == REVERSED)) def.negate();
  coedge->set_geometry(new PCURVE(def));
}

// --- bs2 routines -------------------------------------------------------------------

bs2_curve bs2_curve_copy(bs2_curve cur) {
  if (!cur) return nullptr;
  return make_bs2(Handle(Geom2d_BSplineCurve)::DownCast(spline_of(cur)->Copy()));
}

bs2_curve bs2_curve_subset(bs2_curve cur, const interval& range) {
  if (!cur || range.empty()) return nullptr;
  const Handle(Geom2d_BSplineCurve)& c = spline_of(cur);
  // The range is clipped to the curve's: 3 to 9 on a curve from 0 to 4 gives 3 to 4.
  const double lo = std::max(range.start_pt(), c->FirstParameter());
  const double hi = std::min(range.end_pt(), c->LastParameter());
  // The negated comparison also sends NaN bounds to the null result.
  if (!(hi - lo > Precision::PConfusion())) return nullptr;
  return occt_guard([&] {
    Handle(Geom2d_BSplineCurve) copy = Handle(Geom2d_BSplineCurve)::DownCast(c->Copy());
    copy->Segment(lo, hi);
    return make_bs2(copy);
  });
}

// The caller gets arrays made with new[] and must delete[] them; weights is null for a
// non-rational curve.
void bs2_curve_to_array(bs2_curve cur, int& dim, int& degree, int& rational, int& num_ctrlpts, par_pos*& ctrlpts,
                        double*& weights, int& num_knots, double*& knots) {
  const Handle(Geom2d_BSplineCurve)& c = spline_of(cur);
  dim = 2;
  degree = c->Degree();
  rational = c->IsRational() ? 1 : 0;
  num_ctrlpts = c->NbPoles();
  ctrlpts = new par_pos[num_ctrlpts];
  weights = rational ? new double[num_ctrlpts] : nullptr;
  for (int i = 0; i < num_ctrlpts; ++i) {
    const gp_Pnt2d p = c->Pole(i + 1);
    ctrlpts[i] = par_pos(p.X(), p.Y());
    if (weights) weights[i] = c->Weight(i + 1);
  }
  TColStd_Array1OfReal seq(1, c->NbPoles() + c->Degree() + 1);
  if (c->IsPeriodic()) {
    // The stored form of the bs3 routines: the clamped curve over one period.
    Handle(Geom2d_BSplineCurve) open = Handle(Geom2d_BSplineCurve)::DownCast(c->Copy());
    open->SetNotPeriodic();
    // The recursive call sets new arrays, so these go first. It ends after one level, because open
    // is no longer periodic.
    delete[] ctrlpts;
    delete[] weights;
    bs2_curve tmp = make_bs2(open);
    bs2_curve_to_array(tmp, dim, degree, rational, num_ctrlpts, ctrlpts, weights, num_knots, knots);
    bs2_curve_delete(tmp);
    return;
  }
  c->KnotSequence(seq);
  num_knots = seq.Length();
  knots = new double[num_knots];
  for (int i = 0; i < num_knots; ++i) knots[i] = seq(i + 1);
}

bool bs2_curve_periodic(bs2_curve cur) { return spline_of(cur)->IsPeriodic(); }
