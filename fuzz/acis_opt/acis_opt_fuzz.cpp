// The kernel option file "acis.opt" over any bytes. The file is read from
// beside a module named "qepacis.dll" that the target loads from its scratch
// folder, and drive C: is that folder: the debug file the option file may
// name, and "addr.txt", are written inside it and nowhere else.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "fuzz/fuzz_support.h"
#include "kernel/frame.h"
#include "kernel/options.h"
#include "kernel/shim_support.h"
#include "kernelshim/vornut.h"
#include "kernelshim/vornut/vornut_state.h"
#include "standin/win/testing.h"
#include "win/fileapi.h"
#include "win/libloader.h"

namespace {
std::string g_optionFile;

// The names the adapter's start allows.
void allowStartNames() {
  vornut::free_allowed_names();
  for (const char* name : {"MMGRFILL", "MMGRLOG", "SYSERROR_LOG", "DUMPOPTION", "DUMPADDRESS", "STACK_LIMIT"})
    vornut::allow(name);
}

// What one option file changed goes back to the start state.
void undoOptionFile() {
  for (option_header* o = get_option_list(); o; o = o->next()) o->reset();
  if (debug_file_ptr && debug_file_ptr != stdout) std::fclose(debug_file_ptr);
  debug_file_ptr = stdout;
  set_stack_limit(0);
}
}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  namespace fs = std::filesystem;
  fs::path drive = fs::path(fuzz::scratchFolder()) / "c";
  fs::create_directories(drive / "opt");
  // Any small module serves: only its name and folder matter.
  fs::path program = fs::read_symlink("/proc/self/exe");
  fs::copy_file(program.parent_path() / "yvkm219enures.dll", drive / "opt" / "qepacis.dll");
  standin::win::test::mapDrive(u'C', drive.string());
  if (!SetCurrentDirectoryW(u"C:\\")) std::abort();
  if (LoadLibraryW(u"C:\\opt\\qepacis.dll") == nullptr) std::abort();
  g_optionFile = "c/opt/acis.opt";
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::writeScratch(g_optionFile, data, size);
  allowStartNames();
  read_option_control_file();
  undoOptionFile();
  return 0;
}
