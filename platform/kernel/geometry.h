// Geometry values of the kernel: points, vectors, transforms, intervals,
// boxes and planes, with the kernel's fixed tolerances.
#pragma once

namespace Yvk {

// Absolute distance tolerance and angular (normal) tolerance of the kernel.
double get_resabs();
double get_resnor();
// Tolerance to which the kernel fits approximating curves.
double get_resfit();

class vector;
class transf;

class position {
 public:
  position() = default;
  position(double x, double y, double z) : c_{x, y, z} {}
  double x() const { return c_[0]; }
  double y() const { return c_[1]; }
  double z() const { return c_[2]; }
  double coordinate(int i) const { return c_[i]; }
  double& coordinate(int i) { return c_[i]; }
  void set_x(double v) { c_[0] = v; }
  void set_y(double v) { c_[1] = v; }
  void set_z(double v) { c_[2] = v; }
  position& operator*=(const transf& t);

 private:
  double c_[3] = {0, 0, 0};
};

class vector {
 public:
  vector() = default;
  vector(double x, double y, double z) : c_{x, y, z} {}
  double x() const { return c_[0]; }
  double y() const { return c_[1]; }
  double z() const { return c_[2]; }
  double component(int i) const { return c_[i]; }
  double& component(int i) { return c_[i]; }
  double len() const;
  double len_sq() const { return c_[0] * c_[0] + c_[1] * c_[1] + c_[2] * c_[2]; }
  // True when every component is within tol (default resabs) of zero.
  bool is_zero(double tol = get_resabs()) const;
  vector& operator*=(const transf& t);

 private:
  double c_[3] = {0, 0, 0};
};

// A vector of length one; construction normalises (a zero vector stays zero).
class unit_vector : public vector {
 public:
  unit_vector() : vector(0, 0, 1) {}
  unit_vector(double x, double y, double z);
  explicit unit_vector(const vector& v) : unit_vector(v.x(), v.y(), v.z()) {}
};

unit_vector normalise(const vector& v);

position operator+(const position& p, const vector& v);
position operator-(const position& p, const vector& v);
vector operator-(const position& a, const position& b);
vector operator+(const vector& a, const vector& b);
vector operator-(const vector& a, const vector& b);
vector operator-(const vector& v);
vector operator*(double s, const vector& v);
vector operator*(const vector& v, double s);
vector operator/(const vector& v, double s);
double operator%(const vector& a, const vector& b);  // dot product
vector operator*(const vector& a, const vector& b);  // cross product
position operator*(const position& p, const transf& t);
vector operator*(const vector& v, const transf& t);
double distance_to_point(const position& a, const position& b);
bool same_point(const position& a, const position& b, double tol = get_resabs());
bool biparallel(const vector& a, const vector& b, double tol = get_resnor());

// A rigid motion with uniform scaling and an optional reflection. Points are
// row vectors: p' = p * affine * scaling + translation.
class transf {
 public:
  transf() = default;  // identity
  // The 3x3 part (rows), whether it is rotation-only; scale and translation.
  const double* affine() const { return m_; }
  double element(int row, int col) const { return m_[row * 3 + col]; }
  vector translation() const { return t_; }
  double scaling() const { return scale_; }
  bool reflect() const { return reflect_; }
  bool rotate() const { return rotate_; }
  bool shear() const { return false; }
  bool identity() const;
  transf inverse() const;
  // this followed by other.
  transf operator*(const transf& other) const;
  transf& operator*=(const transf& other) { return *this = *this * other; }

  // Construction from parts: orthonormal rows (determinant +1 or -1), scale > 0.
  static transf from_parts(const double rows[9], double scale, const vector& translation);

