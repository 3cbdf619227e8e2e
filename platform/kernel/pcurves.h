// Curves in a face's parameter plane: the pcurve definition (a 2d B-spline on
// a surface), the PCURVE entity a coedge carries, and the routines that make
// and cut them.
#pragma once

#include "kernel/entity.h"
#include "kernel/heap.h"
#include "kernel/queries.h"
#include "kernel/splines.h"
#include "kernel/surfaces.h"

class COEDGE;
class intcurve;

// The parameter-space curve: its point at t is the B-spline's at t, or at -t
// once negated (reversed()), moved by the offset. Owns its B-spline and a
// copy of the surface.
class pcurve : public ACIS_OBJECT {
 public:
  // A curve over a copy of the B-spline, fitting to fit_tolerance, on a copy
  // of the surface. The four integers are kept for the kernel's signature.
  pcurve(bs2_curve cur, double fit_tolerance, const surface& on, int = -1, int = -1, int = -1, int = -1);
  pcurve(const pcurve& other);
  pcurve& operator=(const pcurve&) = delete;
  ~pcurve();
  // The B-spline as stored (before negation and offset).
  bs2_curve cur() const { return cur_; }
  double fitol() const { return fitol_; }
  const surface& surf() const { return *surf_; }
  bool reversed() const { return reversed_; }
  const par_vec& offset() const { return offset_; }
  void set_offset(const par_vec& offset) { offset_ = offset; }
  // Turns the curve round: its point at -t is the old one at t.
  void negate() { reversed_ = !reversed_; }
  interval param_range() const;
  par_pos eval_position(double t) const;
  // The derivative along t.
  par_vec eval_deriv(double t) const;

 private:
  bs2_curve cur_;
  double fitol_;
  surface* surf_;
  bool reversed_ = false;
  par_vec offset_;
};

// The length of a parameter-plane vector.
double len(const par_vec& v);

// The parameter-space curve of a coedge. Index 0: the PCURVE holds its own
// pcurve. Otherwise the PCURVE refers to the parameter curve of its edge's
// curve (an intcurve on a surface): 1 for that curve as it runs, -1 for it
// negated. The offset moves the curve in the parameter plane (a whole period
// on a periodic surface).
class PCURVE : public ENTITY {
 public:
  explicit PCURVE(const pcurve& own);
  PCURVE(const intcurve& on_surface, int index);
  int identity(int level = 0) const override;
  const char* type_name() const override { return "pcurve"; }
  int level() const override { return 1; }
  int index() const { return index_; }
  const par_vec& offset() const { return offset_; }
  void set_offset(const par_vec& offset) { offset_ = offset; }
  // The curve: the PCURVE's own, or the one its edge curve refers to.
  const pcurve& equation() const { return *def_; }

 protected:
  ~PCURVE() override;

 private:
  pcurve* def_;
  int index_ = 0;
  par_vec offset_;
};

// Gives the coedge its parameter-space curve on its face, computed from the
// face's surface and the edge's curve, unless it has one; undone with the
// open bulletin board. The integer and surface arguments are kept for the
// kernel's signature (0, 0, 0, null, 0). The kernel's errors are raised for
// a coedge without an edge, face or surface.
void sg_add_pcurve_to_coedge(COEDGE* coedge, int = 0, int = 0, int = 0, const surface* = nullptr, int = 0);

// A copy of the curve (null for null).
bs2_curve bs2_curve_copy(bs2_curve cur);
// A new curve over the part of the curve in the range (clamped to the
// curve's own); null for null or a range that holds no part of it.
bs2_curve bs2_curve_subset(bs2_curve cur, const interval& range);
// The curve's definition in new[] arrays that the caller frees (weights null
// for a non-rational curve), in the full knot form of the bs3 routines.
void bs2_curve_to_array(bs2_curve cur, int& dim, int& degree, int& rational, int& num_ctrlpts, par_pos*& ctrlpts,
                        double*& weights, int& num_knots, double*& knots);
bool bs2_curve_periodic(bs2_curve cur);
