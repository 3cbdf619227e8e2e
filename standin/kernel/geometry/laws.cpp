// Laws of one parameter: values and first derivatives, composed by
// reference-counted parts.
#include "kernel/laws.h"

#include <cmath>
#include <stdexcept>

#include "standin/kernel/sweeps/testing_sweeps.h"

namespace {
// Evaluates functions of one parameter t, built as trees of reference-counted laws: composites
// evaluate their parts at the same t and combine the results, down to leaves that read a curve.
// Constructors take a reference on the parts and destructors give it back, so a part can be shared
// and lives as long as a composite holds it. Values pass through buffers of three doubles, with
// scalars padded where parts of different sizes meet. Composites that define evaluate_dt combine
// their parts' derivatives; laws without one fall back on the difference quotient in law.
int g_live_laws = 0;  // laws and law data alive

void cross(const double* a, const double* b, double* r) {
  r[0] = a[1] * b[2] - a[2] * b[1];
  r[1] = a[2] * b[0] - a[0] * b[2];
  r[2] = a[0] * b[1] - a[1] * b[0];
}
double dot(const double* a, const double* b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }
void normalise(double* v) {
  const double n = std::sqrt(dot(v, v));
  // A zero vector is left as it is, which avoids a division by zero; callers then go on with
  // zeros.
  if (n > 0)
    for (int i = 0; i < 3; ++i) v[i] /= n;
}
law* held(law* l) {
  if (!l) throw std::invalid_argument("law: null part");
  l->add();
  return l;
}
// A law's vector value (scalars padded with zeros).
void value3(const law* l, double t, double* v) {
  // A part writes only as many numbers as it returns, so the rest must be zero beforehand: a
  // scalar 5 becomes (5, 0, 0).
  v[0] = v[1] = v[2] = 0;
  l->evaluate(t, v);
}
}  // namespace

law_data::law_data() { ++g_live_laws; }
law_data::~law_data() { --g_live_laws; }
law::law() { ++g_live_laws; }
law::~law() { --g_live_laws; }

namespace standin::kernel::test {
int live_laws() { return g_live_laws; }
}  // namespace standin::kernel::test

void law::evaluate_dt(double t, double* answer) const {
  // The step grows with t so that t + h still differs from t in double precision when t is large:
  // 1e-6 at t = 0, 1e-4 at t = 99.
  const double h = 1e-6 * (1.0 + std::fabs(t));
  double a[3] = {}, b[3] = {};
  evaluate(t + h, a);
  evaluate(t - h, b);
  for (int i = 0; i < return_size(); ++i) answer[i] = (a[i] - b[i]) / (2 * h);
}

curve_law_data::curve_law_data(const curve& c, double start, double end)
    : curve_(c.make_copy()), start_(start), end_(end) {}
curve_law_data::~curve_law_data() { delete curve_; }

law_law_data::law_law_data(law* l) : law_(held(l)) {}
law_law_data::~law_law_data() { law_->remove(); }

binary_law::binary_law(law* a, law* b) : a_(held(a)), b_(held(b)) {}
binary_law::~binary_law() {
  a_->remove();
  b_->remove();
}

int plus_law::return_size() const { return a_->return_size(); }
void plus_law::evaluate(double t, double* answer) const {
  double a[3], b[3];
  value3(a_, t, a);
  value3(b_, t, b);
  for (int i = 0; i < return_size(); ++i) answer[i] = a[i] + b[i];
}
void plus_law::evaluate_dt(double t, double* answer) const {
  double a[3] = {}, b[3] = {};
  a_->evaluate_dt(t, a);
  b_->evaluate_dt(t, b);
  for (int i = 0; i < return_size(); ++i) answer[i] = a[i] + b[i];
}

