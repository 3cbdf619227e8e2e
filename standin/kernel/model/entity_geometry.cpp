// The geometry entities of faces and edges, made on first use from the
// bound sub-shapes, and positions, lengths and boxes.
#include <BRepAdaptor_Curve.hxx>
#include <BRepAdaptor_Surface.hxx>
#include <BRepBndLib.hxx>
#include <BRepBuilderAPI_Transform.hxx>
#include <BRepGProp.hxx>
#include <BRep_Tool.hxx>
#include <Bnd_Box.hxx>
#include <GProp_GProps.hxx>
#include <GeomAPI_ProjectPointOnCurve.hxx>
#include <GeomConvert.hxx>
#include <Geom_Curve.hxx>
#include <Geom_TrimmedCurve.hxx>
#include <Precision.hxx>
#include <TopoDS.hxx>
#include <cmath>
#include <unordered_map>
#include <gp_Circ.hxx>
#include <gp_Cone.hxx>
#include <gp_Cylinder.hxx>
#include <gp_Elips.hxx>
#include <gp_Lin.hxx>
#include <gp_Pln.hxx>
#include <gp_Sphere.hxx>
#include <gp_Torus.hxx>

#include "standin/kernel/model/body_rep.h"
#include "standin/kernel/geometry/geom_reps.h"
#include "kernel/curves.h"
#include "standin/kernel/model/occt_util.h"

// Builds kernel curves and surfaces from the OCCT faces and edges bound to a body's graph, on the
// first call of geometry(), and keeps them in the entity. Each gets an entity with the analytic
// data and an equation made from it or from the OCCT geometry. The bound shapes are in body space;
// model_shape applies the body's transform where a result in model space is needed, as for boxes.
// The range, length and position functions read the same bound shapes, so they need an entity that
// belongs to a body.
gp_Trsf to_occ(const transf& t) {
  const double* m = t.affine();
  double s = t.scaling();
  vector v = t.translation();
  gp_Trsf g;
  // The kernel multiplies a row vector by the matrix and OCCT a matrix by a column vector, so the
  // 3 by 3 part is transposed: the image of the x axis, m[0] to m[2], becomes the first column.
  // The scale goes into the matrix but not into the translation.
  g.SetValues(s * m[0], s * m[3], s * m[6], v.x(), s * m[1], s * m[4], s * m[7], v.y(), s * m[2], s * m[5], s * m[8],
              v.z());
  return g;
}

// Slots count from 0 and OCCT's indexed maps from 1.
static const TopoDS_Shape& graph_shape(const TopTools_IndexedMapOfShape& map, int slot) { return map(slot + 1); }

namespace {
// The stored surface and location each face's SURFACE was made from.
struct surface_source {
  // The handle keeps the surface alive, so its address cannot be reused by another surface and
  // pass the comparison in face_geometry_made_from.
  Handle(Geom_Surface) surface;
  TopLoc_Location location;
};
// Keyed by the face's address, so an entry has to be erased when the face goes, or a new face at
// that address would inherit it.
std::unordered_map<const FACE*, surface_source>& surface_sources() {
  static std::unordered_map<const FACE*, surface_source> sources;
  return sources;
}
}  // namespace

bool face_geometry_made_from(const FACE* face, const TopoDS_Face& shape) {
  auto it = surface_sources().find(face);
  if (it == surface_sources().end()) return false;
  TopLoc_Location location;
  // Asking with a location returns the stored surface itself rather than a placed copy. The same
  // surface under another location does not count as a match.
  const Handle(Geom_Surface)& s = BRep_Tool::Surface(shape, location);
  return !s.IsNull() && s == it->second.surface && location.IsEqual(it->second.location);
}

void forget_face_geometry_source(const FACE* face) { surface_sources().erase(face); }

