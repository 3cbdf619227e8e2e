// B-spline curves in space (bs3) and in a surface's parameter plane (bs2),
// and the parameter-plane values they use. The curves live on the kernel
// heap; a curve handed out by these routines is the caller's, who ends it
// with bs3_curve_delete or bs2_curve_delete.
#pragma once

#include "kernel/geometry.h"
#include "kernel/heap.h"

// A point of a surface's parameter plane.
class par_pos {
 public:
  par_pos() = default;
  par_pos(double u, double v) : u(u), v(v) {}
  double u = 0, v = 0;
};

// A box of a surface's parameter plane; an empty interval leaves its
// direction unbounded.
class par_box {
 public:
  par_box() = default;
  par_box(const interval& u, const interval& v) : u_(u), v_(v) {}
  const interval& u_range() const { return u_; }
  const interval& v_range() const { return v_; }

 private:
  interval u_, v_;
};

struct bs3_curve_rep;  // the stand-in's B-spline of a bs3 curve
struct bs2_curve_rep;

class bs3_curve_def : public ACIS_OBJECT {
 public:
  explicit bs3_curve_def(bs3_curve_rep* rep) : rep_(rep) {}
  ~bs3_curve_def();
  bs3_curve_def(const bs3_curve_def&) = delete;
  bs3_curve_def& operator=(const bs3_curve_def&) = delete;
  bs3_curve_rep& rep() const { return *rep_; }

 private:
  bs3_curve_rep* rep_;
};

class bs2_curve_def : public ACIS_OBJECT {
 public:
  explicit bs2_curve_def(bs2_curve_rep* rep) : rep_(rep) {}
  ~bs2_curve_def();
  bs2_curve_def(const bs2_curve_def&) = delete;
  bs2_curve_def& operator=(const bs2_curve_def&) = delete;
  bs2_curve_rep& rep() const { return *rep_; }

 private:
  bs2_curve_rep* rep_;
};

using bs3_curve = bs3_curve_def*;
using bs2_curve = bs2_curve_def*;

// A non-periodic curve of the given degree (>= 1) through num_ctrlpts control
// points (> degree), rational when weights (all > 0) are given, over the full
// knot vector of num_ctrlpts + degree + 1 non-decreasing knots (each knot
// repeated by its multiplicity). Bad data raises the api module's invalid
// argument error.
bs3_curve bs3_curve_from_ctrlpts(int degree, int num_ctrlpts, const position* ctrlpts, const double* weights,
                                 int num_knots, const double* knots);
bs2_curve bs2_curve_from_ctrlpts(int degree, int num_ctrlpts, const par_pos* ctrlpts, const double* weights,
                                 int num_knots, const double* knots);

// Evaluation and parameter range; a null curve raises the invalid argument error.
position bs3_curve_position(double t, bs3_curve cur);
interval bs3_curve_range(bs3_curve cur);
par_pos bs2_curve_position(double t, bs2_curve cur);
interval bs2_curve_range(bs2_curve cur);

// Ends the curve (nothing for null) and nulls the pointer.
void bs3_curve_delete(bs3_curve& cur);
void bs2_curve_delete(bs2_curve& cur);

// --- Definition data of bs3 curves ----------------------------------------------
//
// Knot form: every routine below that gives or takes knots uses the full
// knot vector of num_ctrlpts + degree + 1 non-decreasing values, each knot
// repeated by its multiplicity (a cubic with 6 control points has 10).
// Stored form of periodic curves: a periodic curve is given as the
// equivalent non-periodic (clamped) curve over one period, with its end
// control point repeating the first; bs3_curve_periodic tells the two apart.

// The curve's definition in new[] arrays, which the caller
// frees with delete[] (weights null for a non-rational curve). dim is 3.
void bs3_curve_to_array(bs3_curve cur, int& dim, int& degree, int& rational, int& num_ctrlpts, position*& ctrlpts,
                        double*& weights, int& num_knots, double*& knots);
int bs3_curve_degree(bs3_curve cur);
int bs3_curve_num_ctlpts(bs3_curve cur);
// The control points in a new[] array; num_pts gets their number.
void bs3_curve_control_points(bs3_curve cur, int& num_pts, position*& ctrlpts);
int bs3_curve_rational(bs3_curve cur);
bool bs3_curve_periodic(bs3_curve cur);
// Weight i (0-based); false, weight untouched, for a bad index.
bool bs3_curve_weight(bs3_curve cur, int i, double& weight);
// The full knot vector (see above) in a new[] array.
void bs3_curve_knots(bs3_curve cur, int& num_knots, double*& knots);
// Inserts the knot t mult times into the curve in place. A t within
// knot_tol of an existing knot, or outside the range, is refused. Returns
// the knot's multiplicity after insertion, 0 when nothing was inserted.
int bs3_curve_add_knot(bs3_curve cur, double t, int mult, double knot_tol);
// Raises the degree by one in place; the curve's shape stays.
void bs3_curve_degree_elevate(bs3_curve cur);
// Point and, where asked for, first and second derivative at t.
void bs3_curve_eval(double t, bs3_curve cur, position& point, vector* first = nullptr, vector* second = nullptr);
// A copy of the curve (null for null).
bs3_curve bs3_curve_copy(bs3_curve cur);
// A new B-spline over the part of the curve in range (clipped to the curve's
// own range unless it is periodic); null when that holds no part of it. The
// part is exact, so fit is not used and actual_fit (when given) gets 0;
// given is kept for the kernel's signature and must be null.
bs3_curve bs3_curve_subset(bs3_curve cur, const interval& range, double fit = 0, double* actual_fit = nullptr,
                           bs3_curve given = nullptr);
class ellipse;
// An exact rational B-spline of the ellipse between the angles (an arc of
// at most one period); actual_tol gets 0. tol is kept for the kernel's
// signature. Null when the angles give no arc.
bs3_curve bs3_curve_make_ell(const ellipse& ell, double start_angle, double end_angle, double tol,
                             double& actual_tol);
// The end tangent of the cubic through four points at parameters by chord
// length: at p0 for at_start nonzero, else at p3. 0 on success, nonzero
// (tangent untouched) when points coincide.
int bs3_curve_tan_from_4pt(const position& p0, const position& p1, const position& p2, const position& p3,
                           int at_start, vector& tangent);
// 0 when, at each of the count parameters, the curve's tangent direction
// jumps by more than tol (a real corner); nonzero when one is smooth there
// or no parameter lies inside the curve.
int bs3_curve_find_bad_disc(bs3_curve cur, const double* params, int count, double tol);
// Knots closer than this are one knot.
double bs3_curve_knottol();
