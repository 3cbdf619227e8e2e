// The utility layer's start and stop, and the option file beside the adapter.
#include "kernelshim/vornut.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "kernel/api.h"
#include "kernel/shim_support.h"
#include "kernelshim/callbacks.h"
#include "kernelshim/savelist.h"
#include "win/crtfile.h"
#include "win/libloader.h"

namespace {
// Starts and stops the utility layer and feeds it option files, then checks the stack limit, the
// options and the debug settings. The path built here is the one the reader uses when it falls
// back to the adapter's own folder, so a file written there is the one it finds. The file tests
// start the layer before they read, because a name has an effect only while it is allowed. Stack
// limit, options and interrupt checker are shared by the whole process, so tests put back what
// they change.
std::u16string option_file_path() {
  WCHAR path[1024] = {};
  DWORD n = GetModuleFileNameW(GetModuleHandleW(u"kernelshim.dll"), path, 1023);
  std::u16string name(path, n);
  return name.substr(0, name.find_last_of(u"\\/") + 1) + u"acis.opt";
}

// Options of the tests' own, as the kernel would declare them.
option_header g_tight("tight_sphere_box", 0);
// The default of 1.5 differs from the 2.25 in the option file, so a value that was really set can
// be recognised.
option_header g_real("shim_test_real", 1.5);
option_header g_text("shim_test_text", "none");
option_header g_dump("bool_dump", 0);

class VornutOptionFile : public ::testing::Test {
 protected:
  void TearDown() override {
    // A file left behind would be read by the next test that starts the layer.
    _wremove(option_file_path().c_str());
    set_stack_limit(0);
  }
  static void write(const std::string& text) {
    // Binary mode keeps the line ends as the test spells them, so CRLF cases reach the reader
    // unchanged.
    FILE* f = _wfopen(option_file_path().c_str(), u"wb");
    ASSERT_NE(f, nullptr);
    std::fwrite(text.data(), 1, text.size(), f);
    std::fclose(f);
  }
  static void read(const std::string& text) {
    write(text);
    read_option_control_file();
  }
};

int g_polls = 0;
void count_poll() { ++g_polls; }
int keep_all(ENTITY*) { return 1; }
}  // namespace

TEST(VornutStart, FirstStartSetsTheStackLimitAndLaterStartsDoNothing) {
  _wremove(option_file_path().c_str());
  // The 7 makes the later check meaningful: the 0 can only come from the start, which found no
  // option file.
  find_option("option_control")->set(7);
  EXPECT_TRUE(api_initialize_vornut().ok());
  EXPECT_EQ(get_stack_limit(), 0x1e000u);
  EXPECT_EQ(find_option("option_control")->count(), 0);  // no option file
  // This value survives the second start, which shows that only the first one sets the limit.
  set_stack_limit(12345);
  EXPECT_TRUE(api_initialize_vornut().ok());
  EXPECT_EQ(get_stack_limit(), 12345u);
  api_terminate_vornut();
  set_stack_limit(0);
}

TEST(VornutStart, OptionsDeclaredAtLoad) {
  ASSERT_NE(find_option("option_control"), nullptr);
  ASSERT_NE(find_option("lock_file_version"), nullptr);
  EXPECT_EQ(find_option("lock_file_version")->count(), 0);
}

TEST(VornutStart, TerminationEmptiesTheListsAndARestartDoesNotReinstall) {
  api_initialize_vornut();
  api_register_progress_polling_callback(count_poll);
  api_register_save_callback(keep_all);
  EXPECT_TRUE(api_terminate_vornut().ok());
  // Setting a checker returns the one before it, so null here means that termination had removed
  // the polling hub. The same check after the restart shows that none was installed again.
  EXPECT_EQ(set_acis_interrupt_checker(nullptr), nullptr);
  api_initialize_vornut();
  EXPECT_EQ(set_acis_interrupt_checker(nullptr), nullptr);
  set_stack_limit(0);
  // The hub is installed by hand, so count_poll would run if it were still registered.
  set_acis_interrupt_checker(api_do_progress_polling_callbacks);
  g_polls = 0;
  acis_check_interrupt("test");
  EXPECT_EQ(g_polls, 0);  // the polling list was emptied
  set_acis_interrupt_checker(nullptr);
}

TEST(VornutStart, StopCallbacksEmptyTheAllowedNames) {
  api_initialize_vornut();
  // After this no name is allowed, so the STACK_LIMIT line below is read but has no effect and the
  // limit stays 0.
  call_stop_callbacks();
  FILE* f = _wfopen(option_file_path().c_str(), u"wb");
  ASSERT_NE(f, nullptr);
  std::fputs("STACK_LIMIT 4096\n", f);
  std::fclose(f);
  set_stack_limit(0);
  read_option_control_file();
  EXPECT_EQ(get_stack_limit(), 0u);
  _wremove(option_file_path().c_str());
  api_terminate_vornut();
}

TEST(VornutStart, MinimizeMemorySucceeds) {
  api_initialize_vornut();
  BODY* box = nullptr;
  ASSERT_TRUE(api_make_cuboid(1, 1, 1, box).ok());
  api_del_entity(box);
  EXPECT_TRUE(api_minimize_memory().ok());
  // The call must leave option callbacks switched on when it returns.
  EXPECT_TRUE(option_callbacks_enabled());
  api_terminate_vornut();
}