SURFACE* FACE::geometry() const {
  // A face without a body returns whatever it already has, which may be null.
  if (geometry_ || !body_) return geometry_;
  const TopoDS_Face& f = bound_shape(this);
  if (BRep_Tool::Surface(f).IsNull()) return nullptr;
  {
    TopLoc_Location location;
    Handle(Geom_Surface) stored = BRep_Tool::Surface(f, location);
    surface_sources()[this] = {stored, location};
  }
  // Standard_False leaves the adaptor unrestricted by the face's boundary, as only the kind and
  // data of the surface are wanted.
  BRepAdaptor_Surface s(f, Standard_False);
  position centre;
  unit_vector axis;
  vector major;
  double ratio = 1, sine = 0, cosine = 1;
  // Values known to given_cone come before OCCT's classification, as they can carry a ratio other
  // than 1, which the circular cylinder and cone cases below cannot.
  if (given_cone(BRep_Tool::Surface(f), centre, axis, major, ratio, sine, cosine)) {
    geometry_ = new CONE(centre, axis, major, ratio, sine, cosine);
  } else switch (s.GetType()) {
    case GeomAbs_Plane: {
      gp_Pln p = s.Plane();
      geometry_ = new PLANE(from_occ(p.Location()), from_occ(p.Axis().Direction()));
      break;
    }
    case GeomAbs_Cylinder: {
      gp_Cylinder c = s.Cylinder();
      // A cylinder is a CONE with sine 0 and cosine 1. Its radius is the length of the major axis:
      // radius 2 with X direction (1,0,0) gives (2,0,0).
      geometry_ = new CONE(from_occ(c.Location()), from_occ(c.Axis().Direction()),
                           c.Radius() * from_occ(c.Position().XDirection()), 1.0, 0.0, 1.0);
      break;
    }
    case GeomAbs_Cone: {
      gp_Cone c = s.Cone();
      double a = c.SemiAngle();
      // The major axis has the radius at the cone's location, not at its apex. A half-angle of 30
      // degrees gives sine 0.5 and cosine about 0.866.
      geometry_ = new CONE(from_occ(c.Location()), from_occ(c.Axis().Direction()),
                           c.RefRadius() * from_occ(c.Position().XDirection()), 1.0, std::sin(a), std::cos(a));
      break;
    }
    case GeomAbs_Sphere: {
      gp_Sphere sp = s.Sphere();
      geometry_ = new SPHERE(from_occ(sp.Location()), sp.Radius());
      break;
    }
    case GeomAbs_Torus: {
      gp_Torus t = s.Torus();
      geometry_ = new TORUS(from_occ(t.Location()), from_occ(t.Axis().Direction()), t.MajorRadius(), t.MinorRadius());
      break;
    }
    default:
      geometry_ = new SPLINE;
  }
  if (auto* c = dynamic_cast<CONE*>(geometry_)) {
    // The base is read back from the entity, so the equation agrees with it whichever branch above
    // supplied the values.
    const ellipse base(c->root_point(), c->direction(), c->major_axis(), c->radius_ratio());
    geometry_->equation_ = new cone(new surface_rep{BRep_Tool::Surface(f)}, base, c->sine_angle(), c->cosine_angle());
  } else {
    geometry_->equation_ = make_surface(BRep_Tool::Surface(f));
    // A spline surface keeps a pointer back to its face, hence the const_cast in this const
    // function.
    if (auto* s = dynamic_cast<spline*>(geometry_->equation_)) s->face_ = const_cast<FACE*>(this);
  }
  return geometry_;
}

namespace {
// The definition of an edge's curve: the analytic ones from the entity's
// data, any other as an exact B-spline of the edge's part of its curve (none
// where OCCT cannot convert it).
curve* make_edge_equation(const CURVE* c, const TopoDS_Edge& e) {
  if (is_STRAIGHT(c)) {
    auto* s = static_cast<const STRAIGHT*>(c);
    return new straight(s->root_point(), s->direction());
  }
  if (is_ELLIPSE(c)) {
    auto* k = static_cast<const ELLIPSE*>(c);
    return new ellipse(k->centre(), k->normal(), k->major_axis(), k->radius_ratio());
  }
  try {
    double t0, t1;
    Handle(Geom_Curve) g = BRep_Tool::Curve(e, t0, t1);
    Handle(Geom_BSplineCurve) bs = Handle(Geom_BSplineCurve)::DownCast(g);
    if (bs.IsNull()) {
      // Trimming to t0 and t1 first limits the conversion to the edge's part, which also makes an
      // unbounded curve finite.
      bs = GeomConvert::CurveToBSplineCurve(new Geom_TrimmedCurve(g, t0, t1));
    } else {
      // Segment changes the curve in place and other edges may share it, so a copy is cut.
      bs = Handle(Geom_BSplineCurve)::DownCast(bs->Copy());
      const double tol = Precision::PConfusion();
      // Cuts only when an end lies inside the curve's own range by more than the tolerance: a
      // curve over 0 to 10 used from 2 to 5 is cut, one used from 0 to 10 is left whole. A
      // periodic curve is never cut.
      if (!bs->IsPeriodic() && (t0 > bs->FirstParameter() + tol || t1 < bs->LastParameter() - tol)) bs->Segment(t0, t1);
    }
    return new intcurve(new int_cur(make_bs3_curve(bs), 0));
  } catch (const Standard_Failure&) {
    return nullptr;
  }
}
}  // namespace

