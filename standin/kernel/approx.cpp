// Approximation for older save versions. The stand-in's records and its
// geometry blocks are the same in every save version it accepts, so there is
// nothing to approximate; what remains is checking the request.
#include "kernel/approx.h"

#include "api_call.h"
#include "kernel/entity.h"
#include "kernel/savestream.h"

outcome QVR_APPROX_BODY::approx() {
  return api_call("QVR_APPROX_BODY::approx", bb_none, [&] {
    if (!entity_) raise_api_error(1);
    if (!is_BODY(entity_)) raise_api_error(3);
    const int own = Yvk::get_major_version() * 100 + Yvk::get_minor_version();
    if (version_ < 105 || version_ > own || version_ % 100 > 9) sys_error(get_kernel_savres_errmod().message_code(6));
  });
}
