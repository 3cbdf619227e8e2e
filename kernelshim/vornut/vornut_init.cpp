// Start and stop of the adapter's utility layer, and the allowed-name list.
#include <cstring>
#include <initializer_list>

#include "kernel/api.h"
#include "kernel/heap.h"
#include "kernel/options.h"
#include "kernel/shim_support.h"
#include "kernelshim/callbacks.h"
#include "kernelshim/savelist.h"
#include "kernelshim/vornut.h"
#include "kernelshim/vornut/vornut_state.h"
#include "win/libloader.h"

namespace {
// The probe may go 256 bytes past the limit (123136 against 122880), so the stack monitor can
// raise its error before the probe's own depth check does.
constexpr size_t kStackLimit = 0x1e000;
constexpr size_t kProbeDepth = 0x1e100;
constexpr int kMaxLevels = 1 << 20;  // never reached: the depth check ends it

int g_first_start = 1;
// Address of a local in api_initialize_vornut, used only to measure distance while that frame is
// live; it is never dereferenced.
char* g_stack_base = nullptr;
callback_list g_allowed;

void stop_allowed_names() { vornut::free_allowed_names(); }

// Declared at load: the two options and the stop callback.
option_header g_option_control("option_control", 0);
option_header g_lock_file_version("lock_file_version", 0);
stop_callback g_stop(stop_allowed_names);

// Each level checks the kernel's stack monitor and its own depth below the
// recorded base; the volatile buffer keeps each level its own frame.
__attribute__((noinline)) void probe_stack(int level) {
  volatile char here[64];
  here[0] = static_cast<char>(level);
  check_stack_use();
  // Relies on a stack that grows downward: the base then lies above this buffer and the difference
  // is positive.
  size_t used = static_cast<size_t>(g_stack_base - const_cast<char*>(&here[0]));
  if (used > kProbeDepth) sys_error(get_baseutil_rtchecks_errmod().message_code(3));
  if (level < kMaxLevels) probe_stack(level + 1);
  // A volatile write after the call keeps the recursion from becoming a tail call, which could
  // reuse one frame and gain no depth.
  here[1] = 0;
}

using kmp_fn = int (*)();

void run_stack_probe() {
  HMODULE ovap = GetModuleHandleW(u"ovap.dll");
  bool restart = false;
  if (ovap) {
    if (auto stop = reinterpret_cast<kmp_fn>(GetProcAddress(ovap, "StopKMP"))) restart = stop() == 0;
  }
  kernel_frame(bb_normal, [] { probe_stack(0); });  // the stack error is expected and dropped
  // Started again only if the stop call returned 0, which also implies that ovap is not null.
  if (restart) {
    if (auto start = reinterpret_cast<kmp_fn>(GetProcAddress(ovap, "StartKMP"))) start();
  }
}
}  // namespace

namespace vornut {

callback_list& allowed_names() { return g_allowed; }

bool is_allowed(const char* upper_name) {
  // The comparison is exact, so a lower-case name does not match; callers convert to upper case
  // first.
  return g_allowed.search(const_cast<char*>(upper_name), [](void* p, void* value) {
    return std::strcmp(static_cast<const char*>(p), static_cast<const char*>(value)) == 0 ? 1 : 0;
  }) != nullptr;
}

void allow(const char* upper_name) {
  // Null is ruled out before is_allowed hands the name to strcmp, and a name already listed gets
  // no second copy.
  if (!upper_name || !*upper_name || is_allowed(upper_name)) return;
  size_t n = std::strlen(upper_name) + 1;
  auto* copy = static_cast<char*>(acis_allocate(n, eDefault, eNewArray));
  std::memcpy(copy, upper_name, n);
  g_allowed.add(copy);
}

void free_allowed_names() {
  // Rewinds the list, frees each copy in the array form that matches its allocation, then clears
  // the list so that no freed pointer remains. A second call finds nothing to free.
  g_allowed.init();
  while (void* name = g_allowed.next()) acis_discard(name, eDeleteArray);
  g_allowed.clear();
}

}  // namespace vornut

outcome api_initialize_vornut() {
  if (!g_first_start) return outcome();
  set_stack_limit(kStackLimit);
  char base = 0;
  g_stack_base = &base;
  run_stack_probe();
  g_first_start = 0;
  // Filled before the option file is read, because the list decides which names that file may set
  // or run.
  for (const char* name : {"MMGRFILL", "MMGRLOG", "SYSERROR_LOG", "DUMPOPTION", "DUMPADDRESS", "STACK_LIMIT"})
    vornut::allow(name);
  read_option_control_file();
  set_acis_interrupt_checker(api_do_progress_polling_callbacks);
  return outcome();
}

outcome api_terminate_vornut() {
  // Detached first, so that the kernel no longer polls through the callbacks cleared below.
  set_acis_interrupt_checker(nullptr);
  vornut::free_allowed_names();
  api_clear_save_callback();
  api_clear_restore_callback();
  api_clear_progress_polling_callbacks();
  return outcome();
}

outcome api_minimize_memory() {
  return kernel_frame(bb_none, [] {
    disable_option_callback();
    call_stop_callbacks();
    enable_option_callback();
    api_clear_annotations();
    HISTORY_STREAM* root = get_stream_root();
    if (!root) return;
    // The walk ends on coming back to the root or on a null link; the root's own states go last,
    // with a different flag.
    for (HISTORY_STREAM* s = root->next(); s && s != root; s = s->next()) delete_all_delta_states(s, 0);
    delete_all_delta_states(root, 1);
  });
}

void dumpACISOptions() {}
