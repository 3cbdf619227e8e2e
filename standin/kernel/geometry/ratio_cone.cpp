// Cones and cylinders with elliptical sections. OCCT has no such surface:
// the side is OCCT's ruled B-spline between the two end ellipses,
// carried by a B-spline surface class of ours that also holds the cone's
// data, so that the face's geometry reads back as a CONE of that ratio. The
// class survives copies and rigid transforms; saved OCCT geometry holds it
// as a plain B-spline.
#include <BRepBuilderAPI_MakeEdge.hxx>
#include <BRepBuilderAPI_MakeVertex.hxx>
#include <BRepCheck_Analyzer.hxx>
#include <BRepBuilderAPI_MakeWire.hxx>
#include <BRepOffsetAPI_ThruSections.hxx>
#include <BRepTools_Modification.hxx>
#include <BRepTools_Modifier.hxx>
#include <BRep_Tool.hxx>
#include <Geom_BSplineSurface.hxx>
#include <Geom_Circle.hxx>
#include <Geom_Ellipse.hxx>
#include <TColStd_Array1OfInteger.hxx>
#include <TColStd_Array1OfReal.hxx>
#include <TColStd_Array2OfReal.hxx>
#include <TColgp_Array2OfPnt.hxx>
#include <TopExp_Explorer.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Wire.hxx>
#include <cmath>
#include <gp_Ax2.hxx>
#include <gp_Elips.hxx>

#include "standin/kernel/model/body_rep.h"
#include "standin/kernel/geometry/geom_reps.h"
#include "standin/kernel/model/occt_util.h"

namespace {

class ratio_cone : public Geom_BSplineSurface {
 public:
  ratio_cone(const Geom_BSplineSurface& s, const gp_Pnt& centre, const gp_Dir& axis, const gp_Vec& major, double ratio,
             double sine, double cosine)
      : Geom_BSplineSurface(poles(s), weights(s), knots(s, true), knots(s, false), mults(s, true), mults(s, false),
                            s.UDegree(), s.VDegree(), s.IsUPeriodic(), s.IsVPeriodic()),
        centre_(centre),
        axis_(axis),
        major_(major),
        ratio_(ratio),
        sine_(sine),
        cosine_(cosine) {}

  Handle(Geom_Geometry) Copy() const override {
    return new ratio_cone(*this, centre_, axis_, major_, ratio_, sine_, cosine_);
  }
  void Transform(const gp_Trsf& t) override {
    Geom_BSplineSurface::Transform(t);
    centre_.Transform(t);
    axis_.Transform(t);
    major_.Transform(t);
  }
  void data(position& centre, unit_vector& axis, vector& major, double& ratio, double& sine, double& cosine) const {
    centre = from_occ(centre_);
    axis = from_occ(axis_);
    major = from_occ(major_);
    ratio = ratio_;
    sine = sine_;
    cosine = cosine_;
  }

  DEFINE_STANDARD_RTTI_INLINE(ratio_cone, Geom_BSplineSurface)

 private:
  static TColgp_Array2OfPnt poles(const Geom_BSplineSurface& s) {
    TColgp_Array2OfPnt p(1, s.NbUPoles(), 1, s.NbVPoles());
    s.Poles(p);
    return p;
  }
  static TColStd_Array2OfReal weights(const Geom_BSplineSurface& s) {
    TColStd_Array2OfReal w(1, s.NbUPoles(), 1, s.NbVPoles());
    s.Weights(w);
    return w;
  }
  static TColStd_Array1OfReal knots(const Geom_BSplineSurface& s, bool in_u) {
    TColStd_Array1OfReal k(1, in_u ? s.NbUKnots() : s.NbVKnots());
    if (in_u)
      s.UKnots(k);
    else
      s.VKnots(k);
    return k;
  }
  static TColStd_Array1OfInteger mults(const Geom_BSplineSurface& s, bool in_u) {
    TColStd_Array1OfInteger m(1, in_u ? s.NbUKnots() : s.NbVKnots());
    if (in_u)
      s.UMultiplicities(m);
    else
      s.VMultiplicities(m);
    return m;
  }

