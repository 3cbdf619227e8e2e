// Laws: functions of one parameter with vector values, composed from one
// another. Laws and law data are reference counted: a constructor gives one
// reference, a composite takes its own references to its parts, remove()
// gives one back and the last one frees it. All live on the kernel heap.
#pragma once

#include "kernel/curves.h"
#include "kernel/heap.h"
#include "kernel/outcome.h"

class law_data : public ACIS_OBJECT {
 public:
  void add() { ++refs_; }
  void remove() {
    if (--refs_ == 0) delete this;
  }
  int references() const { return refs_; }

 protected:
  law_data();
  virtual ~law_data();

 private:
  int refs_ = 1;
};

class law : public ACIS_OBJECT {
 public:
  void add() { ++refs_; }
  void remove() {
    if (--refs_ == 0) delete this;
  }
  int references() const { return refs_; }
  // The number of values the law gives (1 for a scalar, 3 for a vector).
  virtual int return_size() const = 0;
  // The values at t into answer (return_size() of them).
  virtual void evaluate(double t, double* answer) const = 0;
  // The first derivative by t, as many values; the default is a central
  // difference, which composites of exact parts replace by the chain rule.
  virtual void evaluate_dt(double t, double* answer) const;

 protected:
  law();
  virtual ~law();

 private:
  int refs_ = 1;
};

// A curve between two parameters (the curve is copied).
class curve_law_data : public law_data {
 public:
  curve_law_data(const curve& c, double start, double end);
  const curve& curve_of() const { return *curve_; }
  double start() const { return start_; }
  double end() const { return end_; }

 private:
  ~curve_law_data() override;
  curve* curve_;
  double start_, end_;
};

// A law held as law data.
class law_law_data : public law_data {
 public:
  explicit law_law_data(law* l);
  law* law_of() const { return law_; }

 private:
  ~law_law_data() override;
  law* law_;
};

class constant_law : public law {
 public:
  explicit constant_law(double value) : value_(value) {}
  int return_size() const override { return 1; }
  void evaluate(double, double* answer) const override { answer[0] = value_; }
  void evaluate_dt(double, double* answer) const override { answer[0] = 0; }

 private:
  double value_;
};

// The parameter itself; which and name are kept for the kernel's signature.
class identity_law : public law {
 public:
  explicit identity_law(int which = 0, char name = 'X') : which_(which), name_(name) {}
  int return_size() const override { return 1; }
  void evaluate(double t, double* answer) const override { answer[0] = t; }
  void evaluate_dt(double, double* answer) const override { answer[0] = 1; }

 private:
  int which_;
  char name_;
};

// Laws of two parts (of equal sizes, or a scalar with a vector for times).
class binary_law : public law {
 protected:
  binary_law(law* a, law* b);
  ~binary_law() override;
  law* a_;
  law* b_;
};

class plus_law : public binary_law {
 public:
  plus_law(law* a, law* b) : binary_law(a, b) {}
  int return_size() const override;
  void evaluate(double t, double* answer) const override;
  void evaluate_dt(double t, double* answer) const override;
};

// A product: scalar by scalar, or a scalar and a vector in either order.
class times_law : public binary_law {
 public:
  times_law(law* a, law* b) : binary_law(a, b) {}
  int return_size() const override;
  void evaluate(double t, double* answer) const override;
  void evaluate_dt(double t, double* answer) const override;
};

class dot_law : public binary_law {
 public:
  dot_law(law* a, law* b) : binary_law(a, b) {}
  int return_size() const override { return 1; }
  void evaluate(double t, double* answer) const override;
  void evaluate_dt(double t, double* answer) const override;
};

class cross_law : public binary_law {
 public:
  cross_law(law* a, law* b) : binary_law(a, b) {}
  int return_size() const override { return 3; }
  void evaluate(double t, double* answer) const override;
  void evaluate_dt(double t, double* answer) const override;
};

// A vector of scalar laws, one value each.
class vector_law : public law {
 public:
  vector_law(law* const* parts, int count);
  int return_size() const override { return count_; }
  void evaluate(double t, double* answer) const override;
  void evaluate_dt(double t, double* answer) const override;

 private:
  ~vector_law() override;
  law* parts_[3] = {};
  int count_;
};

// The vector divided by its length (zero stays zero).
class norm_law : public law {
 public:
  explicit norm_law(law* a);
  int return_size() const override { return 3; }
  void evaluate(double t, double* answer) const override;

 private:
  ~norm_law() override;
  law* a_;
};

// The point of a curve at t.
class curve_law : public law {
 public:
  explicit curve_law(curve_law_data* data);
  int return_size() const override { return 3; }
  void evaluate(double t, double* answer) const override;
  void evaluate_dt(double t, double* answer) const override;
  double start_param() const { return data_->start(); }

 private:
  ~curve_law() override;
  curve_law_data* data_;
};

// A derivative of a curve: data[0] the curve, data[1] a law_law_data whose
// constant law gives the order (1 or 2).
class dcurve_law : public law {
 public:
  dcurve_law(law_data* const* data, int count);
  int return_size() const override { return 3; }
  void evaluate(double t, double* answer) const override;

 private:
  ~dcurve_law() override;
  curve_law_data* curve_ = nullptr;
  law_law_data* order_ = nullptr;
};

// The minimum-rotation frame vector along a curve law (parts[0]), started
// at the curve's start from the vector parts[1] made perpendicular to the
// tangent there, carried by double reflection. which is kept.
class min_rotation_law : public law {
 public:
  min_rotation_law(law* const* parts, int count, int which = -1);
  int return_size() const override { return 3; }
  void evaluate(double t, double* answer) const override;

 private:
  ~min_rotation_law() override;
  law* path_;
  law* start_;
  int which_;
};

// The direction law turned about the path law's tangent by the twist law's
// angle (radians, right-handed about the tangent).
class twist_path_law : public law {
 public:
  twist_path_law(law* direction, law* path, law* twist);
  int return_size() const override { return 3; }
  void evaluate(double t, double* answer) const override;

 private:
  ~twist_path_law() override;
  law* dir_;
  law* path_;
  law* twist_;
};

class EDGE;
class WIRE;

// An edge along a vector law of size 3 from start to end (start < end), the
// edge of a new one-edge wire body: a B-spline through the law's points and
// tangents at the edge's parameters (which are the law's), within resfit.
// which and data are kept for the kernel's signature.
outcome api_edge_law(law* path, double start, double end, EDGE*& edge, int which = 0, void* data = nullptr);
// Approximates every edge of the wire by one B-spline within tol (the
// edges keep their entities and ends); a wire already of B-splines within
// tol is rebuilt the same way.
outcome api_approx_wires(WIRE* wire, double tol);
