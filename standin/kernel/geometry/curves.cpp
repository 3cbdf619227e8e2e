// Curve definitions: lines, ellipses, and curves given by B-spline fits.
#include "kernel/curves.h"

#include <GProp_PEquation.hxx>
#include <Geom_Circle.hxx>
#include <Geom_Ellipse.hxx>
#include <TColgp_Array1OfPnt.hxx>
#include <cmath>
#include <gp_Ax2.hxx>
#include <gp_Pln.hxx>

#include "standin/kernel/model/api_call.h"
#include "standin/kernel/geometry/geom_reps.h"
#include "kernel/entity.h"
#include "kernel/topology.h"
#include "standin/kernel/model/occt_util.h"

// Evaluates ellipses in closed form, while an intcurve relies on the int_cur data it owns and
// raises an error without it. The planar methods share their answers: 0 for a curve in no plane, 1
// for one that fixes no single plane, 2 when normal has been set. A CURVE owns its equation, so a
// reference from equation() ends with that curve.
int straight::planar(const position&, unit_vector&) const { return 1; }

position ellipse::eval_position(double t) const {
  t -= param_off_;
  return centre_ + std::cos(t) * major_ + std::sin(t) * ratio_ * (normal_ * major_);
}

// Dividing by the squared lengths leaves the sine and cosine of the angle. With major (2, 0, 0),
// normal z and ratio 0.5, minor is (0, 1, 0); a point at (0, 1, 0) from the centre gives atan2(1,
// 0), a quarter turn.
double ellipse::param(const position& p, const double*) const {
  api_entry("ellipse::param");
  const vector minor = ratio_ * (normal_ * major_);
  const vector r = p - centre_;
  const double a2 = major_.len_sq(), b2 = minor.len_sq();
  if (!(a2 > 0) || !(b2 > 0)) raise_geometry_error(0);
  const double t = std::atan2((r % minor) / b2, (r % major_) / a2);
  // atan2 gives an angle for points off the curve too, so the point evaluated there must match p
  // within get_resabs().
  if (distance_to_point(eval_position(t + param_off_), p) > get_resabs()) raise_geometry_error(0);
  return t + param_off_;
}

interval ellipse::param_range() const { return interval(0, 2 * M_PI); }

int ellipse::planar(const position&, unit_vector& normal) const {
  normal = normal_;
  return 2;
}

Handle(Geom_Curve)
    make_occ_ellipse(const position& centre, const vector& normal, const vector& major_axis, double ratio) {
  const double major = major_axis.len();
  // Ratios OCCT's ellipses cannot hold keep their own form.
  if (ratio > 1 || ratio < 0) return make_ratio_ellipse(centre, normal, major_axis, ratio);
  const gp_Ax2 frame(to_occ(centre), gp_Dir(to_occ(normal)), gp_Dir(to_occ(major_axis)));
  if (ratio == 1) return new Geom_Circle(frame, major);
  return new Geom_Ellipse(frame, major, major * ratio);
}

int_cur::~int_cur() { bs3_curve_delete(cur_); }

// Takes over both curves, even when it throws, and copies the surface. A throw here skips this
// class's destructor but not the base's, so pcur_ has to be freed by hand.
par_int_cur::par_int_cur(bs3_curve approximation, double fit_tolerance, const surface& on, bs2_curve param_curve,
                         int flag)
    : int_cur(approximation, fit_tolerance), surf_(nullptr), pcur_(param_curve), flag_(flag) {
  try {
    surf_ = on.make_copy();
  } catch (...) {
    bs2_curve_delete(pcur_);  // the base frees the 3d curve
    throw;
  }
}

par_int_cur::~par_int_cur() {
  bs2_curve_delete(pcur_);
  delete surf_;
}

intcurve::~intcurve() { delete data_; }

position intcurve::eval_position(double t) const {
  if (!data_) raise_api_error(2);
  return data_->eval_position(t);
}

interval intcurve::param_range() const {
  if (!data_) raise_api_error(2);
  return data_->param_range();
}

int intcurve::planar(const position&, unit_vector& normal) const {
  if (!data_ || !data_->cur()) raise_api_error(2);
  return occt_guard([&] {
    // With positive weights a B-spline lies in the hull of its control
    // points, and a plane holds the curve only when it holds them all.
    const Handle(Geom_BSplineCurve)& c = data_->cur()->rep().c;
    GProp_PEquation shape_of_points(c->Poles(), get_resabs());
    // Points on one line lie in many planes, so normal is left as it was.
    if (shape_of_points.IsPoint() || shape_of_points.IsLinear()) return 1;
    if (!shape_of_points.IsPlanar()) return 0;
    normal = from_occ(shape_of_points.Plane().Axis().Direction());
    return 2;
  });
}

// --- the curve of an edge ---------------------------------------------------

const curve& CURVE::equation() const {
  if (!equation_) raise_api_error(2);
  return *equation_;
}

CURVE::~CURVE() { delete equation_; }
