// The pieces of the call frame: error-trap nesting, interrupts, the stack
// monitor and stop callbacks.
#include <pthread.h>

#include <algorithm>
#include <vector>

#include "standin/kernel/model/api_call.h"
#include "kernel/frame.h"
#include "standin/kernel/model/testing_state.h"

// --- exception_save ------------------------------------------------------------

namespace {
// Number of traps begun and not yet ended; the destructor uses it to tell a nested trap from the
// outermost.
int g_trap_depth = 0;
}

exception_save::exception_save() : saved_info_(get_global_error_info()) {
  if (saved_info_) saved_info_->add();
}

exception_save::~exception_save() {
  if (begun_) --g_trap_depth;
  // The enclosing frame's error information comes back.
  error_info* current = get_global_error_info();
  // The depth no longer counts this trap, so the old information returns only inside another one.
  // After the outermost trap the new error information stays for the caller to read.
  if (current != saved_info_ && g_trap_depth > 0) set_global_error_info(saved_info_);
  if (saved_info_) saved_info_->remove();
}

void exception_save::begin() {
  // A second begin() on the same object must not count again, because the destructor subtracts one
  // at most.
  if (!begun_) ++g_trap_depth;
  begun_ = true;
}

void ACISExceptionCheck(const char*) { check_stack_use(); }

// --- interrupts ----------------------------------------------------------------

namespace {
acis_interrupt_checker g_checker = nullptr;
}

bool acis_interrupted() { return standin_kernel_state().interrupted; }

// Returns the previous checker so that a caller can put it back; null switches checking off.
acis_interrupt_checker set_acis_interrupt_checker(acis_interrupt_checker checker) {
  note_call("set_acis_interrupt_checker");
  acis_interrupt_checker previous = g_checker;
  g_checker = checker;
  return previous;
}

void acis_check_interrupt(const char* where) {
  if (g_checker) g_checker(where);
}

// --- stack monitor ---------------------------------------------------------------

namespace {
size_t g_stack_limit = 0;

// The highest address of the calling thread's stack.
char* stack_top() {
  // Looked up once per thread. pthread_attr_getstack gives the lowest address, so base plus size
  // is the upper end. On failure top stays null, and check_stack_use then skips its test.
  static thread_local char* top = [] {
    pthread_attr_t attr;
    char* t = nullptr;
    if (pthread_getattr_np(pthread_self(), &attr) == 0) {
      void* base = nullptr;
      size_t size = 0;
      if (pthread_attr_getstack(&attr, &base, &size) == 0) t = static_cast<char*>(base) + size;
      pthread_attr_destroy(&attr);
    }
    return t;
  }();
  return top;
}
}  // namespace

void set_stack_limit(size_t bytes) { g_stack_limit = bytes; }
size_t get_stack_limit() { return g_stack_limit; }

// Outside the call frame: the frame's own stack check must not stop a change
// of the limit it checks against.
outcome api_stackmon_limit(size_t bytes) {
  // Without the frame, an error raised by api_entry has to be turned into an outcome here; the
  // limit then stays as it was.
  try {
    api_entry("api_stackmon_limit");
  } catch (const acis_exception& e) {
    return outcome(e.error_number(), e.get_error_info());
  }
  set_stack_limit(bytes);
  return outcome();
}

void check_stack_use() {
  if (g_stack_limit == 0) return;
  char here;
  char* top = stack_top();
  // The stack grows downwards, so the distance from its top to a local variable is the amount in
  // use. With a limit of 65536, a local 70000 bytes below the top raises the error.
  if (top && static_cast<size_t>(top - &here) > g_stack_limit)
    sys_error(get_baseutil_rtchecks_errmod().message_code(3));
}

// --- stop callbacks ------------------------------------------------------------

namespace {
// A local static is built on first use, so callbacks may register during static initialization of
// other files.
std::vector<void (*)()>& stop_list() {
  static std::vector<void (*)()> list;
  return list;
}
}  // namespace

stop_callback::stop_callback(void (*fn)()) : fn_(fn) {
  if (fn_) stop_list().push_back(fn_);
}

stop_callback::~stop_callback() {
  auto& list = stop_list();
  // Removes one entry, so a function registered by two objects stays listed until both are gone.
  auto it = std::find(list.begin(), list.end(), fn_);
  if (it != list.end()) list.erase(it);
}

void call_stop_callbacks() {
  // Works on a copy, since a callback may add or remove entries and invalidate the iterators of
  // the list.
  std::vector<void (*)()> copy = stop_list();
  for (auto fn : copy) fn();
}
