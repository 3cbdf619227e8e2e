// Dropping the current delta state of the kernel's default history stream.
#pragma once

// Both do nothing when the default stream has no current delta state.
// Deletes the current delta state; the stream then has none.
void VoRn_null_current_ds();
// Ends the open bulletin boards (release_bb), forgets the entities of every
// bulletin of the current delta state, then deletes it; the stream then has
// none.
void VoRn_clear_current_ds();
