// Edits, fits and constructions of B-spline curves: routines on bs3
// curves (reversal, joining, inversion, offsets, fillets, tangent solvers),
// the definition view of a bs3 curve, and the interface objects that
// rebuild, drag, fit and extend splines and make fillet arcs.
//
// A B-spline that is the equation of an edge's curve (intcurve of the
// edge's geometry) is written through to the edge when these routines
// change it in place: the edge's curve becomes the new B-spline over its
// whole range and the edge's vertices move to its ends. The change is
// undone when the enclosing kernel frame fails.
#pragma once

#include <vector>

#include "kernel/curves.h"
#include "kernel/outcome.h"
#include "kernel/splines.h"

class EDGE;

// --- Routines on bs3 curves ---------------------------------------------------------

// Turns the curve round in place over the same parameter range (its point at
// first + last - t is the old one at t). Nothing for null.
void bs3_curve_reverse(bs3_curve cur);
// Makes the two curves alike for joining: the lower degree is raised to the
// higher (rational and polynomial curves join as they are).
void bs3_curve_compat(bs3_curve first, bs3_curve second);
// A new curve of first followed by second, which must start where first ends
// (within resabs); its parameters run on from first's. Null when they do not
// meet or either is null. The inputs stay the caller's.
bs3_curve bs3_curve_join(bs3_curve first, bs3_curve second);
// The parameter of the curve's point nearest to p, searched from guess when
// given. tol is kept for the kernel's signature.
double bs3_curve_invert(const position& p, double tol, bs3_curve cur, const double* guess = nullptr);
// A new curve offset by distance in the curve's plane (normal null) or the
// plane of the given normal, approximated within resfit. The plane's normal
// N is that of the control polygon turning counter-clockwise about it; a
// positive distance moves each point along T x N (T the tangent: outward for
// a curve running counter-clockwise about N). With flip the other side is
// taken. Null for a curve in no single plane, a zero distance or a failure.
bs3_curve bs3_curve_offset_by_dist(bs3_curve cur, double distance, bool flip, const unit_vector* normal = nullptr);
// The fillet arc of the given radius between the two curves in the plane
// of the normal through first's point at param1 (the curves taken into
// it): of the circles tangent to both (their centres where the curves'
// offsets by the radius cross), the one whose tangent points lie nearest
// the curves' points at param1 and param2, the arc the shorter way round
// between its tangent points. param1 and param2
// (in: near the fillet) get the tangent points' parameters. The arc, a
// rational B-spline from first's side to second's, is new; null when there
// is none (radii must agree and be > 0).
bs3_curve bs3_curve_fillet_curves(bs3_curve first, double radius1, double& param1, bs3_curve second, double radius2,
                                  double& param2, const unit_vector& normal);
// The circle in the plane of the normal tangent to the three splines near
// their parameters (Newton's method from the circle through the splines'
// points there); a null spline stands for its point in points, which the
// circle passes through. points get the tangent points, centre and radius
// the circle's. 0 when a circle was found, 1 otherwise (outputs untouched).
int bs3_curve_arc_3curve_modified(const bs3_curve splines[3], position points[3], const double params[3],
                                  const unit_vector& normal, double& radius, position& centre);
// The line in the plane of the normal tangent to both splines near the
// parameters; first_point and second_point get its tangent points. Nonzero
// when a line was found, 0 otherwise (outputs untouched).
int bs3_curve_line_tan_2crv(bs3_curve first, double param1, bs3_curve second, double param2,
                            const unit_vector& normal, position& first_point, position& second_point);

namespace Yvk {
// A read-only view of a bs3 curve's definition in its stored form (the
// knot form and the stored form of periodic curves are those of
// kernel/splines.h). A null curve has no points and no knots.
class bs3_curve_const_xs {
 public:
  explicit bs3_curve_const_xs(bs3_curve cur);
  int degree() const;
  bool rational() const;
  // The ends meet within resabs.
  bool closed() const;
  bool periodic() const;
  int num_control_points() const;
  position control_point(int i) const;
  int num_knots() const;
  double knot(int i) const;
  // 1.0 for a curve that is not rational.
  double weight(int i) const;

 private:
  int degree_ = 0;
  bool rational_ = false, closed_ = false, periodic_ = false;
  std::vector<position> points_;
  std::vector<double> knots_, weights_;
};
}  // namespace Yvk
using Yvk::bs3_curve_const_xs;

// --- Rebuilding and dragging a spline -----------------------------------------------

class QVR_BS3_CURVE_EDIT {
 public:
  // An edit object over the curve, which it changes in place. With params,
  // edits are allowed at those parameters only (within the knot tolerance);
  // flag i true allows a point drag at params[i], false a drag of point and
  // tangent. Without params any parameter and either drag may be edited.
  explicit QVR_BS3_CURVE_EDIT(bs3_curve cur, int num_params = 0, const double* params = nullptr,
                              const bool* flags = nullptr);
  // Rebuilds the curve with the degree and full knot vector (num_knots =
  // control points + degree + 1, same range): exactly when the knots refine
  // the curve's (after raising its degree), else as the least-squares fit of
  // its points with those knots, ends kept. False, curve untouched, for bad
  // data or a failed fit.
  bool rebuild(int degree, int num_knots, const double* knots);
  // Moves the curve so that it passes through p at t (with the tangent
  // there as well); false, curve untouched, when it cannot.
  bool edit(double t, const position& p);
  bool edit(double t, const position& p, const vector& tangent);
  // A view that changes no stored pole or knot: while on, a periodic curve's
  // control points are given as its periodic poles with the first degree
  // ones repeated at the end (the same count as the stored form).
  void set_truly_periodic(bool on) { truly_periodic_ = on; }
  bool get_truly_periodic() const { return truly_periodic_; }
  // Fills bs3_curve_const_xs::num_control_points positions.
  void get_control_points(position* points) const;
  // The distinct knots in a new[] array (the caller's); their count.
  int get_distinct_knots(double*& knots) const;
  // Removes one occurrence of the interior knot when the curve stays within
  // resabs of itself; false otherwise (curve untouched).
  bool remove_knot(double t);

