// The sheet-set link in a drawing: the records of a first write, writes that
// change nothing, a link dictionary that cannot be made, a record that cannot
// be added, removal, and the re-rooting of a link whose drawing moved with
// its sheet set.
#include "sheetkit/database/sheetlink.h"

#include <gtest/gtest.h>

#include <map>
#include <regex>

#include "host/dbxrecord.h"
#include "host/ovcore.h"
#include "host/ovut.h"
#include "sheetkit/database/database_testkit.h"
#include "sheetkit/database/drawing_testkit.h"
#include "win/libloader.h"

namespace {

using testkit::dwgPath;
namespace hosttest = standin::host::test;

// One record of the link: its group code and its value as text.
struct Record {
  // The DXF group code, which also says how the value is stored: 90 for a long, 1 for a string.
  int code = 0;
  std::u16string value;
  bool operator==(const Record&) const = default;
};

// Holds one drawing in memory for each test. Tests write the link through write() and read it back
// through records(), which walks the host's dictionaries itself, so a mistake shared by the link's
// own writer and reader still shows.
class SheetLink : public testkit::DatabaseFixture {
 protected:
  void SetUp() override {
    DatabaseFixture::SetUp();
    hosttest::resetDrawingState();
    testkit::writeDrawing(u"Plan.dwg", {u"A", u"B"});
    drawing = testkit::readDrawing(dwgPath(u"Plan.dwg"));
  }
  void TearDown() override {
    // The drawing goes first, so that the count below sees only objects that some test or link
    // function failed to close. The base fixture is torn down last, in the reverse order of SetUp.
    drawing.reset();
    EXPECT_EQ(hosttest::openObjectCount(), 0) << "a host object was left open";
    hosttest::resetDrawingState();
    DatabaseFixture::TearDown();
  }

  // The records of the link dictionary by key; empty without a link.
  std::map<std::u16string, Record> records() const {
    std::map<std::u16string, Record> found;
    OvDbDictionary* names = nullptr;
    EXPECT_EQ(drawing->getNamedObjectsDictionary(names, OvDb::kForRead), Vorn::eOK);
    OvDbObject* object = nullptr;
    // The link dictionary is open only when getAt succeeds, so it is closed inside this branch,
    // while the named-object dictionary is closed on both paths.
    if (names->getAt(u"OvSheetSetData", object, OvDb::kForRead) == Vorn::eOK) {
      auto* link = OvDbDictionary::cast(object);
      OvDbDictionaryIterator* entries = link->newIterator();
      for (; !entries->done(); entries->next()) {
        OvDbXrecord* record = nullptr;
        EXPECT_EQ(ovdbOpenObject(record, entries->objectId(), OvDb::kForRead), Vorn::eOK);
        ovresbuf* chain = nullptr;
        EXPECT_EQ(record->rbChain(&chain), Vorn::eOK);
        EXPECT_TRUE(chain && !chain->rbnext) << "one value per record";
        Record value{chain->restype, u""};
        // A long becomes decimal digits and any other value is taken as a string, so that one
        // Record type serves both: an update count of 1 reads as {90, "1"}, a layout name as {1,
        // "B"}.
        value.value = chain->restype == 90
                          ? std::u16string(OvString(std::to_string(chain->resval.rlong).c_str()).kwszPtr())
                          : std::u16string(chain->resval.rstring);
        found[entries->name()] = value;
        // The chain belongs to the caller of rbChain. Its string was copied into the map's record
        // before this point, so releasing it here is harmless to the result.
        ovutRelRb(chain);
        record->close();
      }
      delete entries;
      object->close();
    }
    // Left open for reading, this dictionary would keep the next write from upgrading it, and the
    // test would end with an open object.
    names->close();
    return found;
  }
  // True when the write changed the drawing, false when it changed nothing or failed. A null
  // handle means that the caller has none to store.
  bool write(const WCHAR* file, const WCHAR* layout, const OvDbHandle* handle) {
    return ovsm::writeSheetSetLink(drawing.get(), file, layout, handle);
  }

