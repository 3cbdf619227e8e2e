// The kernel call frame: error trapping, the bulletin board that makes a
// frame one undoable transaction, interrupts and the stack monitor.
#pragma once

#include <cstddef>
#include <new>
#include <type_traits>

#include "kernel/heap.h"
#include "kernel/outcome.h"

class ENTITY;

// --- Bulletin boards and delta states -------------------------------------

enum BULLETIN_TYPE { NO_BULLETIN = 0, CREATE_BULLETIN = 1, CHANGE_BULLETIN = 2, DELETE_BULLETIN = 3 };

class BULLETIN_BOARD;

// One change: the entity before (null for a creation) and after (null for a
// deletion). For a change the old entity is the backup copy of the new one.
class BULLETIN : public ACIS_OBJECT {
 public:
  BULLETIN() = default;
  // Takes the bulletin off its board and frees what it kept for a roll-back,
  // as the end of its delta state would (an entity it lost is deleted).
  ~BULLETIN();
  BULLETIN(const BULLETIN&) = delete;
  BULLETIN& operator=(const BULLETIN&) = delete;
  ENTITY* old_entity_ptr() const { return old_; }
  ENTITY* new_entity_ptr() const { return new_; }
  BULLETIN_TYPE type() const;
  BULLETIN* next() const { return next_; }
  // Forget an entity (the host clears links it has already released).
  void null_old_entity_ptr() { old_ = nullptr; }
  void null_new_entity_ptr() { new_ = nullptr; }

 private:
  friend class bulletin_log;
  ENTITY* old_ = nullptr;
  ENTITY* new_ = nullptr;
  BULLETIN* next_ = nullptr;
  void* data_ = nullptr;  // what a roll-back undoes
  BULLETIN_BOARD* board_ = nullptr;
};

// The bulletins of one frame.
class BULLETIN_BOARD {
 public:
  BULLETIN* start_bulletin() const { return first_; }
  BULLETIN_BOARD* next() const { return next_; }
  int bulletin_count() const;

 private:
  friend class bulletin_log;
  BULLETIN* first_ = nullptr;
  BULLETIN* last_ = nullptr;
  BULLETIN_BOARD* next_ = nullptr;
};

// The committed bulletin boards between two noted states.
class DELTA_STATE {
 public:
  BULLETIN_BOARD* bb() const { return first_; }
  DELTA_STATE* next() const { return next_; }

 private:
  friend class bulletin_log;
  BULLETIN_BOARD* first_ = nullptr;
  BULLETIN_BOARD* last_ = nullptr;
  DELTA_STATE* next_ = nullptr;
  class HISTORY_STREAM* stream_ = nullptr;
};

class HISTORY_STREAM {
 public:
  DELTA_STATE* get_current_ds() const { return current_; }
  // The next stream after this one (streams form a list from the root).
  HISTORY_STREAM* next() const { return next_; }

 private:
  friend class bulletin_log;
  DELTA_STATE* current_ = nullptr;  // open delta state receiving bulletin boards
  DELTA_STATE* first_ = nullptr;    // noted (closed) states, oldest first
  HISTORY_STREAM* next_ = nullptr;
};

HISTORY_STREAM* get_default_stream(bool create = true);
HISTORY_STREAM* get_stream_root();

// Closes the stream's current delta state and returns it (null when it holds
// no change); later frames go into a new one.
outcome api_note_state(DELTA_STATE*& state, HISTORY_STREAM* stream = nullptr, bool delete_if_empty = false);
// Frees a delta state: the entities its frames lost are deleted.
outcome api_delete_ds(DELTA_STATE* state);
// Frees every delta state of the stream; keep_current keeps the open one.
void delete_all_delta_states(HISTORY_STREAM* stream, int keep_current = 0);

// With logging off, committed frames keep no bulletins: lost entities are
// deleted when the frame ends. On by default.
outcome api_logging(bool on);
int application_logging_on();
// The same switch read and set directly (no frame).
bool logging_opt_on();
void set_logging(bool on);

enum bb_type { bb_none = -1, bb_normal = 0, bb_trial = 1 };

