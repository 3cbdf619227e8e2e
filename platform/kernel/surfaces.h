// Surface definitions: the geometry values behind face surfaces (a face's
// SURFACE gives its own with equation()) and the offset surface. They live
// on the kernel heap; deleting one frees what it owns.
#pragma once

#include "kernel/curves.h"
#include "kernel/geometry.h"
#include "kernel/heap.h"
#include "kernel/spline_surfaces.h"
#include "kernel/splines.h"

struct surface_rep;  // the stand-in's geometry of a surface
class FACE;

// The codes surface::type() gives.
enum : int { plane_type = 1, cone_type = 2, sphere_type = 3, torus_type = 4, spline_type = 5 };

class surface : public ACIS_OBJECT {
 public:
  explicit surface(surface_rep* rep) : rep_(rep) {}
  virtual ~surface();
  surface(const surface&) = delete;
  surface& operator=(const surface&) = delete;
  // A copy of the same kind.
  virtual surface* make_copy() const;
  // plane_type, cone_type (cylinders too), sphere_type, torus_type, or
  // spline_type for any other surface.
  int type() const;
  // The kind's name: "plane", "cone", "sphere", "torus", or for a spline
  // surface the name of its definition ("exactsur" for a B-spline,
  // "offsur" for an offset, "sweepsur", "rotsur" ...).
  const char* type_name() const;
  position eval_position(const par_pos& uv) const;
  // The parameter box; a direction without bounds has an empty interval.
  par_box param_range() const;
  interval param_range_u() const;
  interval param_range_v() const;
  // The principal curvatures at uv, signed by the surface's own normal (a
  // sphere's normal points out, so its curvatures are negative), with their
  // unit directions; k1 is the larger in magnitude. Raises the geometry
  // error where the surface has no curvature (a pole).
  void eval_prin_curv(const par_pos& uv, unit_vector& d1, double& k1, unit_vector& d2, double& k2) const;
  surface_rep& rep() const { return *rep_; }

  // --- Queries and evaluation (surface_queries). They run outside any
  // frame and never raise: where the geometry cannot answer, positions and
  // vectors come back zero, parameters (0, 0) and tests false.

  // Position and derivatives to order nd (0 to surface_max_eval_order) at a
  // parameter pair: derivs receives nd(nd + 3)/2 vectors, order by order,
  // k + 1 of order k (by u^k, u^(k-1) v, ..., v^k). quadrant is kept for
  // the kernel's signature. Gives the number of orders evaluated: nd, or
  // -1 for an order out of range (nothing written).
  int evaluate(const par_pos& uv, position& pos, vector* derivs = nullptr, int nd = 0, int quadrant = 4) const;
  // Position, first derivatives (two: u, v) and second (three: uu, uv, vv)
  // where asked for.
  void eval(const par_pos& uv, position& pos, vector* first = nullptr, vector* second = nullptr) const;
  // The unit normal (du x dv) at a parameter pair, and at the surface's
  // point nearest to a position (a guess, when given, starts the search).
  unit_vector eval_normal(const par_pos& uv) const;
  unit_vector point_normal(const position& p, const par_pos* guess = nullptr) const;
  // Principal directions and curvatures at the point nearest to p, as
  // eval_prin_curv gives them there (zero where it gives none).
  void point_prin_curv(const position& p, unit_vector& dir1, double& cur1, unit_vector& dir2, double& cur2,
                       const par_pos* guess = nullptr) const;
  // The parameters of the surface's point nearest to p.
  par_pos param(const position& p, const par_pos* guess = nullptr) const;
  // The foot of the perpendicular from p, with its parameters when asked.
  // weak is kept for the kernel's signature.
  void point_perp(const position& p, position& foot, const par_pos* guess = nullptr, par_pos* actual = nullptr,
                  bool weak = false) const;
  // True when p lies on the surface within tol.
  bool test_point(const position& p, double tol = get_resabs(), const par_pos* guess = nullptr,
                  par_pos* actual = nullptr) const;
  // Closed (the ends of the direction meet), periodic, and the period (0
  // when not periodic) in u and v.
  bool closed_u() const;
  bool closed_v() const;
  bool periodic_u() const;
  bool periodic_v() const;
  double param_period_u() const;
  double param_period_v() const;
  // 1 when the surface is C1 throughout u (v), else 0.
  int continuous_u() const;
  int continuous_v() const;
  // 1: every surface here has a parameterisation.
  int parametric() const;
  // 1 when the surface is a plane, root and normal (unit, du x dv) then
  // set; 0 otherwise, both left as they were.
  int planar(position& root, unit_vector& normal) const;
  // The box of the surface (within the parameter box when given), mapped by
  // t when given; an unbounded surface gives unbounded intervals.
  box bound(const par_box* range = nullptr, const transf* t = nullptr) const;
  // True when the u (v) parameter line at the value shrinks to a point (a
  // cone's apex, a sphere's pole).
  bool singular_u(double u) const;
  bool singular_v(double v) const;
  // Limits the surface to the parameter box: a direction whose interval is
  // bounded (finite) is cut to it, one whose interval is unbounded or
  // empty is left as it is. A spline's B-spline data follow (made again
  // from the cut surface). Raises the invalid argument error for a box
  // that does not meet the surface's range in a bounded direction.
  void limit(const par_box& range);