CURVE* EDGE::geometry() const {
  if (geometry_ || !body_) return geometry_;
  const TopoDS_Edge& e = bound_shape(this);
  // A degenerate edge has no curve in space, so it has no geometry; nothing is cached and the next
  // call tests again.
  if (BRep_Tool::Degenerated(e)) return nullptr;
  double t0, t1;
  if (BRep_Tool::Curve(e, t0, t1).IsNull()) return nullptr;
  BRepAdaptor_Curve c(e);
  position centre;
  unit_vector normal;
  vector major;
  double ratio = 1;
  if (given_ellipse(BRep_Tool::Curve(e, t0, t1), centre, normal, major, ratio)) {
    geometry_ = new ELLIPSE(centre, normal, major, ratio);
  } else switch (c.GetType()) {
    case GeomAbs_Line: {
      gp_Lin l = c.Line();
      geometry_ = new STRAIGHT(from_occ(l.Location()), from_occ(l.Direction()));
      break;
    }
    case GeomAbs_Circle: {
      gp_Circ k = c.Circle();
      // A circle is an ELLIPSE with ratio 1 whose major axis is as long as the radius.
      geometry_ = new ELLIPSE(from_occ(k.Location()), from_occ(k.Axis().Direction()),
                              k.Radius() * from_occ(k.XAxis().Direction()), 1.0);
      break;
    }
    case GeomAbs_Ellipse: {
      gp_Elips k = c.Ellipse();
      // Radii 4 and 2 give a major axis of length 4 and a ratio of 0.5.
      geometry_ = new ELLIPSE(from_occ(k.Location()), from_occ(k.Axis().Direction()),
                              k.MajorRadius() * from_occ(k.XAxis().Direction()), k.MinorRadius() / k.MajorRadius());
      break;
    }
    default:
      geometry_ = new INTCURVE(c.IsPeriodic() == Standard_True);
  }
  if (is_ELLIPSE(geometry_)) static_cast<ELLIPSE*>(geometry_)->edge_ = const_cast<EDGE*>(this);
  if (is_STRAIGHT(geometry_)) static_cast<STRAIGHT*>(geometry_)->edge_ = const_cast<EDGE*>(this);
  // This is null when OCCT cannot convert the curve; the CURVE is returned all the same, so its
  // equation may be missing.
  geometry_->equation_ = make_edge_equation(geometry_, e);
  if (geometry_->equation_ && geometry_->equation_->type() == intcurve_type)
    note_edge_spline(static_cast<const intcurve*>(geometry_->equation_)->cur(), const_cast<EDGE*>(this));
  return geometry_;
}

// Without a vertex or its point the answer is a default position, not an error.
position EDGE::start_pos() const { return start_ && start_->geometry() ? start_->geometry()->coords() : position(); }
position EDGE::end_pos() const { return end_ && end_->geometry() ? end_->geometry()->coords() : position(); }

position EDGE::mid_pos() const {
  if (!body_) return position();
  const TopoDS_Edge& e = bound_shape(this);
  if (BRep_Tool::Degenerated(e)) return start_pos();
  BRepAdaptor_Curve c(e);
  // This is the middle of the parameter range, which need not be halfway along the length of a
  // general curve.
  return from_occ(c.Value(range_.mid_pt()));
}

