// Curve definitions: lines, and curves given by B-spline fits.
#include "kernel/curves.h"

#include "api_call.h"
#include "kernel/entity.h"
#include "kernel/surfaces.h"

// Gives curve definitions their type codes, and fitted curves their ownership and evaluation. An
// intcurve owns its fit data and passes evaluation to it; the fit data owns its approximating
// curves and its surface copy.
int straight::type() const { return STRAIGHT_TYPE; }

int_cur::~int_cur() { bs3_curve_delete(cur_); }

par_int_cur::par_int_cur(bs3_curve approximation, double fit_tolerance, const surface& on, bs2_curve param_curve,
                         int flag)
    : int_cur(approximation, fit_tolerance), surf_(nullptr), pcur_(param_curve), flag_(flag) {
  // When a constructor throws, its own destructor does not run, so the parameter curve must be
  // freed here.
  try {
    surf_ = on.make_copy();
  } catch (...) {
    bs2_curve_delete(pcur_);  // the base frees the 3d curve
    throw;
  }
}

par_int_cur::~par_int_cur() {
  bs2_curve_delete(pcur_);
  delete surf_;
}

intcurve::~intcurve() { delete data_; }

int intcurve::type() const { return INTCURVE_TYPE; }

position intcurve::eval_position(double t) const {
  // Without fit data there is nothing to evaluate.
  if (!data_) raise_api_error(2);
  return data_->eval_position(t);
}

interval intcurve::param_range() const {
  if (!data_) raise_api_error(2);
  return data_->param_range();
}
