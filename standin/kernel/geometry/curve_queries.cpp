// Queries and edits of curve definitions over their OCCT curves:
// evaluation, perpendicular feet, arc-length parameters, boxes, curvature,
// negation, transforms, subsets and the B-splines of intcurves.
#include <BndLib_Add3dCurve.hxx>
#include <Bnd_Box.hxx>
#include <Extrema_LocateExtPC.hxx>
#include <GCPnts_AbscissaPoint.hxx>
#include <GeomAPI_ProjectPointOnCurve.hxx>
#include <GeomAdaptor_Curve.hxx>
#include <GeomLProp_CLProps.hxx>
#include <Geom_Line.hxx>
#include <Precision.hxx>
#include <TColStd_Array1OfInteger.hxx>
#include <TColStd_Array1OfReal.hxx>
#include <TColgp_Array1OfPnt.hxx>
#include <cmath>

#include "standin/kernel/geometry/geom_reps.h"
#include "kernel/curves.h"
#include "standin/kernel/model/occt_util.h"

// Gives the OCCT curve the other queries here evaluate. Straights and ellipses get a new object on
// each call, while an intcurve hands out the handle it holds itself, so changing that result would
// change the intcurve. An intcurve without a spline raises an error. Limits are not applied;
// callers that need them pass the range separately.
Handle(Geom_Curve) occ_curve_view(const curve& c) {
  switch (c.type()) {
    case straight_type: {
      auto& s = static_cast<const straight&>(c);
      return new Geom_Line(to_occ(s.root_point()), gp_Dir(to_occ(s.direction())));
    }
    case ellipse_type: {
      auto& e = static_cast<const ellipse&>(c);
      return make_occ_ellipse(e.centre(), e.normal(), e.major_axis(), e.radius_ratio());
    }
    default: {
      auto& i = static_cast<const intcurve&>(c);
      if (!i.cur()) raise_api_error(2);
      return i.cur()->rep().c;
    }
  }
}

Handle(Geom_Curve) occ_curve_copy(const curve& c) {
  Handle(Geom_Curve) v = occ_curve_view(c);
  // Straights and ellipses come new from the view, so the shared spline of an intcurve is what
  // needs copying.
  return c.type() == intcurve_type ? Handle(Geom_Curve)::DownCast(v->Copy()) : v;
}

namespace {
// The parameter range a search runs over: the curve's limits or range, a
// stretch around the point's projection for an unbounded line.
interval search_range(const curve& c) { return c.subset_range(); }

// The limits mirrored for a negated curve.
// The interval of the negated parameters; a limit on one side moves to the
// other.
interval negated(const interval& r) {
  // Negation swaps the ends as well as their signs: [2, 5] becomes [-5, -2], and a range bounded
  // below by 3 becomes one bounded above by -3.
  if (r.empty()) return r;
  const interval_type type = r.type() == interval_finite_below   ? interval_finite_above
                             : r.type() == interval_finite_above ? interval_finite_below
                                                                 : r.type();
  return interval(type, -r.end_pt(), -r.start_pt());
}
}  // namespace

// The derivatives are optional: a null pointer skips that output, though D2 computes both each
// time. The two integer arguments are ignored.
void curve::eval(double t, position& point, vector* first, vector* second, int, int) const {
  occt_guard([&] {
    gp_Pnt p;
    gp_Vec d1, d2;
    occ_curve_view(*this)->D2(t, p, d1, d2);
    point = from_occ(p);
    if (first) *first = from_occ(d1);
    if (second) *second = from_occ(d2);
  });
}