  // --- Sense (surface_sense). For a surface of its own, not a face's
  // equation (whose body would not follow).

  // Turns the surface's normal round in place: the u direction of its
  // parameterisation is reversed (u runs from the end of its range to its
  // start), so du x dv points the other way over the same points. A
  // B-spline's data (sur()) follow: its control-point rows swap end for end.
  void negate();
  // True when the parameterisation is left-handed: du x dv points against
  // the surface's own axis direction (a plane's normal, the axis of a cone,
  // cylinder, sphere or torus), as a mirror or negate() leaves it. A
  // free-form surface has no axis of its own: du x dv is its normal, false.
  bool left_handed_uv() const;

 private:
  surface_rep* rep_;
};

// A cone or cylinder, the definition of a CONE: its base ellipse (centre,
// the axis as its normal, major axis, ratio of minor to major radius) and the
// sine and cosine of its half angle (sine 0 for a cylinder). Cones of ratio
// below 1 have elliptical sections.
class cone : public surface {
 public:
  cone(surface_rep* rep, const ellipse& base, double sine_angle, double cosine_angle)
      : surface(rep), base_(base), sine_(sine_angle), cosine_(cosine_angle) {}
  surface* make_copy() const override;
  const ellipse& base() const { return base_; }
  double sine_angle() const { return sine_; }
  double cosine_angle() const { return cosine_; }
  bool cylinder() const { return sine_ == 0; }

 private:
  ellipse base_;
  double sine_, cosine_;
};

// The highest derivative order surface::evaluate gives.
constexpr int surface_max_eval_order = 4;

// A surface of spline_type (every surface of that type is one). Its B-spline
// data are the surface's own where it is a B-spline surface (or a Bezier
// patch), in the surface's parameters; an offset, sweep or revolution has
// none.
class spline : public surface {
 public:
  explicit spline(surface_rep* rep) : surface(rep) {}
  ~spline() override;
  // The B-spline data, held by the spline (null without any), made on the
  // first call (null while the kernel heap refuses them).
  bs3_surface sur() const;
  // Replaces the B-spline data with data (taken over; null raises the
  // invalid argument error): the spline becomes that surface. On the
  // equation of a face in a body (SURFACE::equation_for_update) the face in
  // the body's shape follows: its edges keep their parameter-space curves
  // on the new surface and their curves and vertices move with it (undone
  // by a failed frame). fitol is kept for the kernel's signature.
  void set_sur(bs3_surface data, double fitol = -1.0);

 private:
  friend class FACE;
  mutable bs3_surface sur_ = nullptr;
  mutable bool made_ = false;
  FACE* face_ = nullptr;  // the face whose equation this is
};

// The surface at a distance from a progenitor, along the progenitor's normal,
// limited to a parameter box (null: the progenitor's own range). A box the
// progenitor cannot be limited to raises the geometry module's error.
class off_spl_sur : public spline {
 public:
  off_spl_sur(const surface& progenitor, double distance, const par_box* range = nullptr);
  surface* make_copy() const override;
  double offset_distance() const { return distance_; }

 private:
  off_spl_sur(surface_rep* rep, double distance) : spline(rep), distance_(distance) {}
  double distance_;
};
