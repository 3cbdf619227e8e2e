// Curve definitions: the geometry values behind curve entities and
// intersection results. All live on the kernel heap; deleting one frees
// what it owns.
#pragma once

#include "kernel/geometry.h"
#include "kernel/heap.h"
#include "kernel/splines.h"

class surface;

// The codes curve::type() gives.
enum : int { straight_type = 1, ellipse_type = 2, intcurve_type = 3 };

class curve : public ACIS_OBJECT {
 public:
  virtual ~curve() = default;
  // straight_type, ellipse_type or intcurve_type.
  virtual int type() const = 0;
  // A copy of the same kind (with its limits), mapped by t when given.
  virtual curve* make_copy(const transf* t = nullptr) const = 0;
  // True when the curve repeats with a period (ellipses, periodic splines).
  virtual bool periodic() const { return false; }
  // The arc length from parameter t0 to t1, negative when t1 < t0.
  virtual double length(double t0, double t1) const = 0;
  // Limits the curve to a parameter range (an edge made from it without a
  // range of its own spans it); an empty interval takes the limits away.
  void limit(const interval& range) { limits_ = range; }
  // Takes the limits away: the curve spans its full parameter range again.
  void unlimit() { limits_ = interval(); }
  // Splits the curve at t inside its limits (or range): the curve keeps the
  // part from t on, and the part before t comes back as a new curve of the
  // same kind (the caller's). at is kept for the kernel's signature (null).
  // Null, curve untouched, when t is not inside.
  curve* split(double t, const position* at = nullptr);
  // The limits when set, else the parameter range.
  interval subset_range() const { return limits_.empty() ? param_range() : limits_; }
  virtual position eval_position(double t) const = 0;
  // The parameter range; empty for a curve without ends.
  virtual interval param_range() const = 0;
  // Whether the curve lies in a plane. point is a point of the curve (callers
  // hand in its end); a plane answered passes through it. The answer is 0
  // when the curve lies in no plane, 1 when it is straight (it lies in every
  // plane that holds it; normal is left as it is), 2 when it lies in exactly
  // one plane, normal then set to that plane's unit normal.
  virtual int planar(const position& point, unit_vector& normal) const = 0;

  // Point and, where asked for, first and second derivative at t. repeat and
  // evaluate_from_left are kept for the kernel's signature.
  virtual void eval(double t, position& point, vector* first = nullptr, vector* second = nullptr, int repeat = 0,
                    int evaluate_from_left = 0) const;
  // The foot of the perpendicular from p: foot, the unit tangent there and
  // its parameter. A guess (null: none) starts the search near it; among
  // several feet the nearest to p is taken. weak is kept for the signature.
  virtual void point_perp(const position& p, position& foot, unit_vector& tangent, const double* guess,
                          double& actual, int weak = 0) const;
  // The parameter at arc length len from t0 (backwards for len < 0).
  virtual double length_param(double t0, double len) const;
  // The box of the curve between t0 and t1 (in either order), mapped by t
  // when given.
  virtual box bound(double t0, double t1, const transf* t = nullptr) const;
  // The curvature vector at t: towards the centre of curvature, of length
  // the curvature; zero where the curve is straight.
  virtual vector eval_curvature(double t, int evaluate_from_left = 0, int repeat = 0) const;
  // True when the curve's ends meet (full ellipses, closed splines).
  virtual bool closed() const;
  // Turns the curve round: its point at -t is the old one at t.
  virtual void negate() = 0;
  // Maps the curve by the transform.
  virtual curve& operator*=(const transf& t) = 0;

 protected:
  curve() = default;
  curve(const curve&) = default;

 private:
  interval limits_;
};

// Ends curves the kernel handed out.
class curve_xs {
 public:
  static void destroy(curve* c) { delete c; }
  // Takes the curve's limits away (a line becomes unbounded).
  static void unlimit(curve* c) {
    if (c) c->unlimit();
  }
};