 private:
  double m_[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
  vector t_;
  double scale_ = 1;
  bool reflect_ = false;
  bool rotate_ = false;
};

transf translate_transf(const vector& v);
transf scale_transf(double s);
transf rotate_transf(double angle, const vector& axis);
transf reflect_transf(const vector& normal);
// Maps the standard frame onto the frame at origin with the given x and y axes.
transf coordinate_transf(const position& origin, const unit_vector& x_axis, const unit_vector& y_axis);

// How an interval is bounded: the kind interval::type() gives.
enum interval_type {
  interval_unknown = 0,
  interval_finite = 1,        // bounded on both sides
  interval_finite_below = 2,  // bounded below only
  interval_finite_above = 3,  // bounded above only
  interval_infinite = 4       // unbounded
};

class interval {
 public:
  interval() = default;  // empty
  interval(double lo, double hi) : lo_(lo), hi_(hi), empty_(lo > hi) {}
  // An interval of the kind: its missing bounds are not used (an unbounded
  // one holds every value).
  interval(interval_type type, double lo, double hi)
      : lo_(lo), hi_(hi), empty_(type == interval_finite && lo > hi), type_(type) {}
  double start_pt() const { return lo_; }
  double end_pt() const { return hi_; }
  double length() const { return empty_ || type_ != interval_finite ? 0 : hi_ - lo_; }
  double mid_pt() const { return 0.5 * (lo_ + hi_); }
  bool empty() const { return empty_; }
  interval_type type() const { return type_; }
  bool bounded_below() const { return type_ == interval_finite || type_ == interval_finite_below; }
  bool bounded_above() const { return type_ == interval_finite || type_ == interval_finite_above; }
  bool operator>>(double t) const {
    return !empty_ && (!bounded_below() || t >= lo_) && (!bounded_above() || t <= hi_);
  }

 private:
  double lo_ = 0, hi_ = 0;
  bool empty_ = true;
  interval_type type_ = interval_finite;
};

// An axis-aligned box; a default box is empty.
class box {
 public:
  box() = default;
  box(const position& lo, const position& hi) : lo_(lo), hi_(hi), empty_(false) {}
  // A box of three intervals (x, y, z), any of them unbounded on a side;
  // empty when one is empty.
  box(const interval& x, const interval& y, const interval& z);
  const position& low() const { return lo_; }
  const position& high() const { return hi_; }
  bool empty() const { return empty_; }
  // The box's extent along x, y and z with its kind (empty for an empty box).
  interval x_range() const { return range(0); }
  interval y_range() const { return range(1); }
  interval z_range() const { return range(2); }
  interval range(int axis) const;
  box& operator|=(const position& p);
  box& operator|=(const box& b);
  bool operator>>(const position& p) const;

 private:
  position lo_, hi_;
  bool empty_ = true;
  interval_type kind_[3] = {interval_finite, interval_finite, interval_finite};
};

// The axis-aligned box around the images of b's corners under t (empty
// stays empty).
box operator*(const box& b, const transf& t);
// The interval b covers along the direction: its corners' projections.
interval operator%(const box& b, const unit_vector& direction);

class plane {
 public:
  plane() = default;
  plane(const position& root, const unit_vector& normal) : root_(root), normal_(normal) {}
  const position& root_point() const { return root_; }
  const unit_vector& normal() const { return normal_; }
  void negate() { normal_ = unit_vector(-normal_.x(), -normal_.y(), -normal_.z()); }
  // Signed distance of p from the plane.
  double distance(const position& p) const { return (p - root_) % normal_; }
  bool test_point(const position& p, double tol = get_resabs()) const;
  position point_perp(const position& p) const;

 private:
  position root_;
  unit_vector normal_;
};

}  // namespace Yvk

using Yvk::box;
using Yvk::get_resabs;
using Yvk::get_resfit;
using Yvk::get_resnor;
using Yvk::interval;
using Yvk::interval_finite;
using Yvk::interval_finite_above;
using Yvk::interval_finite_below;
using Yvk::interval_infinite;
using Yvk::interval_type;
using Yvk::interval_unknown;
using Yvk::plane;
using Yvk::position;
using Yvk::transf;
using Yvk::unit_vector;
using Yvk::vector;