void curve::point_perp(const position& p, position& foot, unit_vector& tangent, const double* guess, double& actual,
                       int) const {
  occt_guard([&] {
    Handle(Geom_Curve) g = occ_curve_view(*this);
    double t;
    if (type() == straight_type) {
      // A straight has a direct formula, which also works without limits, so no search range is
      // needed.
      t = static_cast<const straight*>(this)->param(p);
    } else {
      interval r = search_range(*this);
      GeomAdaptor_Curve a(g, r.start_pt(), r.end_pt());
      bool found = false;
      if (guess) {
        // A local search from the guess comes first. It may fail or settle on a farthest point,
        // and either case falls through to the search over the whole range.
        Extrema_LocateExtPC near(to_occ(p), a, *guess, Precision::PConfusion());
        if (near.IsDone() && near.IsMin()) {
          t = near.Point().Parameter();
          found = true;
        }
      }
      if (!found) {
        GeomAPI_ProjectPointOnCurve proj(to_occ(p), g, r.start_pt(), r.end_pt());
        // No interior foot: the nearer end.
        if (proj.NbPoints() > 0) {
          t = proj.LowerDistanceParameter();
        } else {
          // Squared distances are enough for a comparison. On a tie the start wins.
          double d0 = g->Value(r.start_pt()).SquareDistance(to_occ(p));
          double d1 = g->Value(r.end_pt()).SquareDistance(to_occ(p));
          t = d0 <= d1 ? r.start_pt() : r.end_pt();
        }
      }
    }
    gp_Pnt q;
    gp_Vec d1;
    g->D1(t, q, d1);
    foot = from_occ(q);
    tangent = unit_vector(from_occ(d1));
    actual = t;
  });
}

double curve::length_param(double t0, double len) const {
  // A straight's direction is a unit vector, so its parameter is already arc length. Other curves
  // need the length to be integrated, which GCPnts_AbscissaPoint does starting from t0.
  if (type() == straight_type) return t0 + len;
  return occt_guard([&] {
    GeomAdaptor_Curve a(occ_curve_view(*this));
    GCPnts_AbscissaPoint at(a, len, t0);
    if (!at.IsDone()) raise_geometry_error(0);
    return at.Parameter();
  });
}

box curve::bound(double t0, double t1, const transf* t) const {
  // The parameters may come in either order.
  const double lo = std::min(t0, t1), hi = std::max(t0, t1);
  box b;
  if (type() == straight_type) {
    // The two end points of a line segment fix its box.
    b |= eval_position(lo);
    b |= eval_position(hi);
  } else {
    occt_guard([&] {
      Bnd_Box occ;
      BndLib_Add3dCurve::AddOptimal(GeomAdaptor_Curve(occ_curve_view(*this)), lo, hi, 0.0, occ);
      double x0, y0, z0, x1, y1, z1;
      occ.Get(x0, y0, z0, x1, y1, z1);
      b = box(position(x0, y0, z0), position(x1, y1, z1));
    });
  }
  // The transform acts on the finished box, not on the curve.
  return t ? b * *t : b;
}

vector curve::eval_curvature(double t, int, int) const {
  if (type() == straight_type) return vector();
  return occt_guard([&] {
    GeomLProp_CLProps props(occ_curve_view(*this), t, 2, Precision::Confusion());
    if (!props.IsTangentDefined()) return vector();
    double k = props.Curvature();
    // Zero curvature has no centre, so this return has to come before CentreOfCurvature is asked.
    if (k <= 0) return vector();
    gp_Pnt centre;
    props.CentreOfCurvature(centre);
    vector towards = from_occ(gp_Vec(props.Value(), centre));
    // Scales the vector towards the centre to length k. On a circle of radius 2, k is 0.5 and
    // towards has length 2, so the factor is 0.25 and the result has length 0.5.
    return (k / towards.len()) * towards;
  });
}

bool curve::closed() const {
  switch (type()) {
    case straight_type:
      return false;
    case ellipse_type:
      return true;
    default:
      return occt_guard([&] { return occ_curve_view(*this)->IsClosed() == Standard_True; });
  }
}

// --- negation and transforms ----------------------------------------------------

void straight::negate() {
  // The root stays in place, so the point once at t is now at -t and the limits have to be
  // mirrored to match.
  dir_ = unit_vector(-dir_);
  limit(negated(subset_range()));
}

curve& straight::operator*=(const transf& t) {
  interval r = subset_range();
  root_ = root_ * t;
  dir_ = unit_vector(dir_ * t);
  // Parameters are lengths: a scaling stretches the limits.
  if (!r.empty()) limit(interval(r.type(), r.start_pt() * t.scaling(), r.end_pt() * t.scaling()));
  return *this;
}