// With a range, sets it in the shape if the edge is there and otherwise only in range_. With null,
// finds the range again from the vertices, and leaves it alone when a vertex, its point or the
// curve is missing.
void EDGE::set_param_range(const interval* range) {
  if (range) {
    if (edge_in_shape(this))
      set_edge_range_in_shape(this, range->start_pt(), range->end_pt());
    else
      range_ = *range;
    return;
  }
  if (!edge_in_shape(this) || !start_ || !end_ || !start_->geometry() || !end_->geometry()) return;
  const TopoDS_Edge& e = bound_shape(this);
  if (BRep_Tool::Degenerated(e)) return;
  double c0, c1;
  Handle(Geom_Curve) curve = BRep_Tool::Curve(e, c0, c1);
  if (curve.IsNull()) return;
  interval found = occt_guard([&] {
    // The parameter of a point on the curve, the nearest one for a point off it.
    auto param_of = [&](const position& p) {
      GeomAPI_ProjectPointOnCurve proj(to_occ(p), curve);
      if (proj.NbPoints() == 0) raise_geometry_error(0);
      return proj.LowerDistanceParameter();
    };
    // The range runs along the curve: from the end vertex of a reversed edge.
    const VERTEX* from = sense_ == REVERSED ? end_ : start_;
    const VERTEX* to = sense_ == REVERSED ? start_ : end_;
    double t0 = param_of(from->geometry()->coords());
    // A closed edge starts with equal parameters, and the step below widens them to one full
    // period.
    double t1 = closed() ? t0 : param_of(to->geometry()->coords());
    if (curve->IsPeriodic()) {
      // The end is moved by whole periods until it lies after the start and at most one period on:
      // with period 6.28, a start of 5 and an end of 1 give 5 to 7.28. The small allowance keeps
      // rounding from reducing a full period to nothing.
      double period = curve->Period();
      while (t1 <= t0) t1 += period;
      while (t1 - t0 > period + 1e-12) t1 -= period;
    }
    return interval(t0, t1);
  });
  set_edge_range_in_shape(this, found.start_pt(), found.end_pt());
}

double EDGE::length() const {
  if (!body_) return 0;
  const TopoDS_Edge& e = bound_shape(this);
  if (BRep_Tool::Degenerated(e)) return 0;
  GProp_GProps g;
  BRepGProp::LinearProperties(e, g);
  // For linear properties the mass is the length.
  return g.Mass();
}

static box box_of(const Bnd_Box& b) {
  // A void box has no corners to read, so it becomes an empty one.
  if (b.IsVoid()) return box();
  double x0, y0, z0, x1, y1, z1;
  b.Get(x0, y0, z0, x1, y1, z1);
  return box(position(x0, y0, z0), position(x1, y1, z1));
}

box BODY::bound() const {
  if (rep_->shape.IsNull()) return box();
  try {
    Bnd_Box b;
    // The two flags leave out the triangulation and the shape's tolerances, so the box follows the
    // exact geometry.
    BRepBndLib::AddOptimal(model_shape(this), b, Standard_False, Standard_False);
    return box_of(b);
  } catch (const Standard_Failure&) {
    return box();
  }
}

// Takes the shape where it stands, without a body's transform. Unlike BODY::bound it catches
// nothing, so an OCCT failure reaches the caller.
box shape_box(const TopoDS_Shape& shape) {
  if (shape.IsNull()) return box();
  Bnd_Box b;
  BRepBndLib::AddOptimal(shape, b, Standard_False, Standard_False);
  return box_of(b);
}

TopoDS_Shape model_shape(const BODY* body) { return model_shape(body, rep_of(body).shape); }

TopoDS_Shape model_shape(const BODY* body, const TopoDS_Shape& s) {
  if (!body->transform() || body->transform()->transform().identity() || s.IsNull()) return s;
  // Standard_True makes OCCT copy the geometry, so the body's own shape is untouched. An absent or
  // identity transform returns the shape itself, still shared.
  BRepBuilderAPI_Transform t(s, to_occ(body->transform()->transform()), Standard_True);
  return t.Shape();
}

position model_position(const BODY* body, const position& p) {
  return body->transform() ? p * body->transform()->transform() : p;
}

// The reference points into the owning body's map, so it must not be kept after that map is
// rebuilt or the body goes. The face must have an owning body.
const TopoDS_Face& bound_shape(const FACE* face) {
  return TopoDS::Face(graph_shape(rep_of(face->owning_body()).face_map, body_builder::slot_of(face)));
}
const TopoDS_Edge& bound_shape(const EDGE* edge) {
  return TopoDS::Edge(graph_shape(rep_of(edge->owning_body()).edge_map, body_builder::slot_of(edge)));
}

box get_face_box(const FACE* face) {
  if (!face || !is_FACE(face) || !face->owning_body()) return box();
  try {
    const TopoDS_Face& f = bound_shape(face);
    if (BRep_Tool::Surface(f).IsNull()) return box();
    Bnd_Box b;
    // The face is placed by its body's transform first, so the box is in model space like that of
    // BODY::bound.
    BRepBndLib::AddOptimal(model_shape(face->owning_body(), f), b, Standard_False, Standard_False);
    return box_of(b);
  } catch (const Standard_Failure&) {
    return box();
  }
}
