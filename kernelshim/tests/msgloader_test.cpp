// The kernel message loader over the message libraries the build makes.
#include "kernelshim/msgloader.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "kernel/api.h"
#include "standin/win/kernel32/modules/testing_modules.h"
#include "standin/win/testing_system.h"
#include "win/libloader.h"
#include "win/userui.h"

namespace test = standin::win::test;

namespace {
// Drives orvane_production_loader through lookups, loads, copies and failures, and checks the
// texts, counters and message boxes that result. The fixture clears the recorded message boxes and
// module loads around each test, so a count such as one box or two loads belongs to that test
// alone. The load helper pairs a load with its unload and so leaves the outstanding count as it
// found it. Tests that call load on the loader directly look at the pointer or the counter
// themselves.
class MsgLoader : public ::testing::Test {
 protected:
  void SetUp() override {
    test::resetUserInterface();
    test::resetModules();
  }
  void TearDown() override {
    test::resetUserInterface();
    test::resetModules();
  }
  // Copies the text into a string before unload, because unload sets the pointer to null. A null
  // text comes back as "<null>", so a failed load shows up as a plain mismatch in the caller.
  static std::string load(orvane_production_loader& loader, const char* module, int id) {
    char* text = nullptr;
    loader.load(module, id, &text);
    std::string s = text ? text : "<null>";
    loader.unload(module, id, &text);
    EXPECT_EQ(text, nullptr);
    return s;
  }
};
}  // namespace

TEST_F(MsgLoader, KnownModuleAndIdGiveTheLibrarysText) {
  orvane_production_loader loader(nullptr);
  EXPECT_EQ(loader.mapIdToDllIndex("kernel/kernapi/api", 5), 1515);
  EXPECT_EQ(load(loader, "kernel/kernapi/api", 5), "The operation is not supported.");
  EXPECT_EQ(load(loader, "baseutil/rtchecks", 3), "The stack limit was passed.");
  // Two loads were each matched by an unload inside the helper, so the count is back at zero.
  EXPECT_EQ(loader.messageCount(), 0);
  loader.load_completed("kernel/kernapi/api");
  EXPECT_TRUE(test::messageBoxes().empty());
}

TEST_F(MsgLoader, RelativeLibraryNameIsFoundInTheAdaptersFolderAsData) {
  orvane_production_loader loader(u".\\shimres\\yvkm219res.dll");
  EXPECT_EQ(load(loader, "kernel/kernapi/api", 5), "Resource folder: operation not supported.");
  loader.load_completed("kernel/kernapi/api");
  auto loads = test::moduleLoads();
  // One load means that the named library was found and the default was not needed.
  ASSERT_EQ(loads.size(), 1u);
  // The data file flag maps the library for its resources without running its code.
  EXPECT_NE(loads[0].flags & LOAD_LIBRARY_AS_DATAFILE, 0u);
  EXPECT_NE(loads[0].path.find(u"shimres"), std::u16string::npos);
}

TEST_F(MsgLoader, MissingLibraryFallsBackToTheDefault) {
  orvane_production_loader loader(u"nosuchmessages.dll");
  EXPECT_EQ(load(loader, "kernel/kernapi/api", 0), "The file cannot be opened, or it holds no more data.");
  loader.load_completed(nullptr);
  // The missing library and the default that takes its place make up the two recorded loads.
  EXPECT_EQ(test::moduleLoads().size(), 2u);
}

TEST_F(MsgLoader, TextsLeftOutstandingAreCountedAndUnloadOfNullStillCounts) {
  orvane_production_loader loader;
  char* text = nullptr;
  loader.load("baseutil/mmgr", 0, &text);
  ASSERT_NE(text, nullptr);
  EXPECT_STREQ(text, "Out of memory.");
  EXPECT_EQ(loader.messageCount(), 1);
  loader.unload("baseutil/mmgr", 0, &text);
  // The count is not held at zero: it is 1 after the load, 0 after the unload, and -1 after this
  // unload of a null text.
  char* none = nullptr;
  loader.unload("baseutil/mmgr", 0, &none);
  EXPECT_EQ(loader.messageCount(), -1);
  EXPECT_EQ(loader.messageErrorCount(), 0);
}

