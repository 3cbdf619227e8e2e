// B-spline forms of curves for callers that hand curves on as splines.
#pragma once

#include "kernel/splines.h"

class curve;

// A new B-spline of the curve between the parameters: exact for lines,
// circles and ellipses, else an approximation within tol (> 0); actual_tol
// is the deviation reached (0 when exact). Null when the range is empty or
// not finite.
bs3_curve bs3_curve_make_cur(const curve& cur, double start, double end, double tol, double& actual_tol);
// True when the spline's ends meet.
bool bs3_curve_closed(bs3_curve cur);
