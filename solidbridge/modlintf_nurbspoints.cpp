// Surface points of faces with the kernel's logging switched off.
#include "kernel/api.h"
#include "solidbridge/crvutil.h"
#include "solidbridge/modlnurbspoints.h"

namespace {
// Switches the kernel's logging off and back to what it was.
class LoggingOff {
 public:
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
  LoggingOff guard;
  kernel_frame(bb_none, [&] { point = crvutil::pointOf(s.eval_position(par_pos(u, v))); });
  return Vorn::eOK;
}
