/*
 * Runs the wrapper's import and merge on real files in a temporary folder and checks the result
 * codes, the files left behind and the recorded calls. Each test starts with an empty folder and a
 * reset engine, writes its raw scans with scan() and reads the containers back with entries().
 * Expected results are plain numbers, so a change to the engine's code values shows up here.
 */
#include "pcengine/lumbrixwrapper.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "standin/common/text.h"
#include "standin/pcengine/testing.h"
#include "standin/win/kernel32/files/testing_files.h"
#include "win/errors.h"

namespace {

namespace fs = std::filesystem;
using standin::pcengine::test::IsdContent;

class ScanEngineWrapper : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id and test name keep test processes that run side by side out of each other's
    // folders.
    folder_ = fs::temp_directory_path() / ("hf-isd-" + std::to_string(getpid()) + "-" +
                                           ::testing::UnitTest::GetInstance()->current_test_info()->name());
    // A run that was cut short may have left a folder with the same name.
    fs::remove_all(folder_);
    fs::create_directories(folder_);
    standin::pcengine::test::resetEngine();
  }
  void TearDown() override {
    // Clears close failures that a test armed but did not use up, so they cannot reach the next
    // test.
    standin::win::test::resetFileFaults();
    fs::remove_all(folder_);
  }

  std::u16string path(const std::string& name) { return standin::fromUtf8((folder_ / name).string()); }
  std::u16string scan(const std::string& name, const std::string& content) {
    // The temporary stream is destroyed at the end of this statement, so the content is flushed
    // and the file closed before its path is returned.
    std::ofstream(folder_ / name, std::ios::binary) << content;
    return path(name);
  }
  // A failed read is reported but does not stop the test; callers check the list size before they
  // index into it.
  static std::vector<IsdContent> entries(const std::u16string& isd) {
    std::vector<IsdContent> list;
    EXPECT_TRUE(standin::pcengine::test::readIsd(isd, list));
    return list;
  }

  fs::path folder_;
};

TEST_F(ScanEngineWrapper, ImportStoresTheScanUnderItsName) {
  ASSERT_EQ(LumbrixWrapper::importFile(scan("a.las", "scan-a"), path("a.isd")), 0);
  auto list = entries(path("a.isd"));
  ASSERT_EQ(list.size(), 1u);
  EXPECT_EQ(list[0].name, "a.las");
  EXPECT_EQ(list[0].data, "scan-a");
}

TEST_F(ScanEngineWrapper, ImportFailuresAreResultCodesAndLeaveNoOutput) {
  EXPECT_EQ(LumbrixWrapper::importFile(path("missing.las"), path("m.isd")), 4);
  EXPECT_FALSE(fs::exists(folder_ / "m.isd"));
  // The input exists but the output's folder does not, so creating the output is what fails.
  EXPECT_EQ(LumbrixWrapper::importFile(scan("b.las", "x"), path("no-folder/b.isd")), 5);
}

TEST_F(ScanEngineWrapper, AnOutputWhoseCloseFailsIsNotWrittenAndIsRemoved) {
  // Armed for one close: the first import writes all its data and still fails with 8, and the same
  // import then succeeds below.
  standin::win::test::failCloses(u"*\\a.isd", 1, ERROR_DISK_FULL);
  EXPECT_EQ(LumbrixWrapper::importFile(scan("a.las", "AAA"), path("a.isd")), 8);
  EXPECT_FALSE(fs::exists(folder_ / "a.isd"));
  ASSERT_EQ(LumbrixWrapper::importFile(scan("a.las", "AAA"), path("a.isd")), 0);
  standin::win::test::failCloses(u"*\\ab.isd", 1, ERROR_DISK_FULL);
  // Using one input twice shows that the merge only reads it; the last check confirms that it
  // still holds its entry.
  EXPECT_EQ(LumbrixWrapper::mergeFiles({path("a.isd"), path("a.isd")}, path("ab.isd")), 8);
  EXPECT_FALSE(fs::exists(folder_ / "ab.isd"));
  EXPECT_EQ(entries(path("a.isd")).size(), 1u) << "the inputs stay as they were";
}