int times_law::return_size() const {
  return a_->return_size() > b_->return_size() ? a_->return_size() : b_->return_size();
}
void times_law::evaluate(double t, double* answer) const {
  double a[3], b[3];
  value3(a_, t, a);
  value3(b_, t, b);
  const bool aScalar = a_->return_size() == 1;
  // The scalar may stand on either side: 2 and (1, 2, 3) give (2, 4, 6) in both orders.
  for (int i = 0; i < return_size(); ++i) answer[i] = aScalar ? a[0] * b[i] : a[i] * b[0];
}
void times_law::evaluate_dt(double t, double* answer) const {
  double a[3], b[3], da[3] = {}, db[3] = {};
  value3(a_, t, a);
  value3(b_, t, b);
  a_->evaluate_dt(t, da);
  b_->evaluate_dt(t, db);
  const bool aScalar = a_->return_size() == 1;
  for (int i = 0; i < return_size(); ++i)
    answer[i] = aScalar ? da[0] * b[i] + a[0] * db[i] : da[i] * b[0] + a[i] * db[0];
}

void dot_law::evaluate(double t, double* answer) const {
  double a[3], b[3];
  value3(a_, t, a);
  value3(b_, t, b);
  answer[0] = dot(a, b);
}
void dot_law::evaluate_dt(double t, double* answer) const {
  double a[3], b[3], da[3] = {}, db[3] = {};
  value3(a_, t, a);
  value3(b_, t, b);
  a_->evaluate_dt(t, da);
  b_->evaluate_dt(t, db);
  answer[0] = dot(da, b) + dot(a, db);
}

void cross_law::evaluate(double t, double* answer) const {
  double a[3], b[3];
  value3(a_, t, a);
  value3(b_, t, b);
  cross(a, b, answer);
}
void cross_law::evaluate_dt(double t, double* answer) const {
  double a[3], b[3], da[3] = {}, db[3] = {}, x[3], y[3];
  value3(a_, t, a);
  value3(b_, t, b);
  a_->evaluate_dt(t, da);
  b_->evaluate_dt(t, db);
  // The product rule must keep the factors in order here, since swapping them flips the sign of a
  // cross product.
  cross(da, b, x);
  cross(a, db, y);
  for (int i = 0; i < 3; ++i) answer[i] = x[i] + y[i];
}

vector_law::vector_law(law* const* parts, int count) : count_(count) {
  if (!parts || count < 1 || count > 3) throw std::invalid_argument("vector_law: 1 to 3 parts");
  for (int i = 0; i < count; ++i) parts_[i] = held(parts[i]);
}
vector_law::~vector_law() {
  for (int i = 0; i < count_; ++i) parts_[i]->remove();
}
void vector_law::evaluate(double t, double* answer) const {
  // Each part must be scalar: part i writes from slot i on, so a longer one would spill into the
  // next slots.
  for (int i = 0; i < count_; ++i) parts_[i]->evaluate(t, answer + i);
}
void vector_law::evaluate_dt(double t, double* answer) const {
  for (int i = 0; i < count_; ++i) parts_[i]->evaluate_dt(t, answer + i);
}

norm_law::norm_law(law* a) : a_(held(a)) {}
norm_law::~norm_law() { a_->remove(); }
void norm_law::evaluate(double t, double* answer) const {
  value3(a_, t, answer);
  normalise(answer);
}

curve_law::curve_law(curve_law_data* data) : data_(data) {
  if (!data) throw std::invalid_argument("curve_law: null data");
  data->add();
}
curve_law::~curve_law() { data_->remove(); }
void curve_law::evaluate(double t, double* answer) const {
  position p;
  data_->curve_of().eval(t, p);
  answer[0] = p.x(), answer[1] = p.y(), answer[2] = p.z();
}
void curve_law::evaluate_dt(double t, double* answer) const {
  position p;
  vector d;
  data_->curve_of().eval(t, p, &d);
  answer[0] = d.x(), answer[1] = d.y(), answer[2] = d.z();
}

dcurve_law::dcurve_law(law_data* const* data, int count) {
  if (!data || count != 2) throw std::invalid_argument("dcurve_law: a curve and an order");
  curve_ = dynamic_cast<curve_law_data*>(data[0]);
  order_ = dynamic_cast<law_law_data*>(data[1]);
  // The casts give null for a null entry as well as for a wrong type. Both are checked before
  // references are taken, so a throw leaves the counts alone.
  if (!curve_ || !order_) throw std::invalid_argument("dcurve_law: a curve and an order");
  curve_->add();
  order_->add();
}
dcurve_law::~dcurve_law() {
  curve_->remove();
  order_->remove();
}
void dcurve_law::evaluate(double t, double* answer) const {
  double order = 1;
  order_->law_of()->evaluate(t, &order);
  position p;
  vector d1, d2;
  curve_->curve_of().eval(t, p, &d1, &d2);
  // The order is a law's value, hence a double, and 1.5 separates the two cases: 1 gives the first
  // derivative, 2 the second.
  const vector& d = order >= 1.5 ? d2 : d1;
  answer[0] = d.x(), answer[1] = d.y(), answer[2] = d.z();
}

