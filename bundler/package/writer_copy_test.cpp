// The package writer on files that are not drawings: the copy rule, missing
// sources, unwritable, vanished, busy and read-only targets.
#include <sys/stat.h>

#include "bundler/package/writer_fixture.h"
#include "bundler/package/writersteps.h"
#include "standin/win/kernel32/files/testing_files.h"
#include "win/errors.h"
#include "win/fileapi.h"

namespace {

using writer_test::texts;
using writer_test::WriterTest;

TEST_F(WriterTest, CopiesAFileByteForByteAndLeavesTheCopyWritable) {
  makeFolder("out");
  // The length is given because of the zero byte; without it the string would end after "a".
  const std::string bytes("a\0b\r\nc", 6);
  CComPtr<ITransmittalFile> file = addPlainFile("src/notes.txt", bytes);
  ::chmod(host("src/notes.txt").c_str(), 0444);
  // The source is read-only by now and CopyFileW carries that attribute over, so copyToTarget has
  // to clear it on the copy.
  EXPECT_EQ(write(file, "out/notes.txt"), bundler::kStatusDone);
  EXPECT_EQ(content("out/notes.txt"), bytes);
  EXPECT_EQ(GetFileAttributesW(u"T:\\out\\notes.txt") & FILE_ATTRIBUTE_READONLY, 0u);
  EXPECT_TRUE(op().notCopiedPaths.empty());
}

// The two paths differ only in case. copyToTarget compares them without case and answers done
// before CopyFileW is called.
TEST_F(WriterTest, ATargetThatIsItsSourceIsLeftAlone) {
  CComPtr<ITransmittalFile> file = addPlainFile("src/same.txt", "kept");
  EXPECT_EQ(write(file, "SRC/SAME.TXT"), bundler::kStatusDone);
  EXPECT_EQ(content("src/same.txt"), "kept");
}

TEST_F(WriterTest, AMissingSourceIsStatus18AndNothingIsWritten) {
  makeFolder("out");
  CComPtr<ITransmittalFile> file = addPlainFile("src/gone.txt");
  // Removed after the file record was made, so the record still names a source that is no longer
  // on disk.
  std::filesystem::remove(host("src/gone.txt"));
  EXPECT_EQ(write(file, "out/gone.txt"), bundler::kStatusSourceMissing);
  EXPECT_FALSE(exists("out/gone.txt"));
  // The source is checked before prepareTarget, the first step that lists a target, so the list
  // stays empty.
  EXPECT_TRUE(op().notCopiedPaths.empty());
}

// The target does not exist, so prepareTarget asks whether a new file can be made in its folder.
// The refusal lists the path there and the copy is never tried, which is why it appears once.
TEST_F(WriterTest, AVanishedTargetFolderIsStatus17WithTheTargetListed) {
  CComPtr<ITransmittalFile> file = addPlainFile("src/a.txt");
  EXPECT_EQ(write(file, "nowhere/a.txt"), bundler::kStatusNotWritable);
  EXPECT_EQ(texts(op().notCopiedPaths), std::vector<std::string>{"T:\\nowhere\\a.txt"});
}

TEST_F(WriterTest, ACopyFailureGives15ForASharingViolationAnd17Otherwise) {
  struct Case {
    DWORD error;
    int status;
  };
  makeFolder("out");
  CComPtr<ITransmittalFile> file = addPlainFile("src/a.txt");
  int round = 0;
  for (const Case& c : {Case{ERROR_SHARING_VIOLATION, bundler::kStatusInUse},
                        Case{ERROR_ACCESS_DENIED, bundler::kStatusNotWritable}}) {
    SCOPED_TRACE(c.error);
    // Each round has its own target, a1.txt then a2.txt, so the failure set up for one cannot meet
    // the other.
    const std::string target = "out/a" + std::to_string(++round) + ".txt";
    // The write test passes; the copy's open of the target fails.
    standin::win::test::failOpens(windowsPath(target), 1, c.error);
    // Without this the second round would find both targets in the list.
    op().notCopiedPaths.clear();
    // Called directly, without prepareTarget, so the status comes from the error of the copy
    // itself. Either error lists the target.
    EXPECT_EQ(bundler::copyToTarget(op(), windowsPath("src/a.txt"), windowsPath(target)), c.status);
    EXPECT_EQ(texts(op().notCopiedPaths), std::vector<std::string>{standin::toUtf8(windowsPath(target))});
  }
}

// The result is 17 and not 15: the write test in prepareTarget answers only yes or no, and
// copyToTarget, which tells a sharing violation apart, is not reached.
TEST_F(WriterTest, ATargetHeldOpenElsewhereIsNotWritten) {
  makeFolder("out");
  put("out/a.txt", "old");
  CComPtr<ITransmittalFile> file = addPlainFile("src/a.txt", "new");
  // Share mode 0 keeps the target from being opened by others while the holder lives.
  standin::win::test::FileHeldElsewhere holder(u"T:\\out\\a.txt", GENERIC_READ, 0);
  ASSERT_TRUE(holder.opened());
  // The write test cannot open it, so the file is not copied over it.
  EXPECT_EQ(write(file, "out/a.txt"), bundler::kStatusNotWritable);
  holder.end();
  EXPECT_EQ(content("out/a.txt"), "old");
  EXPECT_EQ(texts(op().notCopiedPaths), std::vector<std::string>{"T:\\out\\a.txt"});
}

TEST_F(WriterTest, AReadOnlyTargetIsWrittenOnlyWhenItsOverwriteWasAgreed) {
  makeFolder("out");
  CComPtr<ITransmittalFile> file = addPlainFile("src/a.txt", "new");
  put("out/a.txt", "old");
  ::chmod(host("out/a.txt").c_str(), 0444);
  // No overwrite was agreed, so the read-only attribute stays on and the write test fails.
  EXPECT_EQ(write(file, "out/a.txt"), bundler::kStatusNotWritable);
  EXPECT_EQ(content("out/a.txt"), "old");
  EXPECT_EQ(texts(op().notCopiedPaths), std::vector<std::string>{"T:\\out\\a.txt"});

  // Spelled in another case than the target, so the lookup has to ignore case. Once it is found,
  // prepareTarget clears the attribute before the write test.
  op().overwriteAgreedTargets.insert(u"t:\\OUT\\a.txt");
  EXPECT_EQ(write(file, "out/a.txt"), bundler::kStatusDone);
  EXPECT_EQ(content("out/a.txt"), "new");
  // The one entry is from the refused first write; the second added none.
  EXPECT_EQ(op().notCopiedPaths.size(), 1u);
}

TEST_F(WriterTest, NullOrNamelessInputIsStatus1) {
  EXPECT_EQ(bundler::transmitOneFile(op(), nullptr, u"T:\\out\\a.txt"), bundler::kStatusNotOpened);
  CComPtr<ITransmittalFile> file = addPlainFile("src/a.txt");
  // The file is valid here and the target is empty; the same first check refuses it before the
  // source is looked for.
  EXPECT_EQ(bundler::transmitOneFile(op(), file, u""), bundler::kStatusNotOpened);
}

}  // namespace