 private:
  bool allowed(double t, bool with_tangent) const;
  bs3_curve cur_;
  int num_params_;
  const double* params_;
  const bool* flags_;
  bool truly_periodic_ = false;
};

// --- Fitting points -----------------------------------------------------------------

class QVR_BS3_CURVE_FIT {
 public:
  // Knot types, the parameters the points get: chord length, uniform, and
  // the square root of chord length (centripetal).
  enum knot_type { chord_length = 0, uniform = 1, centripetal = 2 };
  void set_degree(int degree) { degree_ = degree; }
  // 0 (until set) interpolates the points; above 0 approximates them within it.
  void set_tolerance(double tolerance) { tolerance_ = tolerance; }
  // A periodic curve through the points (the last may repeat the first);
  // periodic fits are interpolations of degree 3 (other degrees fail).
  void set_periodic(bool on) { periodic_ = on; }
  // The positions are copied.
  void set_point_array(int count, const position* points);
  // One of knot_type; other values fail the fit.
  void set_knot_type(int type) { knot_type_ = type; }
  outcome fit();
  // A copy of the fitted curve (the caller's); fails before a fit.
  outcome get_bs3_curve(bs3_curve& cur) const;
  ~QVR_BS3_CURVE_FIT();

 private:
  int degree_ = 3;
  double tolerance_ = 0;
  bool periodic_ = false;
  int knot_type_ = chord_length;
  int count_ = 0;
  position* points_ = nullptr;
  bs3_curve result_ = nullptr;
};

// --- Extending a spline --------------------------------------------------------------

class QVR_EXTEND_BOUNDARY {
 public:
  // A set of boundary curves, not owned.
  class curves {
   public:
    void insert(curve* c) { list_.push_back(c); }
    void clear() { list_.clear(); }
    int size() const { return static_cast<int>(list_.size()); }
    curve* operator[](int i) const { return list_[static_cast<size_t>(i)]; }

   private:
    std::vector<curve*> list_;
  };
};

// Extension types: the continuity of the extension with the curve,
// 1 tangent, 2 curvature, 3 third derivative; 0 stands for 2. Other values
// fail.
class QVR_BS3_CURVE_EXTEND {
 public:
  explicit QVR_BS3_CURVE_EXTEND(bs3_curve cur) : cur_(cur) {}
  // Extends up to the first crossing with one of the curves (past them,
  // then cut there), in the contact plane when one is set (curves and
  // extension taken into it).
  void set_boundary_curves(const QVR_EXTEND_BOUNDARY::curves& set) { boundaries_ = &set; }
  void set_boundary_contact_plane(const position& point, const unit_vector& normal);
  void set_extension_type(int type) { type_ = type; }
  // Extends by a parameter length, or by an arc length, instead.
  void set_max_param_length(double length) { param_length_ = length, arc_length_ = -1; }
  void set_max_length(double length) { arc_length_ = length, param_length_ = -1; }
  // The curve is extended in place; a failure changes nothing.
  outcome extend_at_end() { return extend(true); }
  outcome extend_at_start() { return extend(false); }

 private:
  outcome extend(bool at_end);
  bs3_curve cur_;
  const QVR_EXTEND_BOUNDARY::curves* boundaries_ = nullptr;
  bool has_plane_ = false;
  position plane_point_;
  unit_vector plane_normal_;
  int type_ = 0;
  double param_length_ = -1, arc_length_ = -1;
};

// --- Fillet arcs between curves ----------------------------------------------------------

class QVR_MAKE_FILLET_ARC {
 public:
  struct fillet_arc {
    ellipse* arc = nullptr;  // limited to the arc, from the first curve's side; the caller's (curve_xs::destroy)
    double param1 = 0, param2 = 0;
  };
  void set_normal(const unit_vector& normal) { normal_ = normal; }
  void set_radius(double radius) { radius_ = radius; }
  // Curve index 0 or 1 as a spline (not owned) or a curve. The extension
  // type of a spline's ends must be 2: the curve as it is, not extended.
  outcome set_bs3_curve(int index, bs3_curve cur, int start_extension, int end_extension);
  outcome set_curve(int index, const curve* c, bool apply_limits);
  // The fillet near the curves' parameters t1 and t2 (see
  // bs3_curve_fillet_curves); result.arc stays null when there is none.
  outcome make(double t1, double t2, fillet_arc& result);
  ~QVR_MAKE_FILLET_ARC();

 private:
  bs3_curve curves_[2] = {nullptr, nullptr};  // own copies
  unit_vector normal_{0, 0, 1};
  double radius_ = 0;
};
