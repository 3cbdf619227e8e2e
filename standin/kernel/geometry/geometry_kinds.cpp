// Kinds and measures of curve and surface definitions: type codes, copies,
// periodicity, arc lengths; surface kinds and their names; boxes under
// transforms and along directions.
#include <GCPnts_AbscissaPoint.hxx>
#include <GeomAdaptor_Curve.hxx>
#include <GeomAdaptor_Surface.hxx>
#include <Geom_BSplineCurve.hxx>
#include <Geom_OffsetSurface.hxx>
#include <Geom_RectangularTrimmedSurface.hxx>
#include <Geom_SurfaceOfLinearExtrusion.hxx>
#include <Geom_SurfaceOfRevolution.hxx>
#include <algorithm>
#include <cmath>
#include <map>
#include <string>

#include "standin/kernel/geometry/geom_reps.h"
#include "kernel/curves.h"
#include "standin/kernel/model/occt_util.h"
#include "standin/kernel/model/testing.h"

int straight::type() const { return straight_type; }
int ellipse::type() const { return ellipse_type; }
int intcurve::type() const { return intcurve_type; }

namespace {
// Limits the copy only when the source's subset differs from its full range, so an unlimited curve
// yields an unlimited copy. It passes the limits on unchanged, so the copy must have the source's
// parameters.
template <class C>
C* limited_like(C* copy, const curve& from) {
  interval r = from.subset_range();
  if (!(from.param_range().start_pt() == r.start_pt() && from.param_range().end_pt() == r.end_pt() &&
        from.param_range().empty() == r.empty()))
    copy->limit(r);
  return copy;
}

// The length is measured between ordered bounds and the sign restored afterwards, so going from 2
// to 1 gives minus the length from 1 to 2. Equal parameters return before OCCT is called.
double signed_length(const Handle(Geom_Curve) & c, double t0, double t1) {
  if (t0 == t1) return 0;
  return occt_guard([&] {
    GeomAdaptor_Curve a(c);
    double l = GCPnts_AbscissaPoint::Length(a, std::min(t0, t1), std::max(t0, t1));
    return t1 < t0 ? -l : l;
  });
}
}  // namespace

curve* straight::make_copy(const transf* t) const {
  position r = t ? root_ * *t : root_;
  // Transforming the direction also scales it, so it is normalised again. The scale goes into the
  // limits instead: with scale 2, limits 1 to 3 become 2 to 6.
  unit_vector d = t ? unit_vector(dir_ * *t) : dir_;
  auto* c = new straight(r, d);
  // Parameters are lengths: a scaling stretches the limits.
  if (!subset_range().empty()) {
    double s = t ? t->scaling() : 1;
    // A limit on one side only (a ray) stays so.
    c->limit(interval(subset_range().type(), subset_range().start_pt() * s, subset_range().end_pt() * s));
  }
  return c;
}

curve* ellipse::make_copy(const transf* t) const {
  if (!t) return limited_like(new ellipse(centre_, normal_, major_, ratio_, param_off_), *this);
  // A reflection turns the ellipse's sense: the normal follows the image of
  // the frame so that parameters keep their points.
  vector major = major_ * *t;
  // The minor direction is taken before the transform and then carried along. Mirrored in z = 0,
  // an ellipse with normal (0, 0, 1) keeps its major and minor axes, so the normal stays too.
  // Mirroring the normal itself would reverse the parameters.
  vector minor = (normal_ * major_) * *t;
  unit_vector normal(normalise(major * minor));
  return limited_like(new ellipse(centre_ * *t, normal, major, ratio_, param_off_), *this);
}

double ellipse::length(double t0, double t1) const {
  // The OCCT ellipse counts its angle from the major axis, so the definition's offset is taken off
  // both parameters first.
  return signed_length(make_occ_ellipse(centre_, normal_, major_, ratio_), t0 - param_off_, t1 - param_off_);
}

curve* intcurve::make_copy(const transf* t) const {
  if (!data_ || !data_->cur()) raise_api_error(2);
  Handle(Geom_BSplineCurve) c = occt_guard([&] {
    // The B-spline is copied before it is transformed, because Transform changes it in place and
    // would move the source curve as well.
    Handle(Geom_BSplineCurve) copy = Handle(Geom_BSplineCurve)::DownCast(data_->cur()->rep().c->Copy());
    if (t) copy->Transform(to_occ(*t));
    return copy;
  });
  return limited_like(new intcurve(new int_cur(make_bs3_curve(c), data_->fitol())), *this);
}

