// Release of the default history stream's current delta state.
#include "kernelshim/deltastate.h"

#include "kernel/frame.h"

namespace {
DELTA_STATE* current_ds() {
  HISTORY_STREAM* stream = get_default_stream(true);
  return stream ? stream->get_current_ds() : nullptr;
}
}  // namespace

void VoRn_null_current_ds() {
  // Deleting the state takes it off the stream, which is left without one.
  if (DELTA_STATE* ds = current_ds()) api_delete_ds(ds);
}

void VoRn_clear_current_ds() {
  if (!current_ds()) return;
  // Open boards end first, so that what they hold goes with the state.
  release_bb(nullptr);
  DELTA_STATE* ds = current_ds();
  if (!ds) return;
  for (BULLETIN_BOARD* bb = ds->bb(); bb; bb = bb->next())
    for (BULLETIN* b = bb->start_bulletin(); b; b = b->next()) {
      b->null_old_entity_ptr();
      b->null_new_entity_ptr();
    }
  api_delete_ds(ds);
}
