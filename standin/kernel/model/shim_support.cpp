// The kernel's file opening, option-callback control, annotations and debug
// switches, for the adapter's services.
#include "kernel/shim_support.h"

#include <strings.h>

#include <string>

#include "win/crtfile.h"

namespace {
// Opens and closes files with null checks, switches option callbacks off and on through a nesting
// count, and looks up debug modules and levels by name, ignoring case. Callbacks are enabled only
// while the count is zero, so two disables need two enables.
int g_option_callbacks_disabled = 0;

// Widens byte by byte without decoding. The unsigned cast stops sign extension where char is
// signed: byte 0xE9 becomes 0x00E9, not 0xFFE9.
std::u16string widen(const char* text) {
  std::u16string out;
  for (const char* p = text; *p; ++p) out.push_back(static_cast<unsigned char>(*p));
  return out;
}

// The modules that keep a debug switch.
module_debug g_modules[] = {{"kernel"}, {"baseutil"}, {"boolean"}, {"savres"}, {"faceter"}};
}  // namespace

FILE* yvk_wfopen(const WCHAR* name, const char* mode) {
  if (!name || !mode) return nullptr;
  return _wfopen(name, widen(mode).c_str());
}

FILE* yvk_fopen(const char* name, const char* mode) {
  if (!name || !mode) return nullptr;
  return crt::fopen(name, mode);
}

int yvk_fclose(FILE* file) { return file ? std::fclose(file) : EOF; }

void disable_option_callback() { ++g_option_callbacks_disabled; }
void enable_option_callback() {
  // An unmatched enable is ignored; a negative count would read as disabled.
  if (g_option_callbacks_disabled > 0) --g_option_callbacks_disabled;
}
bool option_callbacks_enabled() { return g_option_callbacks_disabled == 0; }

// The stand-in keeps no annotations: nothing to free.
outcome api_clear_annotations() { return outcome(); }

FILE* debug_file_ptr = stdout;

module_debug::module_debug(const char* name, int level) : name_(name), level_(level) {}

module_debug* find_module(const char* name) {
  if (!name) return nullptr;
  for (module_debug& m : g_modules)
    if (strcasecmp(m.module_name(), name) == 0) return &m;
  return nullptr;
}

// Null and unknown names give -1, which stays distinct from level 0 for "NONE".
int get_debug_level(const char* name) {
  if (!name) return -1;
  static const struct {
    const char* name;
    int level;
  } levels[] = {{"NONE", 0}, {"LOW", 10}, {"HIGH", 30}, {"ALL", 40}};
  for (const auto& l : levels)
    if (strcasecmp(l.name, name) == 0) return l.level;
  return -1;
}
