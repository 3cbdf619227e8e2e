// Entity deletion, the bulletins the kernel's frames leave, and the kernel's
// logging switch.
#include "kernel/api.h"
#include "solidbridge/modldelete.h"
#include "solidbridge/modlintf_session.h"
#include "solidbridge/modlreport.h"

namespace {
int gDeleteBulletins = 1;
}

void ovdbAcisSetDeleteBulletins(int on) { gDeleteBulletins = on; }

int ovdbAcisGetDeleteBulletins() { return gDeleteBulletins; }

void modelerDeleteAllAcisBulletins() {
  if (!QVR_MODELER::is_started()) return;
  if (gDeleteBulletins) {
    DELTA_STATE* state = nullptr;
    outcome noted = api_note_state(state, nullptr, false);
    if (!noted.ok() || !state) return;
    api_delete_ds(state);
  }
  kernel_frame(bb_normal, [] {});
}

void modelerLogging(int on) { api_logging(on != 0); }

bool modelerIsLoggingOn() { return application_logging_on() != 0; }

Vorn::ErrorStatus modelerDeleteEntity(ENTITY* entity) {
  if (!entity) return Vorn::eOK;
  if (const int* skip = modlintf::host().skipDeletion; skip && *skip != 0) return Vorn::eOK;
  outcome result = kernel_frame(bb_normal, [&] { return api_del_entity(entity); });
  return modelerReportOutcome(result, nullptr, true, modlintf::kSourceFile, __LINE__) ? Vorn::eOK
                                                                                      : Vorn::eGeneralModelingFailure;
}
