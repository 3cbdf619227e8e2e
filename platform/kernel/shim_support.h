// Kernel services the adapter calls that the rest of the kernel interface
// does not declare: the kernel's own file opening, option-callback control,
// annotations and the debug output.
#pragma once

#include <cstdio>

#include "kernel/outcome.h"
#include "win/types.h"

// Opens a file the kernel then reads or writes (mode as fopen's); the name is
// a Windows path. Null when it cannot be opened (errno says why).
FILE* yvk_wfopen(const WCHAR* name, const char* mode);
FILE* yvk_fopen(const char* name, const char* mode);
// Closes a file opened by yvk_wfopen or yvk_fopen; 0 on success, EOF else.
int yvk_fclose(FILE* file);

// While disabled, option changes call no option callbacks (nested: each
// disable needs an enable).
void disable_option_callback();
void enable_option_callback();
bool option_callbacks_enabled();

// Frees the annotations the last operations left.
outcome api_clear_annotations();

// The kernel's debug output: the standard output unless a file was chosen.
extern FILE* debug_file_ptr;

// A kernel module's debug switch, found by module name.
class module_debug {
 public:
  module_debug(const char* name, int level = 0);
  const char* module_name() const { return name_; }
  int debug_level() const { return level_; }
  void set_debug_level(int level) { level_ = level; }

 private:
  const char* name_;
  int level_;
};
// The module of that name (compared without case), or null.
module_debug* find_module(const char* name);
// The level a name stands for ("NONE" 0, "LOW" 10, "HIGH" 30, "ALL" 40,
// without case), -1 for another name.
int get_debug_level(const char* name);
