// Geometry values: vector arithmetic and transforms (row-vector convention).
#include "kernel/geometry.h"

#include <cmath>

namespace Yvk {

double get_resabs() { return 1e-6; }
double get_resnor() { return 1e-10; }
double get_resfit() { return 1e-3; }

double vector::len() const { return std::sqrt(len_sq()); }

// Tests each component on its own, so the accepted region is a cube and not a ball: with tol 1 the
// vector (1, 1, 1) counts as zero although its length is about 1.73.
bool vector::is_zero(double tol) const {
  return std::fabs(c_[0]) <= tol && std::fabs(c_[1]) <= tol && std::fabs(c_[2]) <= tol;
}

// A zero input stays zero instead of being divided by its length, so a unit_vector can have length
// 0 and callers must not assume 1.
unit_vector::unit_vector(double x, double y, double z) : vector(x, y, z) {
  double l = len();
  if (l > 0) {
    component(0) = x / l;
    component(1) = y / l;
    component(2) = z / l;
  }
}

unit_vector normalise(const vector& v) { return unit_vector(v.x(), v.y(), v.z()); }

position operator+(const position& p, const vector& v) { return {p.x() + v.x(), p.y() + v.y(), p.z() + v.z()}; }
position operator-(const position& p, const vector& v) { return {p.x() - v.x(), p.y() - v.y(), p.z() - v.z()}; }
vector operator-(const position& a, const position& b) { return {a.x() - b.x(), a.y() - b.y(), a.z() - b.z()}; }
vector operator+(const vector& a, const vector& b) { return {a.x() + b.x(), a.y() + b.y(), a.z() + b.z()}; }
vector operator-(const vector& a, const vector& b) { return {a.x() - b.x(), a.y() - b.y(), a.z() - b.z()}; }
vector operator-(const vector& v) { return {-v.x(), -v.y(), -v.z()}; }
vector operator*(double s, const vector& v) { return {s * v.x(), s * v.y(), s * v.z()}; }
vector operator*(const vector& v, double s) { return s * v; }
vector operator/(const vector& v, double s) { return {v.x() / s, v.y() / s, v.z() / s}; }
double operator%(const vector& a, const vector& b) { return a.x() * b.x() + a.y() * b.y() + a.z() * b.z(); }
// Right-handed cross product: (1, 0, 0) * (0, 1, 0) gives (0, 0, 1). Swapping the operands flips
// the sign, while operator% above is the dot product.
vector operator*(const vector& a, const vector& b) {
  return {a.y() * b.z() - a.z() * b.y(), a.z() * b.x() - a.x() * b.z(), a.x() * b.y() - a.y() * b.x()};
}

// The matrix is stored row by row and the vector multiplies from the left, so each result
// component sums a column (0, 3, 6 for x). The x axis therefore maps to the first row.
static vector rotate_row(const vector& v, const transf& t) {
  const double* m = t.affine();
  return {v.x() * m[0] + v.y() * m[3] + v.z() * m[6], v.x() * m[1] + v.y() * m[4] + v.z() * m[7],
          v.x() * m[2] + v.y() * m[5] + v.z() * m[8]};
}

// Applies rotation and scaling but no translation, so differences between points transform
// correctly wherever they lie.
vector operator*(const vector& v, const transf& t) { return t.scaling() * rotate_row(v, t); }

position operator*(const position& p, const transf& t) {
  // The translation is added after scaling and is not scaled itself: with scale 2 and translation
  // (1, 0, 0), the point (1, 0, 0) goes to (3, 0, 0).
  vector v = (vector(p.x(), p.y(), p.z()) * t) + t.translation();
  return {v.x(), v.y(), v.z()};
}

position& position::operator*=(const transf& t) { return *this = *this * t; }
vector& vector::operator*=(const transf& t) { return *this = *this * t; }

double distance_to_point(const position& a, const position& b) { return (a - b).len(); }
bool same_point(const position& a, const position& b, double tol) { return (a - b).len_sq() <= tol * tol; }
bool biparallel(const vector& a, const vector& b, double tol) {
  // The cross product's length over both lengths is the sine of the angle, so tol bounds a sine
  // and opposite directions count as parallel. A zero vector is parallel to nothing, which also
  // avoids dividing by zero.
  double la = a.len(), lb = b.len();
  if (la == 0 || lb == 0) return false;
  return (a * b).len() / (la * lb) <= tol;
}

// Compares exactly, without a tolerance: a rotation by 2 pi about z keeps a rounding residue from
// the sine and is not reported as identity.
bool transf::identity() const {
  static const double id[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
  for (int i = 0; i < 9; ++i)
    if (m_[i] != id[i]) return false;
  return scale_ == 1 && t_.x() == 0 && t_.y() == 0 && t_.z() == 0;
}

// Expects orthonormal rows with the scale passed separately, because inverse() transposes the rows
// and inverts only the scale. The flags are derived here, so operator* also comes through this
// function.
transf transf::from_parts(const double rows[9], double scale, const vector& translation) {
  transf t;
  for (int i = 0; i < 9; ++i) t.m_[i] = rows[i];
  t.scale_ = scale;
  t.t_ = translation;
  double det = rows[0] * (rows[4] * rows[8] - rows[5] * rows[7]) - rows[1] * (rows[3] * rows[8] - rows[5] * rows[6]) +
               rows[2] * (rows[3] * rows[7] - rows[4] * rows[6]);
  t.reflect_ = det < 0;
  static const double id[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
  for (int i = 0; i < 9; ++i)
    if (rows[i] != id[i]) t.rotate_ = true;
  if (t.reflect_) t.rotate_ = false;
  return t;
}

transf transf::operator*(const transf& o) const {
  // p * this * o: rows multiply, scales multiply, the translation follows.
  double r[9];
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j)
      r[i * 3 + j] = m_[i * 3] * o.m_[j] + m_[i * 3 + 1] * o.m_[3 + j] + m_[i * 3 + 2] * o.m_[6 + j];
  // The left translation passes through o before o's own is added: moving by (1, 0, 0) and then
  // scaling by 2 leaves a translation of (2, 0, 0).
  vector t = (t_ * o) + o.t_;
  return from_parts(r, scale_ * o.scale_, t);
}

transf transf::inverse() const {
  double r[9];  // transpose of an orthonormal matrix
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) r[i * 3 + j] = m_[j * 3 + i];
  transf inv = from_parts(r, 1 / scale_, vector());
  // From q = p * A + t follows p = q * inv - t * inv, so the linear part must be ready before the
  // translation can be computed. scale_ must be nonzero.
  inv.t_ = -(t_ * inv);
  return inv;
}

transf translate_transf(const vector& v) {
  static const double id[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
  return transf::from_parts(id, 1, v);
}

transf scale_transf(double s) {
  static const double id[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
  return transf::from_parts(id, s, vector());
}

// The angle is in radians, right-handed about an axis through the origin: a quarter turn about z
// takes (1, 0, 0) to (0, 1, 0).
transf rotate_transf(double angle, const vector& axis) {
  unit_vector u = normalise(axis);
  double c = std::cos(angle), s = std::sin(angle), k = 1 - c;
  double x = u.x(), y = u.y(), z = u.z();
  // Rows for row vectors: the transpose of the usual column-vector matrix.
  double r[9] = {c + x * x * k,     x * y * k + z * s, x * z * k - y * s, y * x * k - z * s, c + y * y * k,
                 y * z * k + x * s, z * x * k + y * s, z * y * k - x * s, c + z * z * k};
  return transf::from_parts(r, 1, vector());
}

// Mirrors in the plane through the origin with this normal, by I - 2nn'. The normal's length does
// not matter: (0, 0, 2) just turns the last diagonal entry into -1.
transf reflect_transf(const vector& normal) {
  unit_vector n = normalise(normal);
  double v[3] = {n.x(), n.y(), n.z()};
  double r[9];
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) r[i * 3 + j] = (i == j ? 1.0 : 0.0) - 2 * v[i] * v[j];
  return transf::from_parts(r, 1, vector());
}

// The rows are the images of the axes, so local (1, 0, 0) lands at origin + x_axis. The two axes
// must be perpendicular, which is not checked here, for the matrix to be orthonormal.
transf coordinate_transf(const position& origin, const unit_vector& x_axis, const unit_vector& y_axis) {
  vector z = x_axis * y_axis;
  double r[9] = {x_axis.x(), x_axis.y(), x_axis.z(), y_axis.x(), y_axis.y(), y_axis.z(), z.x(), z.y(), z.z()};
  return transf::from_parts(r, 1, vector(origin.x(), origin.y(), origin.z()));
}

box& box::operator|=(const position& p) {
  // The first point sets both corners, so whatever an empty box holds in them never enters the
  // extent.
  if (empty_) {
    lo_ = hi_ = p;
    empty_ = false;
    return *this;
  }
  for (int i = 0; i < 3; ++i) {
    if (p.coordinate(i) < lo_.coordinate(i)) lo_.coordinate(i) = p.coordinate(i);
    if (p.coordinate(i) > hi_.coordinate(i)) hi_.coordinate(i) = p.coordinate(i);
  }
  return *this;
}

box& box::operator|=(const box& b) {
  if (!b.empty_) {
    *this |= b.lo_;
    *this |= b.hi_;
  }
  return *this;
}

bool box::operator>>(const position& p) const {
  if (empty_) return false;
  for (int i = 0; i < 3; ++i)
    if (p.coordinate(i) < lo_.coordinate(i) || p.coordinate(i) > hi_.coordinate(i)) return false;
  return true;
}

box::box(const interval& x, const interval& y, const interval& z) {
  const interval* r[3] = {&x, &y, &z};
  empty_ = x.empty() || y.empty() || z.empty();
  if (empty_) return;
  // An unbounded side stores 0 as a filler and kind_ records that it is unbounded. range() passes
  // the kind back to the interval, so the corner alone must not be read as a limit.
  for (int i = 0; i < 3; ++i) {
    kind_[i] = r[i]->type();
    lo_.coordinate(i) = r[i]->bounded_below() ? r[i]->start_pt() : 0;
    hi_.coordinate(i) = r[i]->bounded_above() ? r[i]->end_pt() : 0;
  }
}

interval box::range(int axis) const {
  if (empty_) return interval();
  return interval(kind_[axis], lo_.coordinate(axis), hi_.coordinate(axis));
}

bool plane::test_point(const position& p, double tol) const { return std::fabs(distance(p)) <= tol; }

// Relies on distance() being signed along a unit normal_, so that the subtraction reaches the
// plane from either side.
position plane::point_perp(const position& p) const { return p - distance(p) * normal_; }

}  // namespace Yvk
