// The dependency class API over sets whose records come from addFile and
// from add-file handlers: order, distinct view, reactors, handler files,
// error infos, copies, and the time and size of files.
#include "bundler/dwgdepends.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "bundler/depends/discovery_fixture.h"
#include "bundler/depends/fileimp.h"
#include "bundler/operation/testing_operation.h"
#include "com/comerror.h"

using namespace OvDwgDepends;
using discovery_test::fileNames;

namespace {

// Notes each call in order; seen and owners grow together, so equal indexes belong to the same
// call.
struct RecordingReactor : DwgDependsReactor {
  void dwgFileFound(DwgFile* file, DwgDepends* depends) override {
    seen.push_back(standin::toUtf8(file->filename()));
    owners.push_back(depends);
  }
  std::vector<std::string> seen;
  std::vector<DwgDepends*> owners;
};

class DependencySet : public BundlerTest {
 protected:
  // A set over a root that is no drawing: nothing is read or walked.
  static DwgDepends plainSet(bool walkNested, const WCHAR* root = u"T:\\root.txt") {
    // Returned as a temporary, so the caller's variable is the very object that was constructed.
    // The reactor test relies on this when it compares the owner with the address of its set.
    return DwgDepends(root, 0u, u"", u"", walkNested, false);
  }
  // Looks through the full view with an exact, case-sensitive comparison. In a set that does not
  // walk nested files, only the root and its direct dependents can be found.
  static DwgFile* recordNamed(const DwgDepends& set, const std::u16string& name) {
    std::vector<File*> all;
    set.getDependencies(all, false);
    for (File* file : all) {
      if (name == file->filename()) return dynamic_cast<DwgFile*>(file);
    }
    return nullptr;
  }
};

TEST_F(DependencySet, OrderFollowsTheWalkNestedFlag) {
  for (bool nested : {false, true}) {
    SCOPED_TRACE(nested);
    DwgDepends set = plainSet(nested);
    ASSERT_TRUE(set.addFile(u"T:\\a.txt", kFont, nullptr));
    // The parent is a direct dependent of the root, so the lookup finds it with either value of
    // the flag.
    ASSERT_TRUE(set.addFile(u"T:\\a1.txt", kFont, recordNamed(set, u"T:\\a.txt")));
    ASSERT_TRUE(set.addFile(u"T:\\b.txt", kFont, nullptr));
    std::vector<File*> all;
    ASSERT_TRUE(set.getDependencies(all, false));
    if (nested) {
      EXPECT_EQ(fileNames(all), (std::vector<std::string>{"T:\\root.txt", "T:\\a.txt", "T:\\a1.txt", "T:\\b.txt"}));
    } else {
      EXPECT_EQ(fileNames(all), (std::vector<std::string>{"T:\\root.txt", "T:\\a.txt", "T:\\b.txt"}));
    }
    EXPECT_TRUE(all.front()->isRoot());
    EXPECT_EQ(all.front()->fileType(), kRootDrawing);
    // The vector is appended to: a second call puts the root in again.
    set.getDependencies(all, false);
    // After two calls the vector holds 8 or 6 entries, so index 4 or 3 is where the second listing
    // starts.
    EXPECT_EQ(all[all.size() - (nested ? 4 : 3)], all.front());

    // getDependents() follows its own recursive argument, so a1 is found even when the set itself
    // does not walk nested files.
    std::vector<File*> below;
    ASSERT_TRUE(recordNamed(set, u"T:\\a.txt")->getDependents(below, true));
    EXPECT_EQ(fileNames(below), std::vector<std::string>{"T:\\a1.txt"});
  }
}

TEST_F(DependencySet, DistinctViewIsTheRootThenSortedLowerCasePathsEachOnce) {
  DwgDepends set = plainSet(true);
  // B.txt and b.TXT differ only in case and share one key in the distinct view; their file types
  // differ, so the test can tell which one was kept.
  set.addFile(u"T:\\B.txt", kFont, nullptr);
  set.addFile(u"T:\\a.txt", kFont, nullptr);
  set.addFile(u"T:\\b.TXT", kRasterImage, nullptr);
  set.addFile(u"T:\\a.txt2", kFont, recordNamed(set, u"T:\\B.txt"));
  // Below a repeated path nothing is descended.
  set.addFile(u"T:\\c.txt", kFont, recordNamed(set, u"T:\\b.TXT"));
  std::vector<File*> distinct;
  ASSERT_TRUE(set.getDependencies(distinct, true));
  // The order is that of the lower-case keys, while the names keep their own case: a.txt sorts
  // before a.txt2, of which it is the beginning, and B.txt comes last.
  EXPECT_EQ(fileNames(distinct), (std::vector<std::string>{"T:\\root.txt", "T:\\a.txt", "T:\\a.txt2", "T:\\B.txt"}));
  // The first record met for a path stays.
  EXPECT_EQ(distinct[3]->fileType(), kFont);
}

TEST_F(DependencySet, AddedFilesAreNamedAsPassedAndHashed) {
  DwgDepends set = plainSet(false);
  ASSERT_TRUE(set.addFile(u"missing\\Name.png", kRasterImage, nullptr));
  // An empty name still makes a record; only a null name is refused.
  ASSERT_TRUE(set.addFile(u"", kFont, nullptr));
  EXPECT_FALSE(set.addFile(nullptr, kFont, nullptr));
  DwgFile* added = recordNamed(set, u"missing\\Name.png");
  ASSERT_NE(added, nullptr);
  EXPECT_EQ(added->xrefId(), fileNameHash(u"missing\\Name.png"));
  // The record exists although the file does not, as addFile() makes no check of the disk.
  EXPECT_FALSE(added->fileExists());
  EXPECT_EQ(recordNamed(set, u"")->xrefId(), 0u);
  // Nothing resolved, nothing reported.
  EXPECT_TRUE(set.isOk());
}

TEST_F(DependencySet, AReactorRegisteredTwiceIsCalledTwicePerRecord) {
  RecordingReactor reactor;
  ASSERT_TRUE(DwgDepends::addReactor(&reactor));
  ASSERT_TRUE(DwgDepends::addReactor(&reactor));
  EXPECT_FALSE(DwgDepends::addReactor(nullptr));
  {
    // The root is the only record here, so two registrations give exactly two calls.
    DwgDepends set = plainSet(false);
    EXPECT_EQ(reactor.seen, (std::vector<std::string>{"T:\\root.txt", "T:\\root.txt"}));
    EXPECT_EQ(reactor.owners.front(), &set);
    // Files added after construction reach no reactor.
    set.addFile(u"T:\\late.txt", kFont, nullptr);
    EXPECT_EQ(reactor.seen.size(), 2u);
  }
  // Takes away one of the two registrations; the next set therefore reports its root once.
  EXPECT_TRUE(DwgDepends::removeReactor(&reactor));
  reactor.seen.clear();
  { DwgDepends set = plainSet(false); }
  EXPECT_EQ(reactor.seen.size(), 1u);
  // The reactor is a local object in a list shared by the whole process, so its last registration
  // must go before the test ends.
  EXPECT_TRUE(DwgDepends::removeReactor(&reactor));
  EXPECT_FALSE(DwgDepends::removeReactor(&reactor));
  EXPECT_FALSE(DwgDepends::removeReactor(nullptr));
}

TEST_F(DependencySet, HandlerFilesBecomeRecordsUntilNoneIsAdded) {
  // Has to be in place before the set is constructed, because the handlers are asked during
  // construction.
  bundler::testing::ScriptedOperationScope operation;
  // Keyed by the file presented; each entry is a file the handler adds, with its kind number.
  operation.state().script[u"T:\\root.txt"] = {{u"T:\\extra.txt", 14}, {u"T:\\more.dwg", 0}};
  operation.state().script[u"T:\\extra.txt"] = {{u"T:\\third.txt", 14}, {u"T:\\odd.txt", 99}};
  RecordingReactor reactor;
  DwgDepends::addReactor(&reactor);
  DwgDepends set = plainSet(true);
  // Announcing ended with the constructor, so the reactor can go before the results are checked.
  DwgDepends::removeReactor(&reactor);

  // Five files are presented, yet the set creates its operation once and reuses it.
  EXPECT_EQ(operation.created(), 1);
  std::vector<std::string> presented;
  for (const auto& file : operation.state().presented) presented.push_back(standin::toUtf8(file.name));
  // The order shows the rounds: the root, then the two files added for it, then the two added for
  // extra.txt.
  EXPECT_EQ(presented, (std::vector<std::string>{"T:\\root.txt", "T:\\extra.txt", "T:\\more.dwg", "T:\\third.txt",
                                                 "T:\\odd.txt"}));
  // Each record reaches the reactor and then the handler, so both see the same sequence.
  EXPECT_EQ(reactor.seen, presented);
  EXPECT_EQ(operation.state().presented[0].kind, 0);
  EXPECT_EQ(operation.state().presented[1].kind, 24);  // FileType 14 as a data-link file of the graph
  for (const char16_t* name : {u"T:\\extra.txt", u"T:\\more.dwg", u"T:\\odd.txt"}) {
    ASSERT_NE(recordNamed(set, name), nullptr) << standin::toUtf8(name);
  }
  // Kind 14 becomes a data-link file and 0 a root drawing; 99, which has no file type, comes out
  // as -1.
  EXPECT_EQ(recordNamed(set, u"T:\\extra.txt")->fileType(), kDataLinkFile);
  EXPECT_EQ(recordNamed(set, u"T:\\more.dwg")->fileType(), kRootDrawing);
  EXPECT_EQ(static_cast<int>(recordNamed(set, u"T:\\odd.txt")->fileType()), -1);
  // Not resolved: the missing drawing is read and reported, nothing else.
  std::vector<DwgDepends::ErrorInfo> errors;
  set.getErrorInfos(errors);
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_EQ(standin::toUtf8(errors[0].first), "T:\\more.dwg");
  EXPECT_EQ(errors[0].second, DwgDepends::kFileNotFound);
}

TEST_F(DependencySet, ErrorInfosGoBeforeWhatTheVectorHolds) {
  DwgDepends set(u"T:\\gone.dwg", 0u, u"", u"", false, false);
  EXPECT_FALSE(set.isOk());
  // The earlier entry has another error code, so the checks below can tell its place from the new
  // one's.
  std::vector<DwgDepends::ErrorInfo> errors{{u"earlier", DwgDepends::kCopyFailed}};
  ASSERT_TRUE(set.getErrorInfos(errors));
  ASSERT_EQ(errors.size(), 2u);
  EXPECT_EQ(errors[0], DwgDepends::ErrorInfo(u"T:\\gone.dwg", DwgDepends::kFileNotFound));
  EXPECT_EQ(errors[1].second, DwgDepends::kCopyFailed);
}

TEST_F(DependencySet, CopiesShareOneSetAndAKeptRootOutlivesIt) {
  DwgFile* root = nullptr;
  {
    DwgDepends first = plainSet(true);
    first.addFile(u"T:\\a.txt", kFont, nullptr);
    DwgDepends copy(first);
    EXPECT_EQ(copy.imp(), first.imp());
    DwgDepends assigned = plainSet(false);
    // Assignment lets go of the set that assigned had built, whose root is deleted with it.
    assigned = first;
    EXPECT_EQ(assigned.imp(), first.imp());
    // Set through the copy but effective for first as well, since the flag lives in the shared
    // implementation.
    copy.setDeleteRoot(false);
    std::vector<File*> all;
    first.getDependencies(all, false);
    // Fetched while the set still lives; the pointer stays valid after the scope because the flag
    // now leaves the root undeleted.
    root = dynamic_cast<DwgFile*>(all.front());
  }
  // The caller owns the root now, and the records below it live with it.
  ASSERT_NE(root, nullptr);
  std::vector<File*> below;
  ASSERT_TRUE(root->getDependents(below, true));
  ASSERT_EQ(below.size(), 1u);
  EXPECT_EQ(standin::toUtf8(below[0]->filename()), "T:\\a.txt");
  // Also drops the root's hold on the context, which has kept the record below it alive.
  delete root;
}

TEST_F(DependencySet, TimeAndSizeOfEmptyFullAndMissingFiles) {
  put("empty.txt", "");
  put("full.txt", std::string(1024, 'x'));
  DwgDepends set = plainSet(false);
  set.addFile(u"T:\\empty.txt", kFont, nullptr);
  set.addFile(u"T:\\full.txt", kFont, nullptr);
  set.addFile(u"T:\\missing.txt", kFont, nullptr);
  set.addFile(u"", kFont, nullptr);
  struct stat info;
  // The host's own view of the file gives the time to compare with.
  ASSERT_EQ(stat(host("full.txt").c_str(), &info), 0);

  // A value no file here has, so an untouched result can be recognised.
  int64_t time = -5;
  EXPECT_EQ(recordNamed(set, u"T:\\empty.txt")->fileSize(), 0);
  // Size 0 is also the answer for a missing file; only the success of the time query tells an
  // empty file from it.
  EXPECT_TRUE(recordNamed(set, u"T:\\empty.txt")->lastModifiedTime(time));
  EXPECT_EQ(recordNamed(set, u"T:\\full.txt")->fileSize(), 1024);
  EXPECT_TRUE(recordNamed(set, u"T:\\full.txt")->lastModifiedTime(time));
  // The time goes through local calendar fields and back, so equality shows that the two
  // conversions cancel out.
  EXPECT_EQ(time, static_cast<int64_t>(info.st_mtime));
  EXPECT_TRUE(recordNamed(set, u"T:\\full.txt")->fileExists());
  time = -5;
  EXPECT_EQ(recordNamed(set, u"T:\\missing.txt")->fileSize(), 0);
  EXPECT_FALSE(recordNamed(set, u"T:\\missing.txt")->lastModifiedTime(time));
  // A failed query leaves the caller's value alone.
  EXPECT_EQ(time, -5);
  EXPECT_EQ(recordNamed(set, u"")->fileSize(), 0);
  EXPECT_FALSE(recordNamed(set, u"")->lastModifiedTime(time));
}

TEST_F(DependencySet, TimesBefore1900GiveZeroAndAFailingConversionThrows) {
  // A file system that keeps times before 1901 (tmpfs), as drive M:.
  char folder[] = "/dev/shm/hf_times_XXXXXX";
  if (mkdtemp(folder) == nullptr) GTEST_SKIP() << "no tmpfs";
  const std::string shm = folder;
  standin::win::test::mapDrive(u'M', shm);
  const auto stamp = [&](const char* name, time_t seconds) {
    std::ofstream(shm + "/" + name) << "x";
    const timespec times[2] = {{seconds, 0}, {seconds, 0}};
    // The assertion leaves only the lambda, not the test, and needs the lambda to return nothing.
    ASSERT_EQ(utimensat(AT_FDCWD, (shm + "/" + name).c_str(), times, 0), 0);
  };
  stamp("old.txt", -5364662400);     // 1800-01-01: before 1900
  stamp("older.txt", -14000000000);  // 1526: before 1601, the file time's start
  DwgDepends set = plainSet(false);
  set.addFile(u"M:\\old.txt", kFont, nullptr);
  set.addFile(u"M:\\older.txt", kFont, nullptr);
  // Preset to something other than 0, so the check below proves that the zero was written.
  int64_t time = -5;
  EXPECT_TRUE(recordNamed(set, u"M:\\old.txt")->lastModifiedTime(time));
  EXPECT_EQ(time, 0);
  // West of universal time the earliest file time has no local time.
  standin::win::test::setLocalTimeOffset(-60);
  // The conversion to local time would fall before the first file time and fails, which is
  // reported as an exception instead of a false result.
  try {
    recordNamed(set, u"M:\\older.txt")->lastModifiedTime(time);
    ADD_FAILURE() << "no COM error";
  } catch (const _com_error& error) {
    EXPECT_EQ(error.Error(), E_INVALIDARG);
  }
  // The offset is global to the process, so it is put back for the tests that follow.
  standin::win::test::setLocalTimeOffset(0);
  std::error_code ignored;
  // The overload with an error code does not throw, so a failed clean-up cannot fail the test.
  std::filesystem::remove_all(shm, ignored);
}

TEST_F(DependencySet, SizesOfTwoGibibytesAndMoreGiveTheLargestSignedValue) {
  // The first size is the largest that fits; the second is one byte more and would turn negative.
  // The last is 4 GiB plus 1024 bytes, whose low 32 bits alone would read as 1024.
  const std::pair<const char*, off_t> cases[] = {
      {"under.bin", 0x7FFFFFFFll}, {"two.bin", 0x80000000ll}, {"three.bin", 3ll << 30}, {"five.bin", 0x100000400ll}};
  DwgDepends set = plainSet(false);
  for (const auto& [name, size] : cases) {
    put(name, "");
    ASSERT_EQ(truncate(host(name).c_str(), size), 0);  // sparse: takes no disk space
    set.addFile((u"T:\\" + standin::fromUtf8(name)).c_str(), kFont, nullptr);
  }
  for (const auto& [name, size] : cases) {
    SCOPED_TRACE(name);
    // The first file really has this size; the other three are capped to it.
    EXPECT_EQ(recordNamed(set, u"T:\\" + standin::fromUtf8(name))->fileSize(), 0x7FFFFFFF);
  }
}

}  // namespace