  gp_Pnt centre_;
  gp_Dir axis_;
  gp_Vec major_;
  double ratio_, sine_, cosine_;
};

// Puts a new surface of the same parameters under one face of a shape, its
// edges' parameter curves carried over.
class surface_swap : public BRepTools_Modification {
 public:
  surface_swap(const TopoDS_Face& face, const Handle(Geom_Surface) & s) : face_(face), surface_(s) {}
  Standard_Boolean NewSurface(const TopoDS_Face& f, Handle(Geom_Surface) & s, TopLoc_Location& l, Standard_Real& tol,
                              Standard_Boolean& rev_wires, Standard_Boolean& rev_face) override {
    if (!f.IsSame(face_)) return Standard_False;
    s = surface_;
    l = TopLoc_Location();
    tol = BRep_Tool::Tolerance(f);
    rev_wires = rev_face = Standard_False;
    return Standard_True;
  }
  Standard_Boolean NewCurve(const TopoDS_Edge&, Handle(Geom_Curve) &, TopLoc_Location&, Standard_Real&) override {
    return Standard_False;
  }
  Standard_Boolean NewPoint(const TopoDS_Vertex&, gp_Pnt&, Standard_Real&) override { return Standard_False; }
  Standard_Boolean NewCurve2d(const TopoDS_Edge& e, const TopoDS_Face& f, const TopoDS_Edge&, const TopoDS_Face&,
                              Handle(Geom2d_Curve) & c, Standard_Real& tol) override {
    if (!f.IsSame(face_)) return Standard_False;
    double first, last;
    c = BRep_Tool::CurveOnSurface(e, f, first, last);
    tol = BRep_Tool::Tolerance(e);
    return !c.IsNull();
  }
  Standard_Boolean NewParameter(const TopoDS_Vertex&, const TopoDS_Edge&, Standard_Real&, Standard_Real&) override {
    return Standard_False;
  }
  GeomAbs_Shape Continuity(const TopoDS_Edge& e, const TopoDS_Face& f1, const TopoDS_Face& f2, const TopoDS_Edge&,
                           const TopoDS_Face&, const TopoDS_Face&) override {
    return BRep_Tool::Continuity(e, f1, f2);
  }

 private:
  TopoDS_Face face_;
  Handle(Geom_Surface) surface_;
};

// The closed ellipse (or circle) edge of the radii along x and y at height z.
TopoDS_Wire end_wire(double rx, double ry, double z) {
  gp_Pnt c(0, 0, z);
  Handle(Geom_Curve) e;
  if (rx == ry)
    e = new Geom_Circle(gp_Ax2(c, gp::DZ(), gp::DX()), rx);
  else if (rx > ry)
    e = new Geom_Ellipse(gp_Elips(gp_Ax2(c, gp::DZ(), gp::DX()), rx, ry));
  else
    e = new Geom_Ellipse(gp_Elips(gp_Ax2(c, gp::DZ(), gp::DY()), ry, rx));
  return BRepBuilderAPI_MakeWire(BRepBuilderAPI_MakeEdge(e)).Wire();
}

}  // namespace

bool given_cone(const Handle(Geom_Surface) & s, position& centre, unit_vector& axis, vector& major, double& ratio,
                double& sine, double& cosine) {
  Handle(ratio_cone) c = Handle(ratio_cone)::DownCast(s);
  if (c.IsNull()) return false;
  c->data(centre, axis, major, ratio, sine, cosine);
  return true;
}

TopoDS_Shape elliptical_frustum(double height, double radius1, double radius2, double top) {
  return occt_guard([&] {
    const double k = top / radius1;  // the top's size against the base's
    BRepOffsetAPI_ThruSections loft(Standard_True, Standard_True);
    loft.AddWire(end_wire(radius1, radius2, -height / 2));
    if (top == 0)
      loft.AddVertex(BRepBuilderAPI_MakeVertex(gp_Pnt(0, 0, height / 2)).Vertex());  // the apex
    else
      loft.AddWire(end_wire(top, k * radius2, height / 2));
    loft.CheckCompatibility(Standard_False);
    loft.Build();
    if (!loft.IsDone()) raise_geometry_error(0);
    const TopoDS_Shape solid = loft.Shape();
    // The side is the one face that is not planar.
    TopoDS_Face side;
    for (TopExp_Explorer x(solid, TopAbs_FACE); x.More(); x.Next()) {
      const TopoDS_Face& f = TopoDS::Face(x.Current());
      if (!Handle(Geom_BSplineSurface)::DownCast(BRep_Tool::Surface(f)).IsNull()) side = f;
    }
    if (side.IsNull()) raise_geometry_error(0);
    Handle(Geom_BSplineSurface) ruled = Handle(Geom_BSplineSurface)::DownCast(BRep_Tool::Surface(side));
    const bool along_x = radius1 >= radius2;
    const double major = along_x ? radius1 : radius2;
    const double ratio = along_x ? radius2 / radius1 : radius1 / radius2;
    // The half angle along the major axis, signed as OCCT's cones have it
    // (negative where the cone narrows); 0 for a cylinder.
    const double angle = std::atan2(major * (k - 1), height);
    Handle(Geom_Surface) cone =
        new ratio_cone(*ruled, gp_Pnt(0, 0, -height / 2), gp::DZ(), along_x ? gp_Vec(major, 0, 0) : gp_Vec(0, major, 0),
                       ratio, std::sin(angle), std::cos(angle));
    Handle(surface_swap) swap = new surface_swap(side, cone);
    BRepTools_Modifier modifier(solid, swap);
    if (!modifier.IsDone()) raise_geometry_error(0);
    const TopoDS_Shape made = modifier.ModifiedShape(solid);
    if (!BRepCheck_Analyzer(made).IsValid()) raise_geometry_error(0);
    return made;
  });
}