// Works from the stored fields without OCCT. The minor axis is ratio_ times the major axis turned
// by a right angle about the normal, so a ratio of 2 makes it the longer axis and a negative ratio
// points it the other way.
void ellipse::eval(double t, position& point, vector* first, vector* second, int, int) const {
  t -= param_off_;
  const vector minor = ratio_ * (normal_ * major_);
  const double c = std::cos(t), s = std::sin(t);
  point = centre_ + c * major_ + s * minor;
  if (first) *first = -s * major_ + c * minor;
  if (second) *second = -c * major_ - s * minor;
}

void ellipse::negate() {
  interval r = subset_range();
  // The ellipse is closed, so a full turn is still a full turn after negation and needs no
  // mirrored limits.
  bool full = r.start_pt() == 0 && r.end_pt() == 2 * M_PI;
  normal_ = unit_vector(-normal_);
  // Flipping the normal flips the minor axis, which changes the sign of the sine term. With the
  // offset negated too, -t gives the point t gave before.
  param_off_ = -param_off_;
  if (!full) limit(negated(r));
}

curve& ellipse::operator*=(const transf& t) {
  vector major = major_ * t;
  // Computed before normal_ and major_ are overwritten. Taking the new normal from the two mapped
  // axes keeps the direction of travel right for a reflection too.
  vector minor = (normal_ * major_) * t;
  normal_ = unit_vector(normalise(major * minor));
  centre_ = centre_ * t;
  major_ = major;
  return *this;
}

namespace {
// The curve with each parameter u moved to a * u + b (a = 1 or -1),
// reversed first for a = -1.
Handle(Geom_BSplineCurve) reparametrised(const Handle(Geom_BSplineCurve) & c, double a, double b) {
  // The copy leaves the spline passed in as it was.
  Handle(Geom_BSplineCurve) r = Handle(Geom_BSplineCurve)::DownCast(c->Copy());
  if (a < 0) r->Reverse();
  TColStd_Array1OfReal knots(1, r->NbKnots());
  r->Knots(knots);
  for (int i = knots.Lower(); i <= knots.Upper(); ++i) knots(i) += b;
  r->SetKnots(knots);
  return r;
}
}  // namespace

void intcurve::negate() {
  if (!cur()) raise_api_error(2);
  occt_guard([&] {
    Handle(Geom_BSplineCurve)& c = cur()->rep().c;
    // Reverse maps u to first + last - u; the shift by -(first + last) makes it -u.
    c = reparametrised(c, -1, -(c->FirstParameter() + c->LastParameter()));
  });
  interval r = subset_range();
  // A range equal to the spline's own needs no limits; other limits are mirrored as the parameters
  // were.
  if (!r.empty() && !(r.start_pt() == param_range().start_pt() && r.end_pt() == param_range().end_pt()))
    limit(negated(r));
  else
    unlimit();
}

curve& intcurve::operator*=(const transf& t) {
  if (!cur()) raise_api_error(2);
  // The spline is changed in place and keeps its parameters, so the limits stay valid as they are.
  occt_guard([&] { cur()->rep().c->Transform(to_occ(t)); });
  return *this;
}

intcurve& intcurve::operator=(const intcurve& other) {
  if (this == &other) return *this;
  int_cur* copy = nullptr;
  // The spline itself is copied, so the two intcurves never edit each other's data.
  if (other.cur()) copy = new int_cur(bs3_curve_copy(other.cur()), other.data_->fitol());
  // The equation of an edge's curve stays that of the edge.
  EDGE* owner = cur() ? spline_edge(cur()) : nullptr;
  delete data_;
  data_ = copy;
  interval r = other.subset_range();
  if (r.empty() || !data_)
    unlimit();
  else
    limit(r);
  if (owner && cur()) {
    // The new spline is tied to the edge first, and the change is reported after that.
    note_edge_spline(cur(), owner);
    spline_changed(cur());
  }
  return *this;
}

// Both arguments are ignored: the result is the curve's own spline, not a new fit.
bs3_curve intcurve::custom_cur(double, int) const { return cur(); }

// Regions and transforms are not supported and raise an error. The piece carries over the fit
// tolerance and belongs to the caller; if no piece can be cut, the result is null.
intcurve* intcurve::subset(const interval& range, const box* region, const transf* t) const {
  if (region || t) raise_api_error(2);
  bs3_curve piece = bs3_curve_subset(cur(), range);
  return piece ? new intcurve(new int_cur(piece, data_->fitol())) : nullptr;
}
