// Folders and space of a package: folder creation with missing parents, the
// destination's free-space check (64-bit totals, the older query as
// fallback, a probe that never touches a user's file), writability and the
// sheet-set temporary folder.
#include "bundler/paths/packagefolders.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "bundler/objects/transmittalfilesgraph.h"
#include "bundler/objects/transmittalinfo.h"
#include "standin/win/kernel32/files/filetest_fixture.h"
#include "standin/win/kernel32/files/testing_files.h"
#include "win/errors.h"

using namespace OvDwgDepends;
using standin::win::test::FreeSpaceQuery;

namespace {

// Each test gets its own graph, held twice: graphObject is a bare pointer for the concrete class,
// and graph owns the reference that keeps the object alive.
class PackageFolders : public FileTest {
 protected:
  void SetUp() override {
    FileTest::SetUp();
    ASSERT_EQ(bundler::CTransmittalFilesGraph::create(&graphObject), S_OK);
    graph = static_cast<ITransmittalFilesGraph*>(graphObject);
  }
  void TearDown() override {
    graph.Release();
    standin::win::test::resetFileFaults();
    FileTest::TearDown();
  }
  // A found, included file of that many bytes in the graph.
  bundler::CTransmittalFile* addFile(const char16_t* name, uint64_t bytes, LONG found = 1, LONG included = 1) {
    // The returned pointer carries no reference of its own, so a test may use it only while the
    // graph still holds the file.
    bundler::CTransmittalFile* record = nullptr;
    EXPECT_EQ(bundler::CTransmittalFile::create(&record), S_OK);
    CComPtr<ITransmittalFile> file(record);
    record->name = name;
    EXPECT_EQ(record->setFileStatus(bytes, 1700000000, 0), S_OK);
    record->found = found;
    record->included = included;
    LONG status = -1;
    EXPECT_EQ(graph->AddFile(file, nullptr, &status), S_OK);
    return record;
  }
  // Counts the direct entries, files and folders alike, without descending.
  size_t entriesIn(const std::string& folder) const {
    size_t n = 0;
    for ([[maybe_unused]] auto& entry : std::filesystem::directory_iterator(host(folder))) ++n;
    return n;
  }
  bundler::CTransmittalFilesGraph* graphObject = nullptr;
  CComPtr<ITransmittalFilesGraph> graph;
};

// Covers existing folders with and without a closing backslash, forward slashes with several
// missing levels, and a relative path.
TEST_F(PackageFolders, CreatesMissingParentsAndReportsWhatItCannot) {
  makeFolder("have");
  put("file.txt");
  EXPECT_EQ(createFolderPath(u"T:\\have"), 0);
  EXPECT_EQ(createFolderPath(u"T:\\have\\"), 0);
  EXPECT_EQ(createFolderPath(u"T:/new/a/b/"), 0);
  EXPECT_TRUE(std::filesystem::is_directory(host("new/a/b")));
  EXPECT_EQ(createFolderPath(u"rel\\x"), 0);  // made absolute against the current folder
  EXPECT_TRUE(std::filesystem::is_directory(host("rel/x")));
  EXPECT_EQ(createFolderPath(u""), kNoFolderPath);
  // T:\file.txt is a file, so the walk lists it as a missing folder. CreateDirectoryW then fails
  // on it, and the second look finds no folder either.
  EXPECT_EQ(createFolderPath(u"T:\\file.txt\\below"), kFolderNotCreated);
}

// The comparison is strict: with 1024 + 400000 = 401024 bytes needed, exactly that much free space
// fails and one byte more passes.
TEST_F(PackageFolders, SpaceMustExceedTheTotalByTheMargin) {
  makeFolder("pkg");
  addFile(u"T:\\a.dwg", 1000);                 // kept as 1024
  addFile(u"T:\\missing.dwg", 5000, 0);        // not found: not counted
  addFile(u"T:\\excluded.dwg", 5000, 1, 0);    // excluded: not counted
  const uint64_t needed = 1024 + kSpaceMargin;
  standin::win::test::setFreeSpace(u"T:\\pkg", needed);
  EXPECT_EQ(checkDestinationSpace(u"T:\\pkg\\", graph), kNotEnoughSpace);
  standin::win::test::setFreeSpace(u"T:\\pkg", needed + 1);
  EXPECT_EQ(checkDestinationSpace(u"T:\\pkg\\", graph), 0);
}

// The newer query is made to fail throughout, so the first two answers come from the sector and
// cluster figures: 512000 bytes free exceed the 401024 needed, 358400 do not.
TEST_F(PackageFolders, OlderQueryServesWhenTheNewerFailsAndBothFailingIsUnknown) {
  makeFolder("pkg");
  addFile(u"T:\\a.dwg", 1000);
  standin::win::test::failFreeSpaceQueries(FreeSpaceQuery::kExtended, u"*", 100, ERROR_ACCESS_DENIED);
  standin::win::test::setFreeSpace(u"T:\\pkg", 512 * 1000);
  EXPECT_EQ(checkDestinationSpace(u"T:\\pkg\\", graph), 0);
  standin::win::test::setFreeSpace(u"T:\\pkg", 512 * 700);  // 358400 < 401024
  EXPECT_EQ(checkDestinationSpace(u"T:\\pkg\\", graph), kNotEnoughSpace);
  // With both queries failing the answer is unknown, which a caller can tell apart from too little
  // space.
  standin::win::test::failFreeSpaceQueries(FreeSpaceQuery::kClassic, u"*", 100, ERROR_ACCESS_DENIED);
  EXPECT_EQ(checkDestinationSpace(u"T:\\pkg\\", graph), kFreeSpaceUnknown);
}

TEST_F(PackageFolders, AnUnwritableRootFailsAndAUsersJunkFileStays) {
  // The folder does not exist, so the probe cannot be created and the free space is never asked
  // for.
  EXPECT_EQ(checkDestinationSpace(u"T:\\nowhere\\", graph), kDestinationNotWritable);
  // A folder that refuses new files.
  makeFolder("locked");
  standin::win::test::failOpens(u"T:\\locked\\*", 100, ERROR_ACCESS_DENIED);
  EXPECT_EQ(checkDestinationSpace(u"T:\\locked\\", graph), kDestinationNotWritable);
  // The open is refused with access denied and not with file not found, so canWriteFile gives up
  // without trying to create the file.
  EXPECT_FALSE(canWriteFile(u"T:\\locked\\a.dwg"));
  standin::win::test::resetFileFaults();
  makeFolder("pkg");
  put("pkg/junk.junk", "the user's own");
  // The graph is empty, so only the margin of 400000 bytes is needed and 1 GiB is plenty.
  standin::win::test::setFreeSpace(u"T:\\pkg", 1u << 30);
  EXPECT_EQ(checkDestinationSpace(u"T:\\pkg\\", graph), 0);
  EXPECT_EQ(content("pkg/junk.junk"), "the user's own");
  // The single entry left is the user's own file.
  EXPECT_EQ(entriesIn("pkg"), 1u);  // the probe is gone
}

// The 32-bit total stops at its largest value instead of wrapping, while packageTotalSize
// recognises the module's own graph class and takes the 64-bit total.
TEST_F(PackageFolders, TotalsOfFourGibibytesAndMoreDoNotWrap) {
  makeFolder("pkg");
  addFile(u"T:\\big.bin", (uint64_t{4} << 30) + 10);
  addFile(u"T:\\a.dwg", 1000);
  LONG total32 = 0;
  ASSERT_EQ(graph->GetTotalSize(1, &total32), S_OK);
  EXPECT_EQ(static_cast<uint32_t>(total32), 0xFFFFFFFFu);
  // Sizes are kept in steps of 1024: the big file's 10 extra bytes count as 1024, and so do the
  // small file's 1000.
  EXPECT_EQ(packageTotalSize(graph), (uint64_t{4} << 30) + 1024 + 1024);
  // A wrapped 32-bit total (about 4 KiB) would pass with 1 GiB free.
  standin::win::test::setFreeSpace(u"T:\\pkg", uint64_t{1} << 30);
  EXPECT_EQ(checkDestinationSpace(u"T:\\pkg\\", graph), kNotEnoughSpace);
  // 5 GiB covers the total of 4 GiB and 2048 bytes as well as the margin.
  standin::win::test::setFreeSpace(u"T:\\pkg", uint64_t{5} << 30);
  EXPECT_EQ(checkDestinationSpace(u"T:\\pkg\\", graph), 0);
}

// An existing file must keep its content, since it is opened without being truncated, and a
// missing one must be gone again once the probe's handle is closed.
TEST_F(PackageFolders, CanWriteFileLeavesNothingBehind) {
  makeFolder("out");
  put("out/have.dwg", "x");
  EXPECT_TRUE(canWriteFile(u"T:\\out\\have.dwg"));
  EXPECT_EQ(content("out/have.dwg"), "x");
  EXPECT_TRUE(canWriteFile(u"T:\\out\\new.dwg"));
  EXPECT_FALSE(exists("out/new.dwg"));
  // The folder itself is missing, which is a path error, so no probe is attempted.
  EXPECT_FALSE(canWriteFile(u"T:\\none\\new.dwg"));
}

// The first folder still exists when the second is requested, so the two names have to differ.
TEST_F(PackageFolders, SheetSetTemporaryFolderIsNewAndNamedForSheetSets) {
  std::u16string first, second;
  ASSERT_TRUE(createSheetSetTempFolder(first));
  ASSERT_TRUE(createSheetSetTempFolder(second));
  EXPECT_NE(first, second);
  // Temporary names take the prefix's first three characters.
  EXPECT_NE(first.find(u"\\ARC"), std::u16string::npos);
  EXPECT_TRUE(bundler::isExistingFolder(first));
  // RemoveDirectoryW succeeds only on an empty folder, so this cleans up and also shows that
  // nothing was left inside.
  EXPECT_TRUE(RemoveDirectoryW(first.c_str()));
  EXPECT_TRUE(RemoveDirectoryW(second.c_str()));
}

}  // namespace
