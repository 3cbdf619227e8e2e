// The package writer's release choice: a drawing is saved in the release
// SaveFormat asks for, kept in its own, or copied unchanged; an unknown
// release is saved in the newest and listed; the ".bak" of SaveOption.
#include "bundler/package/writer_fixture.h"
#include "host/dbdatabase.h"
#include "standin/host/app/testing_hostinfo.h"

namespace {

using writer_test::WriterTest;

// Prepares source drawings in a chosen release and reads back the release of any drawing, so that
// a test can tell a save from a copy.
class WriterRelease : public WriterTest {
 protected:
  // A drawing saved in that release (a release the host does not know is
  // written as the host would read it back: magic and header both unknown).
  CComPtr<ITransmittalFile> addDrawingIn(const std::string& relative, int release) {
    // The drawing is first saved in release 31. For an older known release it is saved again over
    // that file; for any other number the saved bytes are edited. It is added to the operation
    // last, when the file has its final form.
    makeParent(relative);
    OvDbDatabase database;
    EXPECT_EQ(database.saveAs(windowsPath(relative).c_str(), false, OvDb::kDwgVersion31), Vorn::eOK);
    if (release != 31) {
      if (release == 21 || release == 23 || release == 25 || release == 27 || release == 29) {
        EXPECT_EQ(database.saveAs(windowsPath(relative).c_str(), false, static_cast<OvDb::OvDbDwgVersion>(release)),
                  Vorn::eOK);
      } else {
        std::string bytes = content(relative);
        bytes.replace(0, 6, "OV1032");
        const std::string key = "$RELEASE\n 70\n";
        // The value runs from the end of the key to the next line end and is replaced as a whole,
        // so for release 33 the digits there become "33". The key has to occur in the file for the
        // position to be valid.
        const size_t at = bytes.find(key) + key.size();
        bytes.replace(at, bytes.find('\n', at) - at, std::to_string(release));
        put(relative, bytes);
      }
    }
    Added added = addDrawing(windowsPath(relative));
    EXPECT_EQ(added.result, S_OK);
    return added.file;
  }
  int releaseOf(const std::string& relative) {
    // A drawing that cannot be read gives 0, which is none of the releases used here. A patched
    // drawing still reads and gives its unknown number, such as 33.
    OvDbDatabase database(false, true);
    if (database.readDwgFile(windowsPath(relative).c_str()) != Vorn::eOK) return 0;
    return database.originalFileVersion();
  }
};

TEST_F(WriterRelease, EachSaveFormatSavesInItsReleaseOrCopies) {
  struct Case {
    int sourceRelease;
    LONG saveFormat;
    bool modified;
    int savedRelease;  // 0: copied unchanged
    bool listedUnknown;
  };
  // Formats 1 to 6 ask for releases 25, 23, 21, 27, 29 and 31, and 0 for the drawing's own. A
  // differing release is enough for a save: {21, 6} is saved as 31 without a change. {25, 1}
  // already has its release and is unchanged, so it is copied.
  const Case cases[] = {
      {31, 0, false, 0, false},   // own release, nothing changed: copied
      {23, 0, true, 23, false},   // own release kept
      {21, 0, true, 21, false},
      {33, 0, true, 31, true},    // unknown release: newest, listed
      {31, 1, false, 25, false}, {31, 2, false, 23, false}, {31, 3, false, 21, false},
      {31, 4, false, 27, false}, {31, 5, false, 29, false},
      {21, 6, false, 31, false},
      {31, 6, false, 0, false},   // already in the release and unchanged: copied
      {31, 6, true, 31, false},
      {25, 1, false, 0, false},
      {25, 9, true, 0, false},    // no release of that format: copied
  };
  makeFolder("out");
  CComPtr<CComObject<writer_test::DatabaseHandler>> handler = addHandler();
  int round = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.sourceRelease) + " format " + std::to_string(c.saveFormat));
    // Each row has its own file name, so a target left by an earlier row cannot satisfy a check.
    const std::string name = "d" + std::to_string(++round) + ".dwg";
    CComPtr<ITransmittalFile> file = addDrawingIn("src/" + name, c.sourceRelease);
    ASSERT_TRUE(file);
    ASSERT_EQ(info->put_SaveFormat(c.saveFormat), S_OK);
    handler->opened = c.modified ? 1 : 0;
    const size_t unknownBefore = op().unknownVersionDrawings.size();
    // Taken after the source was prepared, because that also calls saveAs. The list of unknown
    // versions grows over the rows as well and is compared by difference.
    const size_t savesBefore = standin::host::test::saves().size();
    EXPECT_EQ(write(file, "out/" + name), bundler::kStatusDone);
    if (c.savedRelease == 0) {
      EXPECT_EQ(content("out/" + name), content("src/" + name));
      EXPECT_EQ(standin::host::test::saves().size(), savesBefore);
    } else {
      EXPECT_EQ(releaseOf("out/" + name), c.savedRelease);
    }
    EXPECT_EQ(op().unknownVersionDrawings.size() - unknownBefore, c.listedUnknown ? 1u : 0u);
    // The source must keep its release in every row, the unknown 33 included, since only the
    // target may be converted.
    EXPECT_EQ(releaseOf("src/" + name), c.sourceRelease);
  }
  EXPECT_EQ(standin::host::test::openObjectCount(), 0);
}

