// Surface definitions: the geometry values behind face surfaces (a face's
// SURFACE gives its own with equation()) and the offset surface. They live
// on the kernel heap; deleting one frees what it owns.
#pragma once

#include "kernel/geometry.h"
#include "kernel/heap.h"
#include "kernel/splines.h"

struct surface_rep;  // the stand-in's geometry of a surface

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

 private:
  surface_rep* rep_;
};

// The surface at a distance from a progenitor, along the progenitor's normal,
// limited to a parameter box (null: the progenitor's own range). A box the
// progenitor cannot be limited to raises the geometry module's error.
class off_spl_sur : public surface {
 public:
  off_spl_sur(const surface& progenitor, double distance, const par_box* range = nullptr);
  surface* make_copy() const override;
  double offset_distance() const { return distance_; }

 private:
  off_spl_sur(surface_rep* rep, double distance) : surface(rep), distance_(distance) {}
  double distance_;
};
