// The data-link source adapters: the source files of spreadsheet and
// data-extraction links, and pointing a link at a new place.
#include "bundler/datalinks/datalinksources.h"

#include <string>

#include "bundler/paths/pathtext.h"
#include "bundler/testing/bundler_fixture.h"
#include "host/dbdatabase.h"
#include "host/dbdatalink.h"
#include "host/dbhandle.h"
#include "host/dbobject.h"

using namespace OvDwgDepends;

namespace {

// Drives the lookup and repathing of data-link source files against a small drawing and a few
// folders built for each test. Most tests follow one path: add a link with a chosen connection
// string, call a function under test, then compare the status and the string the link holds
// afterwards. The base fixture owns the database and remembers the links it hands out; the
// table-driven spreadsheet fixture and the data-extraction fixture extend it. Links must be closed
// before their database is destroyed, so teardown runs in that order.
class DataLinks : public BundlerTest {
 protected:
  void SetUp() override {
    BundlerTest::SetUp();
    makeFolder("data");
    makeFolder("dwg");
    put("data/a.xlsx");
    database = std::make_unique<OvDbDatabase>(true, true);
  }
  void TearDown() override {
    // The open links are objects of the database, so closing them after the reset would go through
    // dangling pointers.
    closeAll();
    database.reset();
    BundlerTest::TearDown();
  }

  // A link of the drawing, open for read (closed by the fixture).
  OvDbDataLink* link(const WCHAR* adapterId, const WCHAR* connection, OvDb::OpenMode mode = OvDb::kForRead) {
    // The count of links handed out so far keeps the names distinct within a test: link0, link1
    // and so on.
    const std::u16string name = u"link" + standin::fromUtf8(std::to_string(open.size()));
    const OvDbObjectId id = standin::host::test::addDataLink(database.get(), name.c_str(), adapterId, connection);
    // EXPECT is used here because the ASSERT macros return without a value and so cannot stand in
    // a function that returns a pointer.
    EXPECT_FALSE(id.isNull());
    OvDbDataLink* opened = nullptr;
    EXPECT_EQ(ovdbOpenObject(opened, id, mode), Vorn::eOK);
    open.push_back(opened);
    return opened;
  }
  void closeAll() {
    for (OvDbDataLink* opened : open) opened->close();
    // Clearing the list keeps a second call from closing the same links again.
    open.clear();
  }

