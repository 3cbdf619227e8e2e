// Recording of changes in the open bulletin board, and the end of entities.
// Internal to the kernel stand-in.
#pragma once

#include "kernel/frame.h"

class ENTITY;
class ATTRIB;
class BODY;

// What a bulletin undoes on roll-back, and frees when its delta state goes.
struct bulletin_change {
  virtual ~bulletin_change() = default;
  virtual void rollback() = 0;
  virtual void release() {}
};

class bulletin_log {
 public:
  static bool open();
  // Adds a bulletin to the innermost open board (takes change; none open:
  // change->release() runs at once and it is freed).
  static void add(ENTITY* old_entity, ENTITY* new_entity, bulletin_change* change);
  // Opens a board; a normal one is committed, not rolled back, when released.
  static BULLETIN_BOARD* open_board(bool normal);
  static bool is_open(const BULLETIN_BOARD* board);
  // Takes a bulletin off its board.
  static void unlink(BULLETIN* b);
  static void close_board(BULLETIN_BOARD* board, bool keep);
  static void rollback(BULLETIN_BOARD* board);
  static void release(BULLETIN_BOARD* board);
  static void release(DELTA_STATE* state);
  // The innermost open board, else the last board committed to the default
  // stream's current delta state (null when there is none).
  static BULLETIN_BOARD* current_board();
  // True the first time an entity is backed up in the innermost open board.
  static bool first_backup(ENTITY* e);
  static outcome note_state(DELTA_STATE*& state, HISTORY_STREAM* stream, bool delete_if_empty);
  static outcome delete_ds(DELTA_STATE* state);
  static void delete_all(HISTORY_STREAM* stream, int keep_current);
  // During a roll-back, an entity replaced by its backup copy is forwarded
  // to the copy, so that earlier changes undo on the copy.
  static void forward(ENTITY* from, ENTITY* to);
  // Stops recording while it lives (backup copies are not creations).
  struct suspend {
    suspend();
    ~suspend();
  };
  template <class T>
  static T* current(T* e) {
    return static_cast<T*>(resolve(e));
  }

 private:
  static ENTITY* resolve(ENTITY* e);
};

// Deletes an entity (an attribute is unhooked first); during a roll-back
// the deletion waits for its end, and happens once.
void destroy_entity(ENTITY* e);
// Records the creation of a top-level entity or attribute.
void note_created(ENTITY* e);