// Opens a bulletin board for the frame. A normal board whose frame succeeded
// (update_from_bb) is committed into the enclosing board or the current
// delta state; a failed frame's board, and a trial board, are rolled back.
class api_bb_save {
 public:
  api_bb_save(const outcome& result, bb_type type = bb_normal);
  ~api_bb_save();
  api_bb_save(const api_bb_save&) = delete;
  api_bb_save& operator=(const api_bb_save&) = delete;

 private:
  const outcome& result_;
  bb_type type_;
  void* board_;
};

// Marks the innermost open board as successful.
void update_from_bb();

// Ends the open bulletin board bb and every board opened inside it (null:
// every open board), innermost first, as their frames' ends would: a normal
// board is committed into the enclosing board or the current delta state, a
// trial board is rolled back. The frames that opened them leave them alone.
void release_bb(BULLETIN_BOARD* bb = nullptr);

// Saves the error-trap state of the enclosing frame and restores it at the end.
class exception_save {
 public:
  exception_save();
  ~exception_save();
  exception_save(const exception_save&) = delete;
  exception_save& operator=(const exception_save&) = delete;
  void begin();

 private:
  error_info* saved_info_;
  bool begun_ = false;
};

// Checks at the start of a frame that the stack limit holds.
void ACISExceptionCheck(const char* where);

// --- Interrupts ------------------------------------------------------------

// True while an interrupt is pending (the kernel raises past every frame).
bool acis_interrupted();
using acis_interrupt_checker = void (*)(const char* where);
// Installs what the kernel calls while it works; returns the previous one.
acis_interrupt_checker set_acis_interrupt_checker(acis_interrupt_checker checker);
// Called by long operations: runs the installed checker, which may raise.
void acis_check_interrupt(const char* where);

// --- Stack monitor ---------------------------------------------------------

// Bytes of stack the kernel may use (0: no limit).
void set_stack_limit(size_t bytes);
size_t get_stack_limit();
outcome api_stackmon_limit(size_t bytes);
// Raises code 3 of the run-time checks module when the calling thread's stack
// use passes the limit.
void check_stack_use();

// --- Stop callbacks ---------------------------------------------------------

// A function the kernel calls when it stops (and from call_stop_callbacks).
class stop_callback {
 public:
  explicit stop_callback(void (*fn)());
  ~stop_callback();
  stop_callback(const stop_callback&) = delete;
  stop_callback& operator=(const stop_callback&) = delete;

 private:
  void (*fn_)();
};
void call_stop_callbacks();

// --- The call frame ---------------------------------------------------------

// Runs body as one kernel transaction:
// (1) no global error info, result 0, caught number 0;
// (2) exception_save, a bulletin board of the given type (none for frames
//     that change nothing), begin, ACISExceptionCheck("API");
// (3) the body; a kernel error raised in it becomes the result;
// (4) on success update_from_bb(); the board and the exception_save end
//     (a failed or trial board rolls back);
// (5) when an interrupt is pending, or the caught number is code 33 of the
//     base error module, sys_error raises it again past the frame.
// A body that returns an outcome makes that the result.
template <class F>
outcome kernel_frame(bb_type type, F&& body) {
  set_global_error_info(nullptr);
  outcome result(0);
  err_mess_type caught = 0;
  {
    exception_save trap;
    alignas(api_bb_save) unsigned char bb_place[sizeof(api_bb_save)];
    api_bb_save* bb = type == bb_none ? nullptr : new (bb_place) api_bb_save(result, type);
    trap.begin();
    try {
      ACISExceptionCheck("API");
      if constexpr (std::is_same_v<decltype(body()), outcome>) {
        result = body();
        caught = result.error_number();
      } else {
        body();
      }
    } catch (const acis_exception& e) {
      caught = e.error_number();
      result = outcome(caught, e.get_error_info());
    } catch (const std::bad_alloc&) {
      caught = get_baseutil_mmgr_errmod().message_code(0);
      result = outcome(caught);
    }
    if (result.ok()) update_from_bb();
    if (bb) bb->~api_bb_save();
  }
  if (caught != 0) set_global_error_info(result.get_error_info());
  if (caught != 0 && (acis_interrupted() || caught == get_baseutil_errorbase_errmod().message_code(33)))
    sys_error(caught, result.get_error_info());
  return result;
}
