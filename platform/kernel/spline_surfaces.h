// B-spline surfaces (bs3 surfaces): the definition data of spline surfaces
// (spline::sur() in kernel/surfaces.h), the routines that read them and the
// edit object's view of a periodic direction. None of these runs in a frame
// or raises; a null surface reads as degree 0 with no knots.
//
// Stored form: control point (i, j), i along u from 0 to ncu - 1 and j along
// v from 0 to ncv - 1, is element i * ncv + j (weights alike). Each direction
// has the full knot vector of nc + degree + 1 non-decreasing knots, each knot
// repeated by its multiplicity (the knot form of bs3 curves). A periodic
// direction of n poles round its period is stored with its first degree rows
// repeated after the last (nc = n + degree), its knots running on past both
// ends of the period by the spacing of the period's own; knots degree to
// nc are those of one period.
#pragma once

#include "kernel/geometry.h"
#include "kernel/heap.h"

struct bs3_surface_rep;  // the stand-in's B-spline of a bs3 surface

class bs3_surf_def : public ACIS_OBJECT {
 public:
  explicit bs3_surf_def(bs3_surface_rep* rep) : rep_(rep) {}
  ~bs3_surf_def();
  bs3_surf_def(const bs3_surf_def&) = delete;
  bs3_surf_def& operator=(const bs3_surf_def&) = delete;
  bs3_surface_rep& rep() const { return *rep_; }

 private:
  bs3_surface_rep* rep_;
};

using bs3_surface = bs3_surf_def*;

int bs3_surface_degree_u(bs3_surface sur);
int bs3_surface_degree_v(bs3_surface sur);
// The stored control-point counts ncu and ncv.
int bs3_surface_ncu(bs3_surface sur);
int bs3_surface_ncv(bs3_surface sur);
// The full knot vector of the direction in a new[] array, which the caller
// frees with delete[]; num_knots gets its length (0 and null for null).
void bs3_surface_knots_u(bs3_surface sur, int& num_knots, double*& knots);
void bs3_surface_knots_v(bs3_surface sur, int& num_knots, double*& knots);
// 1 when the direction is periodic, else 0.
int bs3_surface_periodic_u(bs3_surface sur);
int bs3_surface_periodic_v(bs3_surface sur);
// The period of a periodic direction; exactly 0.0 for any other.
double bs3_surface_period_u(bs3_surface sur);
double bs3_surface_period_v(bs3_surface sur);
// Ends data the caller owns (nothing for null) and nulls the pointer; a
// spline's own data goes with the spline.
void bs3_surface_delete(bs3_surface& sur);

namespace Yvk {
// A read-only view of a bs3 surface's data in its stored form.
class bs3_surface_const_xs {
 public:
  explicit bs3_surface_const_xs(bs3_surface sur) : sur_(sur) {}
  int degree_u() const { return bs3_surface_degree_u(sur_); }
  int degree_v() const { return bs3_surface_degree_v(sur_); }
  int num_control_points_u() const { return bs3_surface_ncu(sur_); }
  int num_control_points_v() const { return bs3_surface_ncv(sur_); }
  int num_knots_u() const;
  int num_knots_v() const;
  // Stored knot i of the direction (0 for a bad index).
  double knot_u(int i) const;
  double knot_v(int i) const;
  bool rational() const;
  bool periodic_u() const { return bs3_surface_periodic_u(sur_) == 1; }
  bool periodic_v() const { return bs3_surface_periodic_v(sur_) == 1; }
  // Control point (i, j) and its weight (1.0 when not rational); the
  // origin and 0 for a bad index.
  position control_point(int i, int j) const;
  double weight(int i, int j) const;

 private:
  bs3_surface sur_;
};
}  // namespace Yvk
using Yvk::bs3_surface_const_xs;

// The edit object over a bs3 surface. Its truly periodic view belongs to
// the data: asked for through one edit object, it holds for every later one
// over the same data. The view changes no stored pole or knot; callers
// counting a direction in it leave out its repeated degree rows and its
// first and last degree knots.
class QVR_BS3_SURFACE_EDIT {
 public:
  explicit QVR_BS3_SURFACE_EDIT(bs3_surface sur) : sur_(sur) {}
  // Asks for the truly periodic view of the direction (on) or leaves it
  // (off). True when the request is granted: on only for data periodic in
  // that direction, off always. A refused request changes nothing.
  bool set_truly_periodic_u(bool on);
  bool set_truly_periodic_v(bool on);
  bool get_truly_periodic_u() const;
  bool get_truly_periodic_v() const;
  // All stored knots of the direction (bs3_surface_const_xs::num_knots_u,
  // _v of them) into knots.
  void knots_u(double* knots) const;
  void knots_v(double* knots) const;

 private:
  bs3_surface sur_;
};