TEST_F(VornutOptionFile, FileIsReadAtFirstStart) {
  // The file is written before the start, since here the start itself has to read it.
  write("STACK_LIMIT 262144\n");
  api_initialize_vornut();
  EXPECT_EQ(get_stack_limit(), 262144u);
  EXPECT_EQ(find_option("option_control")->count(), 1);
  api_terminate_vornut();
}

TEST_F(VornutOptionFile, LinesAndTheirEffects) {
  api_initialize_vornut();
  struct Case {
    const char* text;
    size_t stack_limit;
  } cases[] = {
      {"STACK_LIMIT 262144\n", 262144},
      {"stack_limit 4096 ; lower case and a comment\n", 4096},
      {"STACK_LIMIT 262144", 262144},  // last line without a line end
      {"STACK_LIMIT\t8192\r\n", 8192},
      {"# STACK_LIMIT 5\n", 0},
      {"\n\n   \n", 0},
      {"STACK_LIMIT abc\n", 0},
      {"STACK_LIMIT ON\n", 1},
      {"UNKNOWN_COMMAND 5\n", 0},
      {"STACK_LIMIT 99 # ignored\nSTACK_LIMIT 100\n", 100},
  };
  for (const Case& c : cases) {
    // The limit goes back to 0 before each case, so an expected 0 means that the line had no
    // effect. ON reads as 1. In the last case the first line sets 99, the second sets 100, and the
    // later one stands.
    set_stack_limit(0);
    read(c.text);
    EXPECT_EQ(get_stack_limit(), c.stack_limit) << c.text;
  }
  api_terminate_vornut();
}

TEST_F(VornutOptionFile, OptionNotOnTheAllowedListIsNotSet) {
  api_initialize_vornut();
  // The option exists but its name is not allowed, so it is not set, and no command has that name
  // either.
  read("tight_sphere_box 1\n");
  EXPECT_EQ(g_tight.count(), 0);
  api_terminate_vornut();
}

TEST_F(VornutOptionFile, ReconfigureAllowsOptionsOfEveryKind) {
  api_initialize_vornut();
  read("RECONFIGURE OFF\ntight_sphere_box 1\n");
  EXPECT_EQ(g_tight.count(), 0);
  // Lines act in file order, so RECONFIGURE has to come before the options it allows.
  read("RECONFIGURE ON\ntight_sphere_box on\nshim_test_real 2.25\nshim_test_text abc\n");
  EXPECT_EQ(g_tight.count(), 1);
  EXPECT_DOUBLE_EQ(g_real.value(), 2.25);
  EXPECT_STREQ(g_text.string(), "ABC");  // the line is read in upper case
  // Neither value can be read for its option's type, so both options keep what the earlier file
  // gave them.
  read("shim_test_real x\ntight_sphere_box maybe\n");
  EXPECT_DOUBLE_EQ(g_real.value(), 2.25);
  EXPECT_EQ(g_tight.count(), 1);
  g_tight.reset();
  g_real.reset();
  g_text.reset();
  api_terminate_vornut();
}

TEST_F(VornutOptionFile, DumpOptionsAreResetAndOptionControlFollowsTheFile) {
  api_initialize_vornut();
  // Dump options are reset on each read, even when the file does not mention them.
  g_dump.set(1);
  read("# nothing\n");
  EXPECT_EQ(g_dump.count(), 0);
  EXPECT_EQ(find_option("option_control")->count(), 1);
  _wremove(option_file_path().c_str());
  read_option_control_file();
  EXPECT_EQ(find_option("option_control")->count(), 0);
  api_terminate_vornut();
}

TEST_F(VornutOptionFile, DebugOutputAndModuleLevels) {
  api_initialize_vornut();
  // Lines are put in upper case, so the module lookup has to accept "KERNEL" for "kernel". The
  // word high gives level 30, 7 is taken as a number, and the unknown module is passed over.
  read("ACISDEBUG FILE STDOUT\nACISDEBUG MODULE kernel high\nACISDEBUG MODULE boolean 7\nACISDEBUG MODULE nomod 3\n");
  EXPECT_EQ(debug_file_ptr, stdout);
  EXPECT_EQ(find_module("kernel")->debug_level(), 30);
  EXPECT_EQ(find_module("boolean")->debug_level(), 7);
  // "low" gives 10, while "bad" is neither a level word nor a number and leaves the 30 in place.
  read("ACISDEBUG MODULE boolean low\nACISDEBUG MODULE kernel bad\n");
  EXPECT_EQ(find_module("boolean")->debug_level(), 10);
  EXPECT_EQ(find_module("kernel")->debug_level(), 30);
  api_terminate_vornut();
}

TEST_F(VornutOptionFile, LongLinesAreReadInPiecesWithoutLosingCharacters) {
  api_initialize_vornut();
  // The comment line has 301 characters. The first piece takes "#" and 253 of the x characters.
  // The other 47 arrive as a line of their own, which matches no option or command, and
  // STACK_LIMIT is then read whole.
  std::string comment(300, 'x');
  read("#" + comment + "\nSTACK_LIMIT 65536\n");
  EXPECT_EQ(get_stack_limit(), 65536u);
  api_terminate_vornut();
}