// The line root + t * direction (a unit vector), so that parameters are lengths.
class straight : public curve {
 public:
  straight(const position& root, const unit_vector& direction) : root_(root), dir_(direction) {}
  int type() const override;
  curve* make_copy(const transf* t = nullptr) const override;
  double length(double t0, double t1) const override { return t1 - t0; }
  position eval_position(double t) const override { return root_ + t * dir_; }
  interval param_range() const override { return interval(); }
  // The parameters of the line inside the box (its faces included); empty
  // when the line misses it or the box is empty.
  interval param_range(const box& region) const;
  int planar(const position& point, unit_vector& normal) const override;
  // The parameter of the line's point nearest to p.
  double param(const position& p) const { return (p - root_) % dir_; }
  const position& root_point() const { return root_; }
  const unit_vector& direction() const { return dir_; }
  void negate() override;
  curve& operator*=(const transf& t) override;

 private:
  position root_;
  unit_vector dir_;
};

// The ellipse centre + cos(t) * major_axis + sin(t) * ratio * (normal x
// major_axis): the major axis (perpendicular to the normal) has the length of
// the major radius, ratio (in (0, 1]) is minor over major radius, 1 for a
// circle. The parameter range is one period, [0, 2 pi]. A parameter offset
// o moves the parameters along: the point at t is then the one above at
// t - o (o is 0 unless given).
class ellipse : public curve {
 public:
  ellipse(const position& centre, const unit_vector& normal, const vector& major_axis, double ratio)
      : centre_(centre), normal_(normal), major_(major_axis), ratio_(ratio) {}
  ellipse(const position& centre, const unit_vector& normal, const vector& major_axis, double ratio,
          double param_offset)
      : centre_(centre), normal_(normal), major_(major_axis), ratio_(ratio), param_off_(param_offset) {}
  int type() const override;
  curve* make_copy(const transf* t = nullptr) const override;
  bool periodic() const override { return true; }
  double length(double t0, double t1) const override;
  position eval_position(double t) const override;
  interval param_range() const override;
  // 2, with the ellipse's normal.
  int planar(const position& point, unit_vector& normal) const override;
  const position& centre() const { return centre_; }
  const unit_vector& normal() const { return normal_; }
  const vector& major_axis() const { return major_; }
  double radius_ratio() const { return ratio_; }
  double param_off() const { return param_off_; }
  // The parameter of a point of the ellipse, in (o - pi, o + pi]; a point
  // farther than resabs from the ellipse raises the geometry module's error
  // 0. guess is kept for the kernel's signature.
  double param(const position& p, const double* guess = nullptr) const;
  // In closed form, for every ratio.
  void eval(double t, position& point, vector* first = nullptr, vector* second = nullptr, int repeat = 0,
            int evaluate_from_left = 0) const override;
  void negate() override;
  curve& operator*=(const transf& t) override;

 private:
  position centre_;
  unit_vector normal_;
  vector major_;
  double ratio_;
  double param_off_ = 0;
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
  // Takes a copy of the other's B-spline (and limits); the old data goes.
  intcurve& operator=(const intcurve& other);
  int type() const override;
  // The copy holds a copy of the approximation (and no surface data).
  curve* make_copy(const transf* t = nullptr) const override;
  // When the approximation is periodic.
  bool periodic() const override;
  double length(double t0, double t1) const override;
  position eval_position(double t) const override;
  interval param_range() const override;
  // From the control points of the approximation: 2 when they lie in one
  // plane within resabs, 1 when they lie on one line (or at one point),
  // else 0.
  int planar(const position& point, unit_vector& normal) const override;
  const int_cur* fit_data() const { return data_; }
  // The B-spline of the curve; null without one.
  bs3_curve cur() const { return data_ ? data_->cur() : nullptr; }
  // The B-spline the curve stands for within tol: its own (the curve holds
  // it; null without one). flag is kept for the kernel's signature.
  bs3_curve custom_cur(double tol = 0, int flag = 0) const;
  // A new intcurve over the part of the curve in the range; null when the
  // range holds no part of it. The box and transform pointers are kept for
  // the kernel's signature and must be null.
  intcurve* subset(const interval& range, const box* region = nullptr, const transf* t = nullptr) const;
  void negate() override;
  curve& operator*=(const transf& t) override;

 private:
  int_cur* data_;
};
