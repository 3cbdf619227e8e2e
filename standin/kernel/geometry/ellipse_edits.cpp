// Ellipses with any radius ratio as OCCT curves, and edits of an ellipse
// edge's curve written through to its body's shape.
#include <BRep_Builder.hxx>
#include <BRep_Tool.hxx>
#include <Geom_Circle.hxx>
#include <Geom_Curve.hxx>
#include <Geom_Ellipse.hxx>
#include <Geom_TrimmedCurve.hxx>
#include <Standard_NotImplemented.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Edge.hxx>
#include <cmath>

#include "standin/kernel/model/body_rep.h"
#include "kernel/curves.h"
#include "standin/kernel/model/bulletins.h"
#include "standin/kernel/model/entity_store.h"
#include "standin/kernel/geometry/geom_reps.h"
#include "standin/kernel/model/occt_util.h"

namespace {
// centre + cos(t) * major + sin(t) * minor with minor = ratio * (normal x
// major), for ratios OCCT's ellipses cannot hold (above 1, below 0); the
// parameter is the kernel's angle.
class ratio_ellipse : public Geom_Curve {
 public:
  // Only the normal is made unit length; major keeps its length, which is the radius at parameter
  // 0. A zero normal makes Normalized raise.
  ratio_ellipse(const gp_Pnt& c, const gp_Vec& n, const gp_Vec& major, double ratio)
      : c_(c), n_(n.Normalized()), major_(major), ratio_(ratio) {}
  gp_Pnt centre() const { return c_; }
  gp_Vec normal() const { return n_; }
  gp_Vec major() const { return major_; }
  double ratio() const { return ratio_; }
  // Worked out on each call, so it follows any change of normal or major axis. A negative ratio
  // points it against normal x major.
  gp_Vec minor() const { return ratio_ * n_.Crossed(major_); }

  // Turning the normal turns minor with it, while major stays. The cosine term is even and the
  // sine term odd, so the point once at u = 1 is now at u = -1, as ReversedParameter says.
  void Reverse() override { n_.Reverse(); }  // t becomes -t
  Standard_Real ReversedParameter(const Standard_Real u) const override { return -u; }
  Standard_Real FirstParameter() const override { return 0; }
  Standard_Real LastParameter() const override { return 2 * M_PI; }
  Standard_Boolean IsClosed() const override { return Standard_True; }
  Standard_Boolean IsPeriodic() const override { return Standard_True; }
  GeomAbs_Shape Continuity() const override { return GeomAbs_CN; }
  Standard_Boolean IsCN(const Standard_Integer) const override { return Standard_True; }
  void D0(const Standard_Real u, gp_Pnt& p) const override {
    p = c_.Translated(std::cos(u) * major_ + std::sin(u) * minor());
  }
  void D1(const Standard_Real u, gp_Pnt& p, gp_Vec& v1) const override {
    D0(u, p);
    v1 = -std::sin(u) * major_ + std::cos(u) * minor();
  }
  void D2(const Standard_Real u, gp_Pnt& p, gp_Vec& v1, gp_Vec& v2) const override {
    D1(u, p, v1);
    v2 = -std::cos(u) * major_ - std::sin(u) * minor();
  }
  void D3(const Standard_Real u, gp_Pnt& p, gp_Vec& v1, gp_Vec& v2, gp_Vec& v3) const override {
    D2(u, p, v1, v2);
    // Two more derivatives of a sine or cosine only change its sign, and the centre has already
    // dropped out.
    v3 = -v1;
  }
  gp_Vec DN(const Standard_Real u, const Standard_Integer n) const override {
    // The derivatives cycle with period 4: sin, cos and their negatives.
    const double a = u + n * M_PI / 2;
    return std::cos(a) * major_ + std::sin(a) * minor();
  }
  void Transform(const gp_Trsf& t) override {
    // Must come first: minor() is computed from major_, which is transformed below.
    gp_Vec minor_image = minor().Transformed(t);
    c_.Transform(t);
    major_.Transform(t);
    // The normal follows the image of the frame, so that parameters keep their points.
    n_ = major_.Crossed(minor_image).Normalized();
    // major x minor points along the normal times the sign of the ratio, so for a ratio of -2 the
    // product comes out against the normal and is turned back.
    if (ratio_ < 0) n_.Reverse();
  }
  Handle(Geom_Geometry) Copy() const override { return new ratio_ellipse(c_, n_, major_, ratio_); }

 private:
  gp_Pnt c_;
  gp_Vec n_, major_;
  double ratio_;
};

// An ellipse (or circle) of negative ratio: OCCT's own curve about the
// turned normal, which has the same points at the same angles (and is saved
// as OCCT's), marked so that the ratio reads back negative.
template <class Base>
class signed_conic : public Base {
 public:
  using Base::Base;
  Handle(Geom_Geometry) Copy() const override {
    // The base's Copy returns a plain conic. Wrapping it again keeps the mark; without it
    // given_ellipse would no longer recognise the copy.
    Handle(Base) plain = Handle(Base)::DownCast(Base::Copy());
    return new signed_conic(*plain);
  }
  explicit signed_conic(const Base& b) : Base(b) {}
};
using signed_ellipse = signed_conic<Geom_Ellipse>;
using signed_circle = signed_conic<Geom_Circle>;

}  // namespace

// A roll-back of an edge's curve: the old curve back, the geometry entity
// made again on next use.
struct edge_curve_change : bulletin_change {
  edge_curve_change(EDGE* e, const TopoDS_Edge& s, const Handle(Geom_Curve) & old) : edge(e), shape(s), old(old) {}
  void rollback() override {
    // The stored edge shares its underlying shape with the one in the body, so the old curve
    // returns there too.
    BRep_Builder().UpdateEdge(shape, old, BRep_Tool::Tolerance(shape));
    // The entity describes the curve being rolled back, so it must not outlive it.
    if (edge->geometry_) entity_store::destroy(edge->geometry_);
    edge->geometry_ = nullptr;
  }
  EDGE* edge;
  TopoDS_Edge shape;
  Handle(Geom_Curve) old;
};