TEST_F(MsgLoader, UnknownModuleIsReportedOnceWhileItsBaseIsCached) {
  orvane_production_loader loader;
  // An unknown module has no base to add, so the id comes back unchanged: 7 gives 7 and 8 gives 8.
  // The second lookup names the same module and adds no further box.
  EXPECT_EQ(loader.mapIdToDllIndex("no/such/module", 7), 7);
  EXPECT_EQ(loader.mapIdToDllIndex("no/such/module", 8), 8);
  auto boxes = test::messageBoxes();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].caption, u"YVK Message Initialization Failure");
  EXPECT_EQ(boxes[0].type, static_cast<UINT>(MB_TOPMOST));
  EXPECT_EQ(boxes[0].owner, nullptr);
  EXPECT_EQ(boxes[0].text, u"Unable to load messages from yvkm219enures.dll file (module no/such/module).");
  // Looking up another module replaces the cached one, so the next lookup of the unknown module
  // misses again and adds the second box.
  EXPECT_EQ(loader.mapIdToDllIndex("baseutil/mmgr", 0), 1741);
  EXPECT_EQ(loader.mapIdToDllIndex("no/such/module", 8), 8);
  EXPECT_EQ(test::messageBoxes().size(), 2u);
}

TEST_F(MsgLoader, MissingStringGivesNullAndAMessage) {
  orvane_production_loader loader;
  // The pointer starts as a non-null value, so the null seen afterwards must have been written by
  // load.
  char* text = reinterpret_cast<char*>(&loader);
  loader.load("scheme", 0, &text);
  EXPECT_EQ(text, nullptr);
  ASSERT_EQ(test::messageBoxes().size(), 1u);
  EXPECT_EQ(test::messageBoxes()[0].text,
            u"Unable to load messages from yvkm219enures.dll file (LoadString() failed to retrieve a string).");
  loader.load_completed("scheme");
}

TEST_F(MsgLoader, MessagesAreCutToTheirBuffer) {
  orvane_production_loader loader(u"a-very-long-library-name-that-does-not-fit-in-the-message-buffer-at-all.dll");
  loader.loadError(2, u"and a long reason on top of it");
  ASSERT_EQ(test::messageBoxes().size(), 1u);
  // The name and the reason together are longer than the buffer, so the text ends at 99
  // characters.
  EXPECT_EQ(test::messageBoxes()[0].text.size(), 99u);
  loader.loadError(9, nullptr);
  EXPECT_EQ(test::messageBoxes()[1].text, u"Unknown error.");
}

TEST_F(MsgLoader, CopiesOwnTheirName) {
  orvane_production_loader first(u"nosuchmessages.dll");
  orvane_production_loader copy(first);
  orvane_production_loader assigned;
  assigned = first;
  // Message 3 contains the library name, which shows the name each copy holds. The assigned loader
  // was built with the default and must have taken over the name of the first.
  copy.loadError(3, nullptr);
  assigned.loadError(3, nullptr);
  auto boxes = test::messageBoxes();
  ASSERT_EQ(boxes.size(), 2u);
  EXPECT_EQ(boxes[0].text, u"Unable to free the nosuchmessages.dll resource file.");
  EXPECT_EQ(boxes[1].text, boxes[0].text);
}

TEST_F(MsgLoader, KernelErrorTextsComeFromTheInstalledLoader) {
  orvane_production_loader loader;
  EXPECT_STREQ(find_err_mess(get_baseutil_mmgr_errmod().message_code(0)), "Out of memory.");
}

TEST_F(MsgLoader, NoLibraryAtAllEndsTheProcessWithAFailureCode) {
  // The block runs in a child process, so its two load faults and its exit do not touch the other
  // tests. The named library and the default both fail, and load ends the process instead of
  // giving a null text.
  EXPECT_EXIT(
      {
        test::failNextLoad(u"nosuchmessages.dll");
        test::failNextLoad(u"yvkm219enures.dll");
        orvane_production_loader loader(u"nosuchmessages.dll");
        char* text = nullptr;
        loader.load("scheme", 1, &text);
      },
      ::testing::ExitedWithCode(EXIT_FAILURE), "");
}