  std::unique_ptr<OvDbDatabase> database;
  // Not owned: each entry stands for one open that closeAll has to match with one close.
  std::vector<OvDbDataLink*> open;
};

const WCHAR* const kSheet = kSpreadsheetAdapterId;
const WCHAR* const kExtraction = kDataExtractionAdapterId;

TEST_F(DataLinks, ASpreadsheetLinkGivesItsResolvedFilePart) {
  // The stale entry shows that the list is replaced, not appended to.
  SourceFileList files{u"stale"};
  // The file part ends at the first "!" and loses its surrounding blanks, so " T:\data\a.xlsx "
  // becomes "T:\data\a.xlsx".
  EXPECT_EQ(getDataLinkSourceFiles(kSheet, link(kSheet, u" T:\\data\\a.xlsx !Sheet1!A1:B4"), files), 0);
  EXPECT_EQ(files, SourceFileList{u"T:\\data\\a.xlsx"});
  // The adapter id in another case is the same adapter.
  EXPECT_EQ(getDataLinkSourceFiles(u"zoVOZIV", link(kSheet, u"T:\\data\\a.xlsx"), files), 0);
  EXPECT_EQ(files, SourceFileList{u"T:\\data\\a.xlsx"});
}

TEST_F(DataLinks, SpreadsheetStatuses) {
  SourceFileList files;
  EXPECT_EQ(getSpreadsheetSourceFiles(nullptr, 1, files), Vorn::eInvalidInput);
  EXPECT_EQ(getSpreadsheetSourceFiles(link(kSheet, u"T:\\data\\a.xlsx"), 0, files), Vorn::eInvalidInput);
  // 0x100 only changes how the file part is returned. Without 1, 2 or 4 beside it nothing is asked
  // for, while 0x101 further down is accepted.
  EXPECT_EQ(getSpreadsheetSourceFiles(link(kSheet, u"T:\\data\\a.xlsx"), 0x100, files), Vorn::eInvalidInput);
  // The next three cases use the flags 1, 2 and 4 in turn; an empty or blank file part is refused
  // under each, whatever follows the "!".
  EXPECT_EQ(getSpreadsheetSourceFiles(link(kSheet, u""), 1, files), Vorn::eDataLinkBadConnectionString);
  EXPECT_EQ(getSpreadsheetSourceFiles(link(kSheet, u"!Sheet1!A1"), 2, files), Vorn::eDataLinkBadConnectionString);
  EXPECT_EQ(getSpreadsheetSourceFiles(link(kSheet, u"  !Sheet1"), 4, files), Vorn::eDataLinkBadConnectionString);
  EXPECT_EQ(getSpreadsheetSourceFiles(link(kSheet, u"T:\\data\\gone.xlsx"), 1, files), Vorn::eDataLinkSourceNotFound);
  EXPECT_TRUE(files.empty());
  // 0x100: the file part as stored, without looking for it.
  EXPECT_EQ(getSpreadsheetSourceFiles(link(kSheet, u"gone.xlsx!S"), 0x101, files), 0);
  EXPECT_EQ(files, SourceFileList{u"gone.xlsx"});
  EXPECT_EQ(getDataLinkSourceFiles(u"Other.Adapter", link(kSheet, u"T:\\data\\a.xlsx"), files),
            Vorn::eDataLinkSourceNotFound);
  // The adapter is chosen before the link is looked at: without a known adapter even a null link
  // gives "not found", with a known one it is invalid input.
  EXPECT_EQ(getDataLinkSourceFiles(nullptr, nullptr, files), Vorn::eDataLinkSourceNotFound);
  EXPECT_EQ(getDataLinkSourceFiles(kExtraction, nullptr, files), Vorn::eInvalidInput);
}

TEST_F(DataLinks, AFileIsFoundByTheHostThenBesideTheDrawingThenByItsName) {
  // Gives the drawing a file name, and with it the folder T:\dwg in which beside.xlsx can be
  // found.
  ASSERT_EQ(OvDbImpDatabase::updateSaveData(database.get(), u"T:\\dwg\\d.dwg"), Vorn::eOK);
  put("dwg/beside.xlsx");
  std::u16string out;
  EXPECT_EQ(resolveDataLinkFile(database.get(), u"beside.xlsx", out), 0);
  EXPECT_EQ(u8(out), "T:\\dwg\\beside.xlsx");
  // A stale absolute path: the file name alone, through the host's search.
  makeFolder("search");
  put("search/moved.xlsx");
  standin::host::test::addSearchFolder(u"T:\\search");
  EXPECT_EQ(resolveDataLinkFile(database.get(), u"X:\\old\\moved.xlsx", out), 0);
  EXPECT_EQ(u8(out), "T:\\search\\moved.xlsx");
  EXPECT_EQ(u8(findDataLinkFileByName(u"X:\\old\\moved.xlsx")), "T:\\search\\moved.xlsx");
  EXPECT_EQ(u8(findDataLinkFileByName(u"T:\\data\\a.xlsx")), "T:\\data\\a.xlsx");
  EXPECT_EQ(u8(findDataLinkFileByName(u"none.xlsx")), "");
  EXPECT_EQ(resolveDataLinkFile(database.get(), u"none.xlsx", out), Vorn::eDataLinkSourceNotFound);
  bool sawHint13 = false, sawHint10 = false;
  // The flags accumulate over all recorded searches, so the test needs one call of each kind and
  // does not depend on their order or number.
  for (const auto& call : standin::host::test::findFileCalls()) {
    sawHint13 = sawHint13 || (call.hint == 13 && call.withDatabase);
    sawHint10 = sawHint10 || (call.hint == 10 && !call.withDatabase);
  }
  EXPECT_TRUE(sawHint13);
  EXPECT_TRUE(sawHint10);
}

// One row of the repath table. In the refused rows, written repeats connection, so the same
// comparison shows that the link was left alone.
struct RepathCase {
  const char16_t* connection;
  const char16_t* newPath;
  int option;
  int status;
  const char16_t* written;  // the connection string afterwards
};

class SpreadsheetRepath : public DataLinks, public ::testing::WithParamInterface<RepathCase> {};

TEST_P(SpreadsheetRepath, WritesTheNewPathWithTheOtherParts) {
  const RepathCase& c = GetParam();
  // The link is open for read only, so the repath has to gain write access itself and give it up
  // again.
  OvDbDataLink* opened = link(kSheet, c.connection);
  EXPECT_EQ(repathDataLinkSource(u"ZOVOZIV", opened, c.newPath, c.option), c.status);
  EXPECT_EQ(u8(opened->connectionString()), u8(c.written));
  EXPECT_FALSE(opened->isWriteEnabled());  // back to read
}

// Option 2 covers three forms: an empty path leaves a.xlsx, a relative folder gets the old file
// name appended, and an absolute path becomes the way from T:\data, as in ..\other\a.xlsx. The
// last four rows are refusals, with "!" rejected under both option 2 and option 3.
INSTANTIATE_TEST_SUITE_P(
    Table, SpreadsheetRepath,
    ::testing::Values(
        RepathCase{u"T:\\data\\a.xlsx", u"T:\\new\\b.xlsx", 3, 0, u"T:\\new\\b.xlsx"},  // only a file part
        RepathCase{u"T:\\data\\a.xlsx!Sheet1!A1:B4", u"T:\\new\\b.xlsx", 4, 0, u"T:\\new\\b.xlsx!Sheet1!A1:B4"},
        RepathCase{u"T:\\data\\a.xlsx!Sheet1", u"T:\\new\\b.xlsx", 3, 0, u"T:\\new\\b.xlsx!Sheet1"},
        RepathCase{u"T:\\data\\a.xlsx!!A1", u"T:\\b.xlsx", 3, 0, u"T:\\b.xlsx"},          // no second part, no third
        RepathCase{u"T:\\data\\a.xlsx!Sheet1!A1:B4", u"", 2, 0, u"a.xlsx!Sheet1!A1:B4"},  // the name alone
        RepathCase{u"T:\\data\\a.xlsx", u"sub\\dir", 2, 0, u"sub\\dir\\a.xlsx"},
        RepathCase{u"T:\\data\\a.xlsx", u"T:\\other\\a.xlsx", 2, 0, u"..\\other\\a.xlsx"},
        RepathCase{u"T:\\data\\a.xlsx!S", u"T:\\x.xlsx", 1, 3, u"T:\\data\\a.xlsx!S"},  // no path option
        RepathCase{u"T:\\data\\a.xlsx!S", u"T:\\x.xlsx", 9, 3, u"T:\\data\\a.xlsx!S"},
        RepathCase{u"T:\\data\\a.xlsx!S", u"T:\\a!b\\x.xlsx", 3, 3, u"T:\\data\\a.xlsx!S"},  // "!" refused
        RepathCase{u"T:\\data\\a.xlsx!S", u"a!b", 2, 3, u"T:\\data\\a.xlsx!S"}));

TEST_F(DataLinks, ASpreadsheetLinkThatCannotBeOpenedForWriteIsLeftAsItWas) {
  OvDbDataLink* first = link(kSheet, u"T:\\data\\a.xlsx");
  OvDbDataLink* second = nullptr;
  // A second reader on the same object is what keeps the first from being raised to write.
  ASSERT_EQ(ovdbOpenObject(second, first->objectId(), OvDb::kForRead), Vorn::eOK);  // two readers
  EXPECT_EQ(repathSpreadsheetLink(first, u"T:\\b.xlsx", 3), Vorn::eWasNotOpenForWrite);
  EXPECT_EQ(u8(first->connectionString()), "T:\\data\\a.xlsx");
  EXPECT_TRUE(first->isReadEnabled());
  // This pointer did not come from link(), so the fixture does not know it and the test has to
  // close it.
  second->close();
  EXPECT_EQ(repathSpreadsheetLink(nullptr, u"T:\\b.xlsx", 3), Vorn::eInvalidInput);
  EXPECT_EQ(repathDataLinkSource(u"unknown", first, u"T:\\b.xlsx", 3), Vorn::eDataLinkSourceNotFound);
}

TEST_F(DataLinks, AnOpenForWriteLinkStaysOpenForWrite) {
  OvDbDataLink* opened = link(kSheet, u"T:\\data\\a.xlsx", OvDb::kForWrite);
  EXPECT_EQ(repathSpreadsheetLink(opened, u"T:\\b.xlsx", 3), 0);
  // The repath gives back only access it took itself; a link that arrived open for write keeps it.
  EXPECT_TRUE(opened->isWriteEnabled());
  EXPECT_EQ(u8(opened->connectionString()), "T:\\b.xlsx");
}

// Adds a drawing that was really written and read back, so that its original file and its reported
// name lie in different folders.
class DataExtraction : public DataLinks {
 protected:
  // The drawing read from T:\dwg\d.dwg, now reporting T:\moved\d.dwg.
  void SetUp() override {
    DataLinks::SetUp();
    makeFolder("moved");
    ASSERT_EQ(database->saveAs(u"T:\\dwg\\d.dwg"), Vorn::eOK);
    // Replacing the fixture's database is possible here because no link of it has been opened yet.
    database = std::make_unique<OvDbDatabase>(false, true);
    ASSERT_EQ(database->readDwgFile(u"T:\\dwg\\d.dwg"), Vorn::eOK);
    ASSERT_EQ(OvDbImpDatabase::updateSaveData(database.get(), u"T:\\moved\\d.dwg"), Vorn::eOK);
  }
};

TEST_F(DataExtraction, ARelativeSourceResolvesAgainstTheOriginalFilesFolder) {
  SourceFileList files;
  // No x.dxe exists in this test, so the success shows that a data-extraction source is worked out
  // without looking for the file, unlike a spreadsheet's.
  EXPECT_EQ(getDataLinkSourceFiles(u"orvane.tessaro.dataextraction.dxdatalinkadapter",
                                   link(kExtraction, u"..\\data\\x.dxe"), files),
            0);
  EXPECT_EQ(files, SourceFileList{u"T:\\data\\x.dxe"});  // from T:\dwg, not T:\moved
  EXPECT_EQ(u8(dataExtractionSource(link(kExtraction, u"T:\\abs\\y.dxe"))), "T:\\abs\\y.dxe");
  EXPECT_EQ(u8(dataExtractionSource(nullptr)), "");
  // An absolute base is enough by itself, even with a null link; a relative base needs a drawing
  // to start from and otherwise gives an empty string.
  EXPECT_EQ(u8(resolveRelativeToDrawing(nullptr, u"T:\\base", u"n.dxe")), "T:\\base\\n.dxe");
  EXPECT_EQ(u8(resolveRelativeToDrawing(nullptr, u"rel", u"n.dxe")), "");  // no database
}

TEST_F(DataExtraction, RepathByOption) {
  makeFolder("dwg/sub");
  // Option 2 requires the target to exist beside the drawing. These two files satisfy the "sub"
  // and empty rows, while "gone" has none. Option 3 has no such check, as T:\pack is never
  // created.
  put("dwg/sub/x.dxe");
  put("dwg/x.dxe");
  struct Case {
    const char16_t* folder;
    int option;
    int status;
    const char16_t* written;
  } cases[] = {
      {u"sub", 2, 0, u"sub\\x.dxe"},                // relative and existing beside the drawing
      {u"", 2, 0, u"x.dxe"},                        // the name alone (beside the drawing)
      {u"gone", 2, 3, u"T:\\data\\x.dxe"},          // must exist
      {u"T:\\dwg\\sub", 2, 3, u"T:\\data\\x.dxe"},  // must be relative
      {u"T:\\pack", 3, 0, u"T:\\pack\\x.dxe"},
      {u"out", 3, 0, u"T:\\dwg\\out\\x.dxe"},
      {u"T:\\given", 4, 0, u"T:\\given"},
      {u"T:\\any", 1, 3, u"T:\\data\\x.dxe"},
      {u"T:\\any", 7, 0, u"T:\\data\\x.dxe"},  // other options change nothing
  };
  for (const Case& c : cases) {
    // Each row gets a fresh link because a successful repath rewrites the string the next row
    // would start from. It is opened for write since this adapter does not raise the access
    // itself.
    OvDbDataLink* opened = link(kExtraction, u"T:\\data\\x.dxe", OvDb::kForWrite);
    EXPECT_EQ(repathDataLinkSource(kExtraction, opened, c.folder, c.option), c.status) << u8(c.folder);
    EXPECT_EQ(u8(opened->connectionString()), u8(c.written)) << u8(c.folder) << " " << c.option;
  }
  // A link open for read is refused here, where the spreadsheet repath would have switched it to
  // write and back.
  EXPECT_EQ(repathDataExtractionLink(link(kExtraction, u"T:\\data\\x.dxe"), u"T:\\p", 3), Vorn::eIsWriteProtected);
  EXPECT_EQ(repathDataExtractionLink(nullptr, u"T:\\p", 3), Vorn::eInvalidInput);
}

}  // namespace

