// The class API as a host plug-in sees it: linked against bundler.dll only
// (not the core library), every call below goes through the module's exports.
#include <gtest/gtest.h>

#include "bundler/dwgdepends.h"
#include "standin/common/text.h"
#include "standin/win/kernel32/files/filetest_fixture.h"

using namespace OvDwgDepends;

namespace {

// Counts the found notifications and ignores their arguments, which is enough to show that a call
// from inside the module reaches an override defined in the test program.
struct Counting : DwgDependsReactor {
  void dwgFileFound(DwgFile*, DwgDepends*) override { ++calls; }
  int calls = 0;
};

class ModuleExports : public FileTest {};

TEST_F(ModuleExports, TheClassApiIsReachedThroughTheModule) {
  put("a.txt", std::string(10, 'x'));
  Counting reactor;
  // The reactor is registered before the set is built because the constructor itself reports the
  // root drawing. It is removed right afterwards, as the reactor is a local object and the
  // registration is not tied to any one set.
  ASSERT_TRUE(DwgDepends::addReactor(&reactor));
  DwgDepends set(u"T:\\missing.dwg", 0xFFFFFFFFu, u"", u"", true, false);
  ASSERT_TRUE(DwgDepends::removeReactor(&reactor));
  // The root is reported once even though its file does not exist; the missing file shows up
  // separately as the single error.
  EXPECT_EQ(reactor.calls, 1);
  EXPECT_FALSE(set.isOk());
  std::vector<DwgDepends::ErrorInfo> errors;
  ASSERT_TRUE(set.getErrorInfos(errors));
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_EQ(errors[0].second, DwgDepends::kFileNotFound);

  ASSERT_TRUE(set.addFile(u"T:\\a.txt", kFont, nullptr));
  std::vector<File*> all;
  ASSERT_TRUE(set.getDependencies(all, true));
  ASSERT_EQ(all.size(), 2u);
  EXPECT_TRUE(all[0]->isRoot());
  EXPECT_EQ(standin::toUtf8(all[1]->filename()), "T:\\a.txt");
  // The ten characters written at the start of the test give the size of 10.
  EXPECT_EQ(all[1]->fileSize(), 10);
  EXPECT_TRUE(all[1]->fileExists());
  EXPECT_EQ(standin::toUtf8(all[1]->extension()), ".txt");
  DwgDepends copy(set);
  EXPECT_EQ(copy.settings(), 0xFFFFFFFFu);
}

// Stops a repath job at its first notification. The counter starts at -1, so 0 afterwards means
// that beforeRepath was called with an empty list, while -1 would mean it was never called.
struct Cancelling : DwgRepathReactor {
  void beforeRepath(std::vector<DwgRepathFile*>& emr, std::vector<DwgRepathFile*>&, bool& cancel) override {
    emrCount = static_cast<int>(emr.size());
    cancel = true;
  }
  void beginDrawing(DwgRepathFile*, DwgRepathOption, bool&) override { ++drawings; }
  void afterPurge(DwgRepathFile*, DwgRepathOption, bool&) override {}
  void beforeSave(DwgRepathFile*, DwgRepathOption, bool&) override {}
  void afterPageSetups(DwgRepathFile*, DwgRepathOption, bool&) override {}
  int emrCount = -1;
  int drawings = 0;
};

TEST_F(ModuleExports, TheRepathJobIsReachedThroughTheModule) {
  put("a.txt", "x");
  DwgDepends set(u"T:\\missing.dwg", 0xFFFFFFFFu, u"", u"", true, false);
  ASSERT_TRUE(set.addFile(u"T:\\a.txt", kFont, nullptr));
  std::vector<File*> all;
  ASSERT_TRUE(set.getDependencies(all, false));
  ASSERT_EQ(all.size(), 2u);
  std::vector<DwgRepathFile*> none;
  // The files are built from the leaf upwards, because the root takes its list of children in the
  // constructor. The font has no children and gets an empty list.
  DwgRepathFile font(static_cast<DwgFile*>(all[1]), u"T:\\pkg\\a.txt", kFont, none);
  std::vector<DwgRepathFile*> children = {&font};
  DwgRepathFile root(static_cast<DwgFile*>(all[0]), u"T:\\pkg\\missing.dwg", kRootDrawing, children);
  // A copied repath file has to carry the same child pointers; the children themselves are not
  // duplicated, as the comparison of the lists shows.
  DwgRepathFile copy(root);
  std::vector<DwgRepathFile*> dependents;
  ASSERT_TRUE(copy.getDependents(dependents));
  EXPECT_EQ(dependents, children);
  EXPECT_EQ(font.sourceDwgFile(), all[1]);
  EXPECT_FALSE(root.isRoot());

  Cancelling reactor;
  ASSERT_TRUE(DwgRepath::addReactor(&reactor));
  DwgRepath job(&root);
  DwgRepath assigned(nullptr);
  // The job runs through the object it was assigned to, whereas the errors are read from the
  // original, so both assignment and construction are exercised across the module boundary.
  assigned = job;
  assigned.repath(0xFF, 0, kSaveIn31);
  ASSERT_TRUE(DwgRepath::removeReactor(&reactor));
  EXPECT_EQ(reactor.emrCount, 0);
  // Cancelling in beforeRepath must end the job before any drawing is begun.
  EXPECT_EQ(reactor.drawings, 0);
  // The root's new path holds no drawing: its read failed.
  std::vector<DwgDepends::ErrorInfo> errors;
  ASSERT_TRUE(job.getErrorInfos(errors));
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_EQ(standin::toUtf8(errors[0].first), "T:\\pkg\\missing.dwg");
  EXPECT_EQ(errors[0].second, DwgDepends::kFileNotFound);
}

}  // namespace