// Without a curve this answers false, where make_copy and length raise an error.
bool intcurve::periodic() const { return data_ && data_->cur() && data_->cur()->rep().c->IsPeriodic(); }

double intcurve::length(double t0, double t1) const {
  if (!data_ || !data_->cur()) raise_api_error(2);
  return signed_length(data_->cur()->rep().c, t0, t1);
}

// --- surfaces -------------------------------------------------------------------

namespace {
Handle(Geom_Surface) basis_of(Handle(Geom_Surface) s) {
  while (auto t = Handle(Geom_RectangularTrimmedSurface)::DownCast(s)) s = t->BasisSurface();
  return s;
}

// Names given to spline surfaces through the test interface, by surface.
std::map<const Geom_Surface*, std::pair<Handle(Geom_Surface), std::string>>& given_names() {
  static std::map<const Geom_Surface*, std::pair<Handle(Geom_Surface), std::string>> names;
  return names;
}
}  // namespace

int surface::type() const { return occ_surface_type(rep_->s); }

// given_cone must come first: the adaptor would see only a B-spline and answer spline_type.
// Cylinders share cone_type with cones.
int occ_surface_type(const Handle(Geom_Surface) & s) {
  position centre;
  unit_vector axis;
  vector major;
  double ratio, sine, cosine;
  // A cone of elliptical sections is held as an exact B-spline.
  if (given_cone(s, centre, axis, major, ratio, sine, cosine)) return cone_type;
  GeomAdaptor_Surface a(s);
  switch (a.GetType()) {
    case GeomAbs_Plane:
      return plane_type;
    case GeomAbs_Cylinder:
    case GeomAbs_Cone:
      return cone_type;
    case GeomAbs_Sphere:
      return sphere_type;
    case GeomAbs_Torus:
      return torus_type;
    default:
      return spline_type;
  }
}

const char* surface::type_name() const {
  switch (type()) {
    case plane_type:
      return "plane";
    case cone_type:
      return "cone";
    case sphere_type:
      return "sphere";
    case torus_type:
      return "torus";
    default:
      break;
  }
  // Reached only by spline types, so a name given to a plane has no effect. The returned text
  // belongs to the map entry and changes when the surface is named again.
  auto& names = given_names();
  auto it = names.find(basis_of(rep_->s).get());
  if (it != names.end()) return it->second.second.c_str();
  Handle(Geom_Surface) b = basis_of(rep_->s);
  if (!Handle(Geom_OffsetSurface)::DownCast(b).IsNull()) return "offsur";
  if (!Handle(Geom_SurfaceOfRevolution)::DownCast(b).IsNull()) return "rotsur";
  if (!Handle(Geom_SurfaceOfLinearExtrusion)::DownCast(b).IsNull()) return "sweepsur";
  return "exactsur";
}

namespace standin::kernel::test {
void name_spline_surface(const surface& s, const char* name) {
  Handle(Geom_Surface) b = basis_of(s.rep().s);
  // Keyed by the surface beneath any trimming, so trimmed surfaces on one basis share the name.
  // Naming again replaces the entry.
  given_names()[b.get()] = {b, name ? name : ""};
}
}  // namespace standin::kernel::test

// --- boxes ------------------------------------------------------------------------

namespace Yvk {

box operator*(const box& b, const transf& t) {
  if (b.empty()) return b;
  box out;
  // The bits of k pick low or high for x, y and z: k = 5 is high x, low y, high z. All eight
  // corners are needed because a rotation can make any of them extreme, and the result may grow: a
  // unit square turned 45 degrees spans 1.41.
  for (int k = 0; k < 8; ++k) {
    position p((k & 1 ? b.high() : b.low()).x(), (k & 2 ? b.high() : b.low()).y(), (k & 4 ? b.high() : b.low()).z());
    out |= p * t;
  }
  return out;
}

interval operator%(const box& b, const unit_vector& d) {
  if (b.empty()) return interval();
  double lo = 0, hi = 0;
  for (int k = 0; k < 8; ++k) {
    position p((k & 1 ? b.high() : b.low()).x(), (k & 2 ? b.high() : b.low()).y(), (k & 4 ? b.high() : b.low()).z());
    double v = p.x() * d.x() + p.y() * d.y() + p.z() * d.z();
    // The first corner seeds both ends, so the initial 0 never counts: a box from 2 to 3 in x
    // gives 2 to 3 along x, not 0 to 3.
    lo = k == 0 ? v : std::min(lo, v);
    hi = k == 0 ? v : std::max(hi, v);
  }
  return interval(lo, hi);
}

}  // namespace Yvk
