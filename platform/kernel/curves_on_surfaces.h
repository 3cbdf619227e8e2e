// Read-only accessors of faces and surfaces, parameter-space B-splines from
// their data, periodic parameters brought into an interval, and the
// projection of wire bodies onto bodies along surface normals or along a
// direction.
#pragma once

#include "kernel/geometry.h"
#include "kernel/outcome.h"
#include "kernel/splines.h"

class BODY;
class ENTITY;
class FACE;
class surface;

namespace Yvk {
// The face's surface definition; null for a null face or one without one.
class FACE_const_xs {
 public:
  explicit FACE_const_xs(const FACE* face) : face_(face) {}
  const surface* get_surface() const;

 private:
  const FACE* face_;
};

// A surface's parameter box and periodicity.
class surface_const_xs {
 public:
  explicit surface_const_xs(const surface& s) : s_(s) {}
  // A direction without bounds has an empty interval.
  par_box param_range() const;
  bool periodic_u() const;
  bool periodic_v() const;

 private:
  const surface& s_;
};

// Parameter-space B-splines from their data: the degree (>= 1), count
// (> degree) control points, weights (all > 0) when rational, and the full
// knot vector of count + degree + 1 non-decreasing knots. Null for data that
// do not make a curve (a NaN among them included); never raises.
class bs2_curve_xs {
 public:
  static bs2_curve make(int degree, int num_ctrlpts, const par_pos* ctrlpts, bool rational, const double* weights,
                        const double* knots);
};
}  // namespace Yvk
using Yvk::bs2_curve_xs;
using Yvk::FACE_const_xs;
using Yvk::surface_const_xs;

// t moved by a whole number of periods (> 0) into the interval (finite, at
// least one period long): the value t + k * period in it nearest its start.
// A period that is not above 0, an empty or unbounded interval, or a NaN
// gives t unchanged.
double map_into_interval(const interval& range, double t, double period);

// The curves of a wire body projected onto a body along the normals of the
// body's faces: each edge's points go to their feet on the faces, and what
// lands on a face (within its boundary) makes the edges of the projection,
// on every face that has feet (a segment above a box has its feet on the
// top and on the bottom face).
class QVR_NORMAL_PROJECTION {
 public:
  ~QVR_NORMAL_PROJECTION();
  // A wire body, or an edge (its curve is projected).
  void set_wire_body(ENTITY* wire) { wire_ = wire; }
  void set_projection_body(BODY* body) { body_ = body; }
  // Fails for a missing or wrong argument; a wire whose feet miss every face
  // computes without a projection.
  outcome compute();
  // The projection, a new wire body (the caller's), handed over once; null
  // when the computation found none.
  BODY* get_projection();

 private:
  ENTITY* wire_ = nullptr;
  BODY* body_ = nullptr;
  BODY* result_ = nullptr;
};

// The crossing of a wire body swept along a direction with a body: the
// curves where the sweep of the wire meets the body's faces.
class QVR_SWEEP_INTERSECT {
 public:
  ~QVR_SWEEP_INTERSECT();
  // both_ways: the sweep is the whole line through each point (else only
  // the half along the direction). The direction must not be zero.
  void set_sweep1(BODY* wire, const unit_vector& direction, bool both_ways);
  void set_body2(BODY* body) { body_ = body; }
  // Fails for a missing or wrong argument or a zero direction; a sweep that
  // misses the body computes without an intersection.
  outcome compute();
  // The crossing curves, a new wire body (the caller's), handed over once;
  // null when there are none.
  BODY* get_intersection();

 private:
  BODY* wire_ = nullptr;
  BODY* body_ = nullptr;
  vector direction_;
  bool both_ways_ = true;
  BODY* result_ = nullptr;
};
