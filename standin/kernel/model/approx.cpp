// Approximation for older save versions. The stand-in's records and its
// geometry blocks are the same in every save version it accepts, so there is
// nothing to approximate; what remains is checking the request.
#include "kernel/approx.h"

#include "standin/kernel/model/api_call.h"
#include "kernel/entity.h"
#include "kernel/savestream.h"
#include "standin/kernel/save/save_stream.h"

void convert_to_splines(ENTITY* entity, const QVR_APPROX_BODY::conversions& asked);  // makers.cpp

outcome QVR_APPROX_BODY::approx() {
  if (converting())
    return api_call("QVR_APPROX_BODY::approx", bb_normal, [&] {
      if (!entity_) raise_api_error(1);
      if (version_ && !accepted_save_version(version_)) sys_error(get_kernel_savres_errmod().message_code(6));
      convert_to_splines(entity_, conversions_asked());
    });
  return api_call("QVR_APPROX_BODY::approx", bb_none, [&] {
    if (!entity_) raise_api_error(1);
    if (!is_BODY(entity_)) raise_api_error(3);
    if (!accepted_save_version(version_)) sys_error(get_kernel_savres_errmod().message_code(6));
  });
}