// Replaces the curve under an edge of a body and records the old one for a roll-back. The range is
// read first and set again afterwards: an edge from 0 to pi/2 still covers the first quarter of
// the new ellipse.
void put_curve(EDGE* edge, const Handle(Geom_Curve) & c) {
  TopoDS_Edge shape = bound_shape(edge);
  double t0, t1;
  Handle(Geom_Curve) old = BRep_Tool::Curve(shape, t0, t1);
  occt_guard([&] {
    // BRep_Builder refuses to change a locked shape.
    shape.Locked(Standard_False);
    BRep_Builder().UpdateEdge(shape, c, BRep_Tool::Tolerance(shape));
    BRep_Builder().Range(shape, t0, t1);
  });
  // Added only once the change has succeeded, so a throw from the guard leaves no record.
  bulletin_log::add(edge, edge, new edge_curve_change(edge, shape, old));
}

// True just for the ratio_ellipse form, also when it is the basis of a trimmed curve. The signed
// conics pass as OCCT's own, and an edge without a 3D curve has nothing to refuse.
bool unsavable_curve(const TopoDS_Edge& edge) {
  double first = 0, last = 0;
  Handle(Geom_Curve) c = BRep_Tool::Curve(edge, first, last);
  if (c.IsNull()) return false;
  if (Handle(Geom_TrimmedCurve) t = Handle(Geom_TrimmedCurve)::DownCast(c)) c = t->BasisCurve();
  return !Handle(ratio_ellipse)::DownCast(c).IsNull();
}


// From -1 up to 0 the sign moves into the normal: a major radius of 4 and ratio -0.5 give a minor
// radius of 2 about the turned normal, so minor still points against normal x major. Other ratios
// need the class above, as OCCT wants the minor radius no larger than the major.
Handle(Geom_Curve) make_ratio_ellipse(const position& centre, const vector& normal, const vector& major_axis,
                                      double ratio) {
  if (ratio < 0 && ratio >= -1) {
    const gp_Ax2 frame(to_occ(centre), gp_Dir(-to_occ(normal)), gp_Dir(to_occ(major_axis)));
    const double major = major_axis.len();
    if (ratio == -1) return new signed_circle(frame, major);
    return new signed_ellipse(frame, major, -ratio * major);
  }
  return new ratio_ellipse(to_occ(centre), to_occ(normal), to_occ(major_axis), ratio);
}

// Reads back the data make_ratio_ellipse was given. For other curves, OCCT's plain circles and
// ellipses included, it returns false and leaves the outputs untouched.
bool given_ellipse(const Handle(Geom_Curve) & c, position& centre, unit_vector& normal, vector& major,
                   double& ratio) {
  if (Handle(ratio_ellipse) e = Handle(ratio_ellipse)::DownCast(c)) {
    centre = from_occ(e->centre());
    normal = unit_vector(from_occ(e->normal()));
    major = from_occ(e->major());
    ratio = e->ratio();
    return true;
  }
  // Undoes the turn of the normal: radii 4 and 2 read back as ratio -0.5, and a circle, passing
  // its radius twice, as -1.
  auto signed_data = [&](const gp_Ax2& frame, double major_radius, double minor_radius) {
    centre = from_occ(frame.Location());
    const gp_Dir n = frame.Direction();
    normal = unit_vector(-n.X(), -n.Y(), -n.Z());
    major = major_radius * from_occ(frame.XDirection());
    ratio = -minor_radius / major_radius;
    return true;
  };
  if (Handle(signed_ellipse) e = Handle(signed_ellipse)::DownCast(c))
    return signed_data(e->Position(), e->MajorRadius(), e->MinorRadius());
  if (Handle(signed_circle) k = Handle(signed_circle)::DownCast(c))
    return signed_data(k->Position(), k->Radius(), k->Radius());
  return false;
}

// Called by each setter after its member has changed. The equation is a new object every time, so
// pointers to the earlier one end here; the body's shape is updated only if the edge is part of
// it.
void ELLIPSE::write_through() {
  set_equation(new ellipse(centre_, normal_, major_, ratio_));
  if (edge_ && edge_in_shape(edge_)) put_curve(edge_, make_occ_ellipse(centre_, normal_, major_, ratio_));
}

void ELLIPSE::set_centre(const position& centre) {
  centre_ = centre;
  write_through();
}

void ELLIPSE::set_major_axis(const vector& major_axis) {
  // The length is tested first, so that normalise never gets a vector too short to have a
  // direction. The axis must also be perpendicular to the normal, since the minor axis is built
  // from their cross product.
  if (major_axis.len() <= get_resabs() || std::fabs(normalise(major_axis) % normal_) > get_resnor())
    raise_api_error(2);
  // The ratio stays, so the minor axis scales along: at ratio 0.5, going from length 2 to 4 takes
  // it from 1 to 2.
  major_ = major_axis;
  write_through();
}

void ELLIPSE::set_radius_ratio(double ratio) {
  // Zero would flatten the ellipse to a segment, where ellipse::param finds no angle. Negative
  // ratios are allowed and run the other way round.
  if (!std::isfinite(ratio) || ratio == 0) raise_api_error(2);
  ratio_ = ratio;
  write_through();
}

// Takes ownership of c, which must not be the present equation, as that is deleted first.
void CURVE::set_equation(curve* c) {
  delete equation_;
  equation_ = c;
}
