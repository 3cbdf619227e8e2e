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
