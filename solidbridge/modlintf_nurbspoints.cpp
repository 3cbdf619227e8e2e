// Surface points of faces with the kernel's logging switched off.
#include <memory>

#include "kernel/api.h"
#include "solidbridge/crvutil.h"
#include "solidbridge/modlnurbspoints.h"

namespace {
// Switches the kernel's logging off and back to what it was.
class LoggingOff {
 public:
  // The old state is read before logging goes off, since the destructor has nothing else to
  // restore from.
  LoggingOff() : was_(application_logging_on()) { api_logging(false); }
  ~LoggingOff() { api_logging(was_ != 0); }
  LoggingOff(const LoggingOff&) = delete;
  LoggingOff& operator=(const LoggingOff&) = delete;

 private:
  int was_;
};
}  // namespace

Vorn::ErrorStatus modelerNURBSSurfaceEvalPoint(FACE* face, double u, double v, OvGePoint3d& point) {
  if (!face) return Vorn::eInvalidInput;
  SURFACE* g = face->geometry();
  if (!g) return Vorn::eInvalidInput;
  const surface& s = g->equation();
  // Declared after the early returns and ahead of the frame, so logging stays off for the whole
  // evaluation and comes back on return.
  LoggingOff guard;
  kernel_frame(bb_none, [&] { point = crvutil::pointOf(s.eval_position(par_pos(u, v))); });
  return Vorn::eOK;
}

Vorn::ErrorStatus modelerGetNURBSKnotPoints(FACE* face, OvArray<OvGePoint3d>& points) {
  if (!face) return Vorn::eInvalidInput;
  LoggingOff guard;
  // The lambda can only leave early, not return a status, so a face without spline data keeps this
  // value.
  Vorn::ErrorStatus result = Vorn::eInvalidInput;
  kernel_frame(bb_none, [&] {
    SURFACE* g = face->geometry();
    if (!g) return;
    const surface& s = g->equation();
    if (s.type() != spline_type) return;
    bs3_surface data = static_cast<const spline&>(s).sur();
    if (!data) return;
    int nu = 0, nv = 0;
    double *ku = nullptr, *kv = nullptr;
    bs3_surface_knots_u(data, nu, ku);
    // The array is taken over at once, so that it is released with delete[] however the lambda
    // ends.
    const std::unique_ptr<double[]> ownU(ku);
    bs3_surface_knots_v(data, nv, kv);
    const std::unique_ptr<double[]> ownV(kv);
    const int du = bs3_surface_degree_u(data), dv = bs3_surface_degree_v(data);
    // Skips the first and last degree knots, which leaves the knots that bound or lie within the
    // surface's parameter range. With degree 3 and 10 knots, i runs from 3 to 6. Points are
    // appended with v running fastest, and a knot that is repeated within this span gives repeated
    // points.
    for (int i = du; i < nu - du; ++i)
      for (int j = dv; j < nv - dv; ++j) points.append(crvutil::pointOf(s.eval_position(par_pos(ku[i], kv[j]))));
    result = Vorn::eOK;
  });
  return result;
}