  std::unique_ptr<OvDbDatabase> drawing;
};

// The seven records are the version, the two file names, the layout's name and handle, and the
// count and time of the update. The handle 0x2A is stored as the hexadecimal text "2A", without a
// prefix.
TEST_F(SheetLink, AFirstWriteMakesEveryRecordAndCountsOne) {
  const OvDbHandle handle(0x2A);
  ASSERT_TRUE(write(u"D:\\Sets\\Job.dst", u"B", &handle));
  std::map<std::u16string, Record> link = records();
  // operator[] adds an empty record for a missing key, so a lost UpdateTime would show in the
  // pattern check further down and not in the count of seven.
  const std::u16string time = link[u"UpdateTime"].value;
  EXPECT_EQ(link.size(), 7u);
  EXPECT_EQ(link[u"ShSetVersion"], (Record{90, u"2"}));
  EXPECT_EQ(link[u"ShSetFileName"], (Record{1, u"D:\\Sets\\Job.dst"}));
  EXPECT_EQ(link[u"SheetDwgName"].code, 1);
  EXPECT_EQ(OmString(link[u"SheetDwgName"].value.c_str()).compareNoCase(OmString(dwgPath(u"Plan.dwg").c_str())), 0);
  EXPECT_EQ(link[u"LayoutName"], (Record{1, u"B"}));
  EXPECT_EQ(link[u"LayoutHandle"], (Record{1, u"2A"}));
  EXPECT_EQ(link[u"UpdateCount"], (Record{90, u"1"}));
  // Only the shape of the time can be checked, since its value depends on the clock: the year
  // comes first and the seconds carry exactly three decimals.
  EXPECT_TRUE(std::regex_match(testkit::utf8(time), std::regex(R"(\d{4}/\d\d/\d\d \d\d:\d\d:\d\d\.\d{3})")))
      << testkit::utf8(time);

  OvString file, dwg;
  EXPECT_TRUE(ovsm::readSheetSetLink(drawing.get(), file, &dwg));
  EXPECT_EQ(std::u16string(file.kwszPtr()), u"D:\\Sets\\Job.dst");
  EXPECT_EQ(std::u16string(dwg.kwszPtr()), link[u"SheetDwgName"].value);
}

// The cases run in order on one drawing, so each is compared with what the one before it left. The
// first three match the stored link, in other letter case or without a handle, and the count stays
// 1; a new file name makes it 2 and a new layout name makes it 3.
TEST_F(SheetLink, AnEqualWriteChangesNothingAndADifferentOneCountsUp) {
  const OvDbHandle handle(0x2A);
  ASSERT_TRUE(write(u"D:\\Sets\\Job.dst", u"B", &handle));
  struct Case {
    const char16_t* file;
    const char16_t* layout;
    // When false, a null handle is passed. The third case shows that this alone is no difference,
    // although the link holds a handle.
    bool withHandle;
    bool written;
    const char16_t* count;
  } cases[] = {
      {u"D:\\Sets\\Job.dst", u"B", true, false, u"1"},  {u"d:\\SETS\\job.DST", u"b", true, false, u"1"},
      {u"D:\\Sets\\Job.dst", u"B", false, false, u"1"}, {u"D:\\Sets\\Other.dst", u"B", false, true, u"2"},
      {u"D:\\Sets\\Other.dst", u"C", true, true, u"3"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(write(c.file, c.layout, c.withHandle ? &handle : nullptr), c.written) << testkit::utf8(c.file);
    std::map<std::u16string, Record> link = records();
    EXPECT_EQ(link[u"UpdateCount"].value, c.count);
    EXPECT_EQ(link[u"LayoutHandle"].value, u"2A") << "a write without a handle keeps it";
  }
  EXPECT_EQ(records()[u"ShSetFileName"].value, u"D:\\Sets\\Other.dst");
}

TEST_F(SheetLink, ALinkDictionaryThatCannotBeMadeWritesNothing) {
  // A second reader of the named-object dictionary keeps it from being
  // upgraded to writing.
  OvDbDictionary* names = nullptr;
  ASSERT_EQ(drawing->getNamedObjectsDictionary(names, OvDb::kForRead), Vorn::eOK);
  EXPECT_FALSE(write(u"D:\\Sets\\Job.dst", u"B", nullptr));
  // The reader must be gone before the next write, which would otherwise fail for the same reason
  // as the first and never reach the refused entry.
  names->close();
  EXPECT_TRUE(records().empty());
  // The named-object dictionary refuses the new link dictionary: it is deleted.
  hosttest::failNextSetAt(u"OvSheetSetData", Vorn::ErrorStatus(3));
  EXPECT_FALSE(write(u"D:\\Sets\\Job.dst", u"B", nullptr));
  EXPECT_TRUE(records().empty());
  EXPECT_FALSE(ovsm::writeSheetSetLink(nullptr, u"D:\\Sets\\Job.dst", u"B", nullptr));
  OvString file;
  // Without a link the read fails and leaves the file name empty. The drawing name may be null
  // when the caller does not want it.
  EXPECT_FALSE(ovsm::readSheetSetLink(drawing.get(), file, nullptr));
  EXPECT_TRUE(file.isEmpty());
}

TEST_F(SheetLink, ARecordThatCannotBeAddedIsDeletedAndCountsNoChange) {
  // The link dictionary has to exist first, because writeLinkRecord adds to a dictionary that it
  // is given.
  ASSERT_TRUE(write(u"D:\\Sets\\Job.dst", u"B", nullptr));
  OvDbDictionary* names = nullptr;
  ASSERT_EQ(drawing->getNamedObjectsDictionary(names, OvDb::kForRead), Vorn::eOK);
  OvDbObject* object = nullptr;
  ASSERT_EQ(names->getAt(u"OvSheetSetData", object, OvDb::kForRead), Vorn::eOK);
  names->close();
  // One value serves all three calls and is released once at the end, so writeLinkRecord must not
  // take ownership of it.
  ovresbuf* value = ovutNewRb(1, u"x");
  // The flag is passed by reference through all three calls. It stays false over both failures and
  // turns true only when a record really goes in.
  bool changed = false;
  // A key the dictionary refuses: the new record is nobody's and is deleted.
  ovsm::writeLinkRecord(OvDbDictionary::cast(object), u"", *value, false, changed);
  EXPECT_FALSE(changed);
  hosttest::failNextSetAt(u"Extra", Vorn::ErrorStatus(3));
  ovsm::writeLinkRecord(OvDbDictionary::cast(object), u"Extra", *value, false, changed);
  EXPECT_FALSE(changed);
  // The injected failure applies to one setAt only, so the same key and value now succeed.
  ovsm::writeLinkRecord(OvDbDictionary::cast(object), u"Extra", *value, false, changed);
  EXPECT_TRUE(changed);
  ovutRelRb(value);
  object->close();
  EXPECT_EQ(records()[u"Extra"], (Record{1, u"x"}));
}

TEST_F(SheetLink, RemovingTheLinkTakesTheEntryOutOnce) {
  EXPECT_FALSE(ovsm::removeSheetSetLink(drawing.get()));
  ASSERT_TRUE(write(u"D:\\Sets\\Job.dst", u"B", nullptr));
  // The id is fetched while the entry still exists. Afterwards the name leads nowhere, and only
  // the id can tell whether the dictionary itself was erased or merely unlinked. Looking up an id
  // opens nothing, so there is nothing to close.
  OvDbObjectId link;
  ASSERT_EQ(ovdbDictionaryGetAt(drawing->namedObjectsDictionaryId(), u"OvSheetSetData", link), Vorn::eOK);
  EXPECT_TRUE(ovsm::removeSheetSetLink(drawing.get()));
  EXPECT_TRUE(records().empty());
  EXPECT_TRUE(link.isErased()) << "no ownerless link dictionary stays in the drawing";
  EXPECT_FALSE(ovsm::removeSheetSetLink(drawing.get()));
  EXPECT_FALSE(ovsm::removeSheetSetLink(nullptr));
}

TEST_F(SheetLink, TheLinkSurvivesSavingTheDrawing) {
  const OvDbHandle handle(0x2A);
  ASSERT_TRUE(write(u"D:\\Sets\\Job.dst", u"B", &handle));
  const std::map<std::u16string, Record> before = records();
  ASSERT_EQ(drawing->saveAs(dwgPath(u"Linked.dwg").c_str()), Vorn::eOK);
  drawing = testkit::readDrawing(dwgPath(u"Linked.dwg"));
  // Equality covers UpdateCount and UpdateTime too, so saving and reading back must not count as
  // another write of the link.
  EXPECT_EQ(records(), before);
}

TEST_F(SheetLink, AMovedDrawingReRootsItsSheetSetFile) {
  struct Case {
    const char16_t* storedFile;
    const char16_t* storedDrawing;
    const char16_t* currentDrawing;
    const char16_t* prefix;
    const char16_t* root;
    const char16_t* rerooted;
  } cases[] = {
      {u"C:\\Proj\\Set\\x.dst", u"C:\\Proj\\Sheets\\a.dwg", u"D:\\New\\Proj2\\Sheets\\a.dwg", u"C:\\Proj\\",
       u"D:\\New\\Proj2\\", u"D:\\New\\Proj2\\Set\\x.dst"},
      {u"c:\\PROJ\\x.dst", u"C:\\proj\\a.dwg", u"E:\\a.dwg", u"c:\\PROJ\\", u"E:\\", u"E:\\x.dst"},
      {u"C:\\Proj\\Set\\x.dst", u"C:\\Proj\\Sheets\\a.dwg", u"D:\\Other\\b.dwg", u"C:\\Proj\\", u"", u""},
      {u"C:\\x.dst", u"D:\\a.dwg", u"E:\\a.dwg", u"", u"", u""},
  };
  for (const Case& c : cases) {
    const OvString prefix = ovsm::commonFolderPrefix(c.storedFile, c.storedDrawing);
    EXPECT_EQ(std::u16string(prefix.kwszPtr()), c.prefix) << testkit::utf8(c.currentDrawing);
    // An empty root means that no move can be told: in the third case b.dwg does not end in
    // Sheets\a.dwg, and in the fourth the stored paths share no folder. The re-rooted path is then
    // empty as well.
    const OvString root = ovsm::movedRoot(c.storedDrawing, c.currentDrawing, prefix);
    EXPECT_EQ(std::u16string(root.kwszPtr()), c.root) << testkit::utf8(c.currentDrawing);
    EXPECT_EQ(std::u16string(ovsm::rerootedPath(root, c.storedFile, prefix).kwszPtr()), c.rerooted);
  }
}

TEST_F(SheetLink, TheEditorsDocumentNamesTheDrawing) {
  // The starting text shows that a failed call leaves the caller's string as it was.
  OvString name(u"kept");
  EXPECT_FALSE(ovsm::documentFileName(nullptr, name));
  EXPECT_EQ(std::u16string(name.kwszPtr()), u"kept");
  // No document is registered for the drawing yet, so the name comes from the database's own file.
  ASSERT_TRUE(ovsm::documentFileName(drawing.get(), name));
  EXPECT_EQ(OmString(name.kwszPtr()).compareNoCase(OmString(dwgPath(u"Plan.dwg").c_str())), 0);

  HMODULE core = LoadLibraryW(OVCORE_MODULE_NAME);
  ASSERT_NE(core, nullptr);
  hosttest::addDocument(drawing.get(), u"D:\\Editor\\Shown.dwg");
  // Once an editor document holds the drawing, its name wins over the file that the database was
  // read from.
  ASSERT_TRUE(ovsm::documentFileName(drawing.get(), name));
  EXPECT_EQ(std::u16string(name.kwszPtr()), u"D:\\Editor\\Shown.dwg");
  CComBSTR bstr;
  EXPECT_EQ(ovsm::documentFileNameBstr(drawing.get(), &bstr), S_OK);
  EXPECT_EQ(testkit::text(bstr), u"D:\\Editor\\Shown.dwg");
  EXPECT_EQ(ovsm::documentFileNameBstr(nullptr, &bstr), E_POINTER);
  EXPECT_EQ(ovsm::documentFileNameBstr(drawing.get(), nullptr), E_POINTER);
  // A database with neither a file nor a document has no name to give, which is an ordinary
  // failure and not a pointer error.
  OvDbDatabase unnamed(false, true);
  EXPECT_EQ(ovsm::documentFileNameBstr(&unnamed, &bstr), E_FAIL);
  // The document refers to the fixture's drawing, so it is removed while that drawing still
  // exists, and before the module loaded above is released.
  hosttest::removeDocument(drawing.get());
  FreeLibrary(core);
}

}  // namespace