min_rotation_law::min_rotation_law(law* const* parts, int count, int which) : which_(which) {
  if (!parts || count != 2) throw std::invalid_argument("min_rotation_law: a path and a vector");
  path_ = held(parts[0]);
  start_ = held(parts[1]);
}
min_rotation_law::~min_rotation_law() {
  path_->remove();
  start_->remove();
}
void min_rotation_law::evaluate(double t, double* answer) const {
  // Starts at the curve's start parameter (0 for other path laws) and carries
  // the frame vector in fixed steps by the double-reflection rule.
  const auto* c = dynamic_cast<const curve_law*>(path_);
  const double t0 = c ? c->start_param() : 0.0;
  // The whole walk from t0 is repeated in each call, so a value does not depend on earlier calls.
  const int steps = 64;
  double x0[3], tan0[3], r[3];
  value3(path_, t0, x0);
  path_->evaluate_dt(t0, tan0);
  normalise(tan0);
  value3(start_, t0, r);
  const double along = dot(r, tan0);
  // Only the part across the tangent is carried: (0, 1, 1) with tangent (0, 1, 0) becomes (0, 0,
  // 1).
  for (int i = 0; i < 3; ++i) r[i] -= along * tan0[i];
  normalise(r);
  for (int s = 1; s <= steps; ++s) {
    const double t1 = t0 + (t - t0) * s / steps;
    double x1[3], tan1[3], v1[3], rl[3], tl[3], v2[3];
    value3(path_, t1, x1);
    path_->evaluate_dt(t1, tan1);
    normalise(tan1);
    for (int i = 0; i < 3; ++i) v1[i] = x1[i] - x0[i];
    const double c1 = dot(v1, v1);
    // First reflection, in the plane halfway between the two path points. When the point has not
    // moved, c1 is 0 and the vector is kept, which avoids dividing by zero.
    for (int i = 0; i < 3; ++i) rl[i] = c1 > 0 ? r[i] - 2 / c1 * dot(v1, r) * v1[i] : r[i];
    for (int i = 0; i < 3; ++i) tl[i] = c1 > 0 ? tan0[i] - 2 / c1 * dot(v1, tan0) * v1[i] : tan0[i];
    // The second reflection takes the reflected tangent onto the new one, so a vector that was
    // across the old tangent ends up across the new one.
    for (int i = 0; i < 3; ++i) v2[i] = tan1[i] - tl[i];
    const double c2 = dot(v2, v2);
    for (int i = 0; i < 3; ++i) r[i] = c2 > 0 ? rl[i] - 2 / c2 * dot(v2, rl) * v2[i] : rl[i];
    normalise(r);
    for (int i = 0; i < 3; ++i) x0[i] = x1[i], tan0[i] = tan1[i];
  }
  for (int i = 0; i < 3; ++i) answer[i] = r[i];
}

twist_path_law::twist_path_law(law* direction, law* path, law* twist)
    : dir_(held(direction)), path_(held(path)), twist_(held(twist)) {}
twist_path_law::~twist_path_law() {
  dir_->remove();
  path_->remove();
  twist_->remove();
}
void twist_path_law::evaluate(double t, double* answer) const {
  double d[3], k[3], angle = 0, kxd[3];
  value3(dir_, t, d);
  path_->evaluate_dt(t, k);
  normalise(k);
  twist_->evaluate(t, &angle);
  cross(k, d, kxd);
  const double c = std::cos(angle), s = std::sin(angle), kd = dot(k, d);
  // Rotation of d about the unit axis k: with k along x, d along y and a quarter turn, c is 0 and
  // s is 1, which leaves k x d, along z. The last term keeps the part of d along k unturned.
  for (int i = 0; i < 3; ++i) answer[i] = d[i] * c + kxd[i] * s + k[i] * kd * (1 - c);
}