namespace {

TEST_F(DataLinks, AConnectionStringTheHostRefusesIsReportedWithItsStatus) {
  OvDbDataLink* sheet = link(kSheet, u"T:\\data\\a.xlsx!S", OvDb::kForWrite);
  // The failure applies to the next write only, so it is armed again before the data-extraction
  // repath below.
  standin::host::test::failNextSetConnectionString(Vorn::eLockViolation);
  EXPECT_EQ(repathSpreadsheetLink(sheet, u"T:\\b.xlsx", 3), Vorn::eLockViolation);
  EXPECT_EQ(u8(sheet->connectionString()), "T:\\data\\a.xlsx!S");
  OvDbDataLink* extraction = link(kExtraction, u"T:\\data\\x.dxe", OvDb::kForWrite);
  standin::host::test::failNextSetConnectionString(Vorn::eLockViolation);
  EXPECT_EQ(repathDataExtractionLink(extraction, u"T:\\given", 4), Vorn::eLockViolation);
  EXPECT_EQ(u8(extraction->connectionString()), "T:\\data\\x.dxe");
}

TEST_F(DataLinks, HandleTextIsTheObjectsHandleInHexadecimal) {
  OvDbDataLink* opened = link(kSheet, u"T:\\data\\a.xlsx");
  OvDbHandle handle;
  ASSERT_EQ(opened->getOvDbHandle(handle), Vorn::eOK);
  ASSERT_FALSE(handle.isNull());
  WCHAR expected[32] = {};
  ASSERT_TRUE(handle.getIntoAsciiBuffer(expected, 32));
  std::u16string text = u"stale";
  handleText(opened, text);
  EXPECT_EQ(u8(text), u8(expected));
  // The text reads back, as hexadecimal digits only, to the handle's value.
  const std::string digits = u8(text);
  // Must stop the test when it fails, because std::stoull throws on an empty string.
  ASSERT_FALSE(digits.empty());
  size_t used = 0;
  EXPECT_EQ(std::stoull(digits, &used, 16), handle.value());
  // std::stoull stops at the first character it cannot use, so a full count proves that nothing
  // trails the digits.
  EXPECT_EQ(used, digits.size());
  // A null object clears the text instead of leaving the previous handle in it.
  handleText(nullptr, text);
  EXPECT_TRUE(text.empty());
}

}  // namespace