TEST_F(ScanEngineWrapper, MergeKeepsEveryEntryInListOrder) {
  ASSERT_EQ(LumbrixWrapper::importFile(scan("a.las", "AAA"), path("a.isd")), 0);
  ASSERT_EQ(LumbrixWrapper::importFile(scan("b.xyb", ""), path("b.isd")), 0);
  ASSERT_EQ(LumbrixWrapper::mergeFiles({path("a.isd"), path("b.isd")}, path("ab.isd")), 0);
  // An earlier merge result serves as input here, so its two entries must come out ahead of the
  // third. The empty scan in the middle checks that an entry without data keeps its place.
  ASSERT_EQ(LumbrixWrapper::mergeFiles({path("ab.isd"), path("a.isd")}, path("aba.isd")), 0);
  auto list = entries(path("aba.isd"));
  ASSERT_EQ(list.size(), 3u);
  EXPECT_EQ(list[0].name, "a.las");
  EXPECT_EQ(list[1].name, "b.xyb");
  EXPECT_EQ(list[1].data, "");
  EXPECT_EQ(list[2].data, "AAA");
}

TEST_F(ScanEngineWrapper, MergeRefusesWhatIsNotAnIsdFile) {
  ASSERT_EQ(LumbrixWrapper::importFile(scan("a.las", "AAA"), path("a.isd")), 0);
  // The whole file has 12 + 4 + 5 + 8 + 3 = 32 bytes. Cut to 31, it has 2 bytes left for an entry
  // that claims 3.
  auto truncated = fs::file_size(folder_ / "a.isd") - 1;
  fs::copy_file(folder_ / "a.isd", folder_ / "cut.isd");
  fs::resize_file(folder_ / "cut.isd", truncated);
  // The raw text is longer than the 12-byte header, so its magic is what gets it refused. Two
  // cases put a good file first, to show that a later bad input still stops the merge.
  struct Case {
    std::vector<std::u16string> inputs;
    int32_t result;
  } cases[] = {
      {{path("a.isd"), scan("raw.isd", "not an isd file")}, 9},
      {{path("cut.isd")}, 9},
      {{path("a.isd"), path("missing.isd")}, 4},
      {{}, 1},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(LumbrixWrapper::mergeFiles(c.inputs, path("out.isd")), c.result);
    // Each case fails before the output is created, so there is nothing to clean up between them.
    EXPECT_FALSE(fs::exists(folder_ / "out.isd"));
  }
}

TEST_F(ScanEngineWrapper, InjectedResultsAreReturnedAndEveryCallIsRecorded) {
  // Counts from the next call: the first import runs normally and the second returns 8 without
  // writing.
  standin::pcengine::test::failImport(2, 8);
  EXPECT_EQ(LumbrixWrapper::importFile(scan("a.las", "A"), path("a.isd")), 0);
  EXPECT_EQ(LumbrixWrapper::importFile(scan("b.las", "B"), path("b.isd")), 8);
  EXPECT_FALSE(fs::exists(folder_ / "b.isd"));
  // 12 is not among the engine's own codes, which shows that an injected value is handed on as it
  // is.
  standin::pcengine::test::failMerge(12);
  EXPECT_EQ(LumbrixWrapper::mergeFiles({path("a.isd")}, path("m.isd")), 12);
  auto calls = standin::pcengine::test::calls();
  // Injected calls are recorded like real ones, so two imports and one merge make 3.
  ASSERT_EQ(calls.size(), 3u);
  EXPECT_EQ(calls[1].function, "importFile");
  EXPECT_EQ(calls[1].result, 8);
  EXPECT_EQ(calls[2].function, "mergeFiles");
  EXPECT_EQ(calls[2].inputs, std::vector<std::u16string>{path("a.isd")});
  EXPECT_EQ(calls[2].output, path("m.isd"));
}

}  // namespace
