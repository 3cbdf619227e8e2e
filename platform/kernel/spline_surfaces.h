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
#include "kernel/splines.h"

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

// --- Spans, ends, points and knots of the stored form ---------------------

// The number of spans (nonzero knot intervals) of the direction; for a
// periodic direction those of one period.
int bs3_surface_nspans_u(bs3_surface sur);
int bs3_surface_nspans_v(bs3_surface sur);
// The parameter interval of span 0 to nspans - 1 of the direction, in
// parameter order; empty for any other index.
interval bs3_surface_span_range_u(int span, bs3_surface sur);
interval bs3_surface_span_range_v(int span, bs3_surface sur);

// Pole status of a direction: which of its end rows (u: rows i = 0 and
// i = ncu - 1; v: columns j = 0 and j = ncv - 1) shrink to one point
// within resabs, so that the surface has a pole along that parameter end.
enum bs3_pole_type : int {
  bs3_pole_none = 0,   // neither end
  bs3_pole_start = 1,  // the low parameter end
  bs3_pole_end = 2,    // the high parameter end
  bs3_pole_both = 3    // both ends
};
int bs3_surface_poles_u(bs3_surface sur);
int bs3_surface_poles_v(bs3_surface sur);
// 1 when the data carry weights other than all 1, else 0.
int bs3_surface_rational(bs3_surface sur);
// 1 when the first and last stored rows (u) or columns (v) coincide point
// by point within resabs, weights alike, else 0. A periodic direction of
// degree 1 is closed; one of higher degree repeats its first degree rows
// after the last, which in general differ from the first.
int bs3_surface_closed_u(bs3_surface sur);
int bs3_surface_closed_v(bs3_surface sur);
// Stored control point (i, j) and its weight (1 when not rational); false
// (nothing written) for an index outside the stored net.
bool bs3_surface_ij_ctrlpt(bs3_surface sur, int i, int j, position& point, double& weight);
// Writes stored control point (i, j) and its weight; in a periodic
// direction the repeated row of the same pole follows. A weight other than
// 1 makes the data rational. False (nothing changed) for an index outside
// the stored net or a weight that is not above 0.
bool bs3_surface_set_ctrlpt(bs3_surface sur, int i, int j, const position& point, double weight);
// New data, the caller's, equal to sur (null for null) in the stored view:
// a truly periodic view asked for on sur does not carry over.
bs3_surface bs3_surface_copy(bs3_surface sur);
// Inserts the knot t with the multiplicity (direction 0 u, 1 v) without
// changing the surface's shape; a knot within tol of an existing one adds
// to its multiplicity, capped at the degree. False (nothing changed) for t
// outside the direction's parameter range, a multiplicity below 1 or a bad
// direction.
bool bs3_surface_add_knot(double t, int multiplicity, bs3_surface sur, int direction, double tol);
// The stored counts and, for rational data, all ncu x ncv weights in the
// net's order in a new kernel-heap array, which the caller gives back with
// acis_discard(weights, eBs3Block, 0); non-rational data give null.
void bs3_surface_weights(bs3_surface sur, int& num_u, int& num_v, double*& weights);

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
  // All stored knots of the direction (num_knots_u, _v of them) into knots.
  void knots_u(double* knots) const;
  void knots_v(double* knots) const;
  // A copy of the data (bs3_surface_copy), the caller's.
  bs3_surface make_copy() const { return bs3_surface_copy(sur_); }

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

  // --- The control net (stored form; the truly periodic view changes no
  // count, index or point).
  int num_control_points_u() const { return bs3_surface_ncu(sur_); }
  int num_control_points_v() const { return bs3_surface_ncv(sur_); }
  // All ncu x ncv points (weights: 1 where not rational) in the net's order.
  void control_points(position* points) const;
  void weights(double* weights) const;
  // Point (i, j) and its weight; the origin and 0 for a bad index.
  position get_control_point(int i, int j) const;
  double get_weight(int i, int j) const;
  // Writes point (i, j) (its weight kept) or the weight (> 0); the repeated
  // row of a periodic direction follows. False for a bad index or weight.
  bool change_control_point(int i, int j, const position& point);
  bool change_weight(int i, int j, double weight);

  // Makes the data the surface of the degrees over the full knot vectors
  // (num + degree + 1 knots each, num > degree; non-decreasing; inner
  // multiplicities at most the degree; ends of multiplicity degree + 1).
  // Exact when the new vectors refine the present ones (same range, every
  // present knot kept with its multiplicity raised by the degree's rise);
  // otherwise the surface fitted by least squares over a grid of its own
  // points, its parameters mapped onto the new knot range. A periodic
  // direction becomes a clamped one. False (data unchanged) for an invalid
  // vector or a fit that does not solve.
  bool rebuild(int degree_u, int num_knots_u, const double* knots_u, int degree_v, int num_knots_v,
               const double* knots_v);

  // Sets the points where edit will act: num_points must be 1, the point
  // within the parameter range; position_only[0] says that edit gets no
  // derivatives. False (nothing prepared) otherwise.
  bool prepare_editor(int num_points, const par_pos* params, const bool* position_only);
  // Moves the surface through point at the prepared parameters by the
  // least change of its poles (OCCT's MovePoint over the whole net). False
  // when nothing is prepared for these parameters or the move fails.
  bool edit(const par_pos& uv, const position& point);
  // The same, with the first derivatives at the point set too: the poles
  // change by the least-norm change that gives the point and both
  // derivatives (weights kept). False where those conditions cannot all
  // be met (the basis at the point is degenerate).
  bool edit(const par_pos& uv, const position& point, const vector& du, const vector& dv);

 private:
  bs3_surface sur_;
  bool prepared_ = false;
  par_pos prepared_at_;
};
