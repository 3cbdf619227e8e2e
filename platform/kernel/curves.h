// Curve definitions: the geometry values behind curve entities and
// intersection results. All live on the kernel heap; deleting one frees
// what it owns.
#pragma once

#include "kernel/geometry.h"
#include "kernel/heap.h"
#include "kernel/splines.h"

class surface;

class curve : public ACIS_OBJECT {
 public:
  virtual ~curve() = default;
  // The type number of the matching entity class (STRAIGHT_TYPE, INTCURVE_TYPE).
  virtual int type() const = 0;
  virtual position eval_position(double t) const = 0;
  // The parameter range; empty for a curve without ends.
  virtual interval param_range() const = 0;

 protected:
  curve() = default;
  curve(const curve&) = default;
};

// The line root + t * direction (a unit vector), so that parameters are lengths.
class straight : public curve {
 public:
  straight(const position& root, const unit_vector& direction) : root_(root), dir_(direction) {}
  int type() const override;
  position eval_position(double t) const override { return root_ + t * dir_; }
  interval param_range() const override { return interval(); }
  // The parameter of the line's point nearest to p.
  double param(const position& p) const { return (p - root_) % dir_; }
  const position& root_point() const { return root_; }
  const unit_vector& direction() const { return dir_; }

 private:
  position root_;
  unit_vector dir_;
};

// The data of a curve with no closed form: a 3d B-spline that fits it within
// the fit tolerance. Owns the B-spline.
class int_cur : public ACIS_OBJECT {
 public:
  int_cur(bs3_curve approximation, double fit_tolerance) : cur_(approximation), fitol_(fit_tolerance) {}
  virtual ~int_cur();
  int_cur(const int_cur&) = delete;
  int_cur& operator=(const int_cur&) = delete;
  bs3_curve cur() const { return cur_; }
  double fitol() const { return fitol_; }
  // Through the approximation; a curve without one raises the invalid argument error.
  position eval_position(double t) const { return bs3_curve_position(t, cur_); }
  interval param_range() const { return bs3_curve_range(cur_); }

 private:
  bs3_curve cur_;
  double fitol_;
};

// A curve on a surface given by a curve in the surface's parameter plane,
// with its 3d approximation. Owns both B-splines and a copy of the surface;
// flag is kept as given.
class par_int_cur : public int_cur {
 public:
  par_int_cur(bs3_curve approximation, double fit_tolerance, const surface& on, bs2_curve param_curve, int flag);
  ~par_int_cur() override;
  const surface& surf() const { return *surf_; }
  bs2_curve pcur() const { return pcur_; }
  int flag() const { return flag_; }
  par_pos eval_param(double t) const { return bs2_curve_position(t, pcur_); }

 private:
  surface* surf_;
  bs2_curve pcur_;
  int flag_;
};

// A curve defined by an int_cur, which it owns; without one, evaluation
// raises the invalid argument error.
class intcurve : public curve {
 public:
  explicit intcurve(int_cur* data) : data_(data) {}
  ~intcurve() override;
  intcurve(const intcurve&) = delete;
  intcurve& operator=(const intcurve&) = delete;
  int type() const override;
  position eval_position(double t) const override;
  interval param_range() const override;
  const int_cur* fit_data() const { return data_; }

 private:
  int_cur* data_;
};