TEST_F(WriterRelease, InPlaceADrawingIsReSavedOverItsSourceAndAFileIsLeftAlone) {
  CComPtr<ITransmittalFile> drawing = addDrawingIn("src/a.dwg", 31);
  CComPtr<ITransmittalFile> file = addPlainFile("src/a.txt", "text");
  ASSERT_EQ(info->put_SaveFormat(2), S_OK);
  EXPECT_EQ(write(drawing, "src/a.dwg"), bundler::kStatusDone);
  EXPECT_EQ(releaseOf("src/a.dwg"), 23);
  // Source and target are the same path, so there is nothing to copy: the answer is done and the
  // text must survive.
  EXPECT_EQ(write(file, "src/a.txt"), bundler::kStatusDone);
  EXPECT_EQ(content("src/a.txt"), "text");
}

TEST_F(WriterRelease, TheBackUpKeepsTheOldTargetAndAnExistingBackUp) {
  makeFolder("out");
  CComPtr<ITransmittalFile> first = addDrawingIn("src/a.dwg", 31);
  CComPtr<ITransmittalFile> second = addDrawingIn("src/b.dwg", 31);
  ASSERT_EQ(info->put_SaveOption(1), S_OK);
  // Format 3 asks for release 21 and both drawings are in 31, so these writes save without any
  // handler reporting a change.
  ASSERT_EQ(info->put_SaveFormat(3), S_OK);
  put("out/a.dwg", "old a");
  put("out/b.dwg", "old b");
  // This back-up exists before the write and wins: "older b" stays in it, and the replaced
  // target's "old b" is not kept. For the first drawing no back-up exists, so "old a" ends up in
  // out/a.bak.
  put("out/b.bak", "older b");
  EXPECT_EQ(write(first, "out/a.dwg"), bundler::kStatusDone);
  EXPECT_EQ(write(second, "out/b.dwg"), bundler::kStatusDone);
  EXPECT_EQ(content("out/a.bak"), "old a");
  EXPECT_EQ(content("out/b.bak"), "older b");
  EXPECT_EQ(releaseOf("out/a.dwg"), 21);
  // Copied after its release choice (format 9): the back-up comes first.
  ASSERT_EQ(info->put_SaveFormat(9), S_OK);
  CComPtr<ITransmittalFile> third = addDrawingIn("src/c.dwg", 31);
  put("out/c.dwg", "old c");
  CComPtr<CComObject<writer_test::DatabaseHandler>> handler = addHandler();
  // The drawing counts as changed, yet format 9 has no release to save in, so it is still copied.
  handler->opened = 1;
  EXPECT_EQ(write(third, "out/c.dwg"), bundler::kStatusDone);
  EXPECT_EQ(content("out/c.bak"), "old c");
  EXPECT_EQ(content("out/c.dwg"), content("src/c.dwg"));
}

TEST_F(WriterRelease, ASaveForcesUndoAndKeepsTheThumbnailTheOldReleasesFromTheFilePreview) {
  makeFolder("src");
  makeFolder("out");
  {
    // The database lives only in this block, so it is gone before the operation reads the file it
    // saved.
    OvDbDatabase database;
    std::vector<uint8_t> bitmap = standin::host::test::makeBitmap(4, 3, 7);
    ASSERT_EQ(database.setThumbnailBitmap(bitmap.data()), Vorn::eOK);
    ASSERT_EQ(database.saveAs(u"T:\\src\\p.dwg"), Vorn::eOK);
  }
  CComPtr<ITransmittalFile> file = addDrawing(u"T:\\src\\p.dwg").file;
  // Changed, so that the newest release is saved too.
  addHandler()->opened = 1;
  struct Case {
    LONG saveFormat;
    int release;
  };
  for (const Case& c : {Case{3, 21}, Case{5, 29}, Case{6, 31}}) {
    SCOPED_TRACE(c.release);
    ASSERT_EQ(info->put_SaveFormat(c.saveFormat), S_OK);
    // Forced undos add up over the rounds, so the check below is on the difference: exactly one
    // for each write.
    const size_t undosBefore = standin::host::test::forcedUndos().size();
    const std::string target = "out/p" + std::to_string(c.release) + ".dwg";
    EXPECT_EQ(write(file, target), bundler::kStatusDone);
    ASSERT_FALSE(standin::host::test::saves().empty());
    const standin::host::test::SaveRecord saved = standin::host::test::saves().back();
    EXPECT_EQ(saved.release, c.release);
    EXPECT_TRUE(saved.retainThumbnail);
    EXPECT_TRUE(saved.withPreview);
    // Only the newest release is saved with the back-up flag.
    EXPECT_EQ(saved.makeBackup, c.release == 31);
    EXPECT_EQ(standin::host::test::forcedUndos().size(), undosBefore + 1);
  }
}

}  // namespace
