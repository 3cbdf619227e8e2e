// Xrefs read for real: resolution through the stored path, the host's
// folder and the file search, overlays inside xrefs and cycles; the graph;
// reads under share modes and from a temporary copy.
#include "host/dbxref.h"

#include "host/appservices.h"
#include "standin/host/db/files/drawing_fixture.h"
#include "standin/host/db/references/testing_references.h"
#include "win/crtfile.h"
#include "win/errors.h"
#include "win/fileapi.h"

namespace {

namespace test = standin::host::test;
using Xrefs = DrawingTest;

// A drawing at path whose xrefs are (name, stored path, overlay) triples.
void drawing(const std::u16string& path, const std::vector<std::tuple<std::u16string, std::u16string, bool>>& xrefs) {
  // The database is gone when this returns, so later reads depend on the file. A failed save ends
  // this helper but not the test.
  OvDbDatabase db;
  for (const auto& [name, stored, overlay] : xrefs) test::addXref(&db, name.c_str(), stored.c_str(), overlay);
  ASSERT_EQ(db.saveAs(path.c_str()), Vorn::eOK);
}

// The pointer belongs to the host database and must not be deleted. Null covers a missing table, a
// missing record and an xref that is not loaded.
OvDbDatabase* xrefOf(OvDbDatabase& db, const WCHAR* name) {
  OvDbBlockTable* table = nullptr;
  OvDbBlockTableRecord* record = nullptr;
  if (db.getBlockTable(table, OvDb::kForRead) != Vorn::eOK) return nullptr;
  OvDbDatabase* xref = nullptr;
  if (table->getAt(name, record, OvDb::kForRead) == Vorn::eOK) {
    xref = record->xrefDatabase();
    record->close();
  }
  table->close();
  return xref;
}

std::u16string str(const WCHAR* text) { return text != nullptr ? text : u"(null)"; }

TEST_F(Xrefs, ResolvingReadsTheFilesAndStopsAtOverlaysInsideAndAtCycles) {
  // Puts a file into lib first, so the folder is there when drawings are saved into it.
  put("lib/.keep", "");
  drawing(u"T:\\lib\\c.dwg", {});
  drawing(u"T:\\lib\\d.dwg", {});
  drawing(u"T:\\found.dwg", {});
  // B refers to C and D (an overlay) beside it, and back to A.
  drawing(u"T:\\lib\\b.dwg", {{u"C", u"c.dwg", false}, {u"D", u"d.dwg", true}, {u"Back", u"..\\a.dwg", false}});
  // One xref for each way a search can end: B by its stored path, Moved by its file name beside
  // the host, Searched by the host's file search, and Missing not at all.
  drawing(u"T:\\a.dwg", {{u"B", u"lib\\b.dwg", false},
                         {u"Moved", u"Q:\\gone\\found.dwg", false},
                         {u"Searched", u"searched.dwg", false},
                         {u"Missing", u"missing.dwg", false}});
  // The file lies in neither of the places tried first, so the added search folder is what finds
  // it.
  put("search/searched.dwg", bytes("found.dwg"));
  test::addSearchFolder(u"T:\\search");

  OvDbDatabase a(false, true);
  ASSERT_EQ(a.readDwgFile(u"T:\\a.dwg", _SH_DENYWR), Vorn::eOK);
  ASSERT_EQ(ovdbResolveCurrentXRefs(&a, true, false), Vorn::eOK);
  OvDbDatabase* b = xrefOf(a, u"B");
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(str(ovdbOriginalXrefFullPathFor(b)), u"T:\\lib\\b.dwg");
  ASSERT_NE(xrefOf(*b, u"C"), nullptr);
  EXPECT_EQ(str(ovdbOriginalXrefFullPathFor(xrefOf(*b, u"C"))), u"T:\\lib\\c.dwg");
  EXPECT_EQ(xrefOf(*b, u"D"), nullptr);     // an overlay inside an xref
  EXPECT_EQ(xrefOf(*b, u"Back"), nullptr);  // the host drawing again
  // The stored path is gone; the file name in the host's folder is taken.
  ASSERT_NE(xrefOf(a, u"Moved"), nullptr);
  EXPECT_EQ(str(ovdbOriginalXrefFullPathFor(xrefOf(a, u"Moved"))), u"T:\\found.dwg");
  ASSERT_NE(xrefOf(a, u"Searched"), nullptr);
  EXPECT_EQ(str(ovdbOriginalXrefFullPathFor(xrefOf(a, u"Searched"))), u"T:\\search\\searched.dwg");
  EXPECT_EQ(xrefOf(a, u"Missing"), nullptr);
  // The overlay D and the cycle through Back are left unread as well, but they give no notice.
  EXPECT_EQ(test::xrefNotices(), std::vector<std::u16string>{u"Missing"});
  // The top drawing was not loaded as an xref, so it has no such path: one overload gives empty
  // text, the other eKeyNotFound.
  EXPECT_EQ(str(ovdbOriginalXrefFullPathFor(&a)), u"");
  OvString path;
  EXPECT_EQ(ovdbOriginalXrefFullPathFor(&a, path), Vorn::eKeyNotFound);
  EXPECT_EQ(ovdbOriginalXrefFullPathFor(b, path), Vorn::eOK);

  // The graph: A, its four xrefs, then B's three.
  OvDbXrefGraph graph;
  ASSERT_EQ(ovdbGetHostDwgXrefGraph(&a, graph, false), Vorn::eOK);
  // One node for the host, four for its xrefs and three below B make eight. Missing, D and Back
  // count although they have no database.
  ASSERT_EQ(graph.numNodes(), 8);
  OvDbXrefGraphNode* root = graph.rootNode();
  EXPECT_EQ(root->database(), &a);
  ASSERT_EQ(root->numOut(), 4);
  EXPECT_EQ(str(root->out(0)->name()), u"B");
  EXPECT_EQ(root->out(0)->database(), b);
  EXPECT_FALSE(root->out(0)->isNested());
  // Edges follow the order in which the xrefs were added, so index 3 is Missing.
  EXPECT_EQ(root->out(3)->database(), nullptr);
  ASSERT_EQ(root->out(0)->numOut(), 3);
  EXPECT_TRUE(root->out(0)->out(0)->isNested());
  EXPECT_EQ(root->out(0)->out(1)->database(), nullptr);
  EXPECT_EQ(graph.xrefNode(b), root->out(0));

  // Resolving again keeps the loaded drawings and loads one found since.
  put("missing.dwg", bytes("found.dwg"));
  ASSERT_EQ(ovdbResolveCurrentXRefs(&a, true, false), Vorn::eOK);
  // The same pointer as before shows that B was kept and not read a second time.
  EXPECT_EQ(xrefOf(a, u"B"), b);
  EXPECT_NE(xrefOf(a, u"Missing"), nullptr);
}

TEST_F(Xrefs, QuietResolutionGivesNoNoticeAndUnloadedXrefsStayUnread) {
  drawing(u"T:\\b.dwg", {});
  OvDbDatabase a;
  // The file b.dwg exists and the last flag marks the xref as unloaded, so a null database later
  // means it was passed over, not that it was missing.
  test::addXref(&a, u"B", u"b.dwg", false, true);
  test::addXref(&a, u"Missing", u"missing.dwg");
  ASSERT_EQ(a.saveAs(u"T:\\a.dwg"), Vorn::eOK);
  ovdbHostApplicationServices()->setXrefNotification(0);
  ASSERT_EQ(ovdbResolveCurrentXRefs(&a), Vorn::eOK);
  EXPECT_EQ(xrefOf(a, u"B"), nullptr);
  EXPECT_TRUE(test::xrefNotices().empty());
  EXPECT_EQ(ovdbResolveCurrentXRefs(nullptr), Vorn::eNullObjectPointer);
  OvDbXrefGraph graph;
  EXPECT_EQ(ovdbGetHostDwgXrefGraph(nullptr, graph), Vorn::eNullObjectPointer);
  // The null database is refused, yet the graph can still be used and is empty.
  EXPECT_EQ(graph.numNodes(), 0);
}

TEST_F(Xrefs, ShareModesMeetOpensElsewhere) {
  drawing(u"T:\\held.dwg", {});
  // This handle has write access and shares everything. A reader that denies writing conflicts
  // with it, while a reader that denies nothing does not, which the next two reads show.
  HANDLE writer = CreateFileW(u"T:\\held.dwg", GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                              OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(writer, INVALID_HANDLE_VALUE);
  OvDbDatabase db(false, true);
  EXPECT_EQ(db.readDwgFile(u"T:\\held.dwg", _SH_DENYWR), Vorn::eFileSharingViolation);
  EXPECT_EQ(db.readDwgFile(u"T:\\held.dwg", _SH_DENYNO), Vorn::eOK);

  // A copy in a temporary folder reads whatever the holder does.
  OvDbDatabase* copy = nullptr;
  ASSERT_EQ(ovdbiOpenDwgInTempFolder(u"T:\\held.dwg", copy), Vorn::eOK);
  const WCHAR* copyName = nullptr;
  copy->getFilename(copyName);
  const std::u16string copyPath = str(copyName);
  EXPECT_NE(copyPath, u"T:\\held.dwg");
  EXPECT_NE(GetFileAttributesW(copyPath.c_str()), INVALID_FILE_ATTRIBUTES);
  // The database is deleted before its file. That DeleteFileW succeeds afterwards shows that the
  // copy outlives the database, so whoever asked for it has to remove it.
  delete copy;
  EXPECT_TRUE(DeleteFileW(copyPath.c_str()));
  CloseHandle(writer);

  // A share mode of 0 lets nobody else open the file, so even the read that denies nothing is
  // refused.
  HANDLE exclusive =
      CreateFileW(u"T:\\held.dwg", GENERIC_READ, 0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  EXPECT_EQ(db.readDwgFile(u"T:\\held.dwg", _SH_DENYNO), Vorn::eFileSharingViolation);
  CloseHandle(exclusive);

  // One open is made to fail with access denied, which must be reported differently from a sharing
  // conflict.
  standin::win::test::failOpens(u"T:\\held.dwg", 1, ERROR_ACCESS_DENIED);
  EXPECT_EQ(db.readDwgFile(u"T:\\held.dwg", _SH_DENYWR), Vorn::eFileAccessErr);
  test::failNextRead(Vorn::eDwgShareReadAccess);
  EXPECT_EQ(db.readDwgFile(u"T:\\held.dwg", _SH_DENYWR), Vorn::eDwgShareReadAccess);
  EXPECT_EQ(db.readDwgFile(u"T:\\held.dwg", 0x25), Vorn::eInvalidInput);
  EXPECT_EQ(db.readDwgFile(u"T:\\missing.dwg", _SH_DENYWR), Vorn::eFileNotFound);
  EXPECT_EQ(ovdbiOpenDwgInTempFolder(u"T:\\missing.dwg", copy), Vorn::eFileNotFound);
  // The pointer still held the address of the deleted database, so null here shows that a failed
  // call clears it.
  EXPECT_EQ(copy, nullptr);
}

TEST_F(Xrefs, AFileHeldForWriteByAnotherProcessIsReadFromACopy) {
  drawing(u"T:\\held.dwg", {});
  // The holder shares both reading and writing, so what blocks the first read is the reader's own
  // refusal of writers.
  standin::win::test::FileHeldElsewhere writer(u"T:\\held.dwg", GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE);
  ASSERT_TRUE(writer.opened());
  OvDbDatabase db(false, true);
  EXPECT_EQ(db.readDwgFile(u"T:\\held.dwg", _SH_DENYWR), Vorn::eFileSharingViolation);
  OvDbDatabase* copy = nullptr;
  ASSERT_EQ(ovdbiOpenDwgInTempFolder(u"T:\\held.dwg", copy), Vorn::eOK);
  const WCHAR* copyName = nullptr;
  copy->getFilename(copyName);
  const std::u16string copyPath = str(copyName);
  delete copy;
  EXPECT_TRUE(DeleteFileW(copyPath.c_str()));
  writer.end();
  // The read that failed before works once the holder has ended, on the same database object, so a
  // refused read leaves it usable.
  EXPECT_EQ(db.readDwgFile(u"T:\\held.dwg", _SH_DENYWR), Vorn::eOK);
}

TEST_F(Xrefs, SaveDataAndTheCurrentDatabase) {
  drawing(u"T:\\a.dwg", {});
  OvDbDatabase db(false, true);
  ASSERT_EQ(db.readDwgFile(u"T:\\a.dwg", _SH_DENYWR), Vorn::eOK);
  // Changes the name that getFilename reports and leaves originalFileName at the path the drawing
  // was read from.
  ASSERT_EQ(OvDbImpDatabase::updateSaveData(&db, u"T:\\shown.dwg"), Vorn::eOK);
  const WCHAR* name = nullptr;
  db.getFilename(name);
  EXPECT_EQ(str(name), u"T:\\shown.dwg");
  EXPECT_EQ(str(db.originalFileName()), u"T:\\a.dwg");
  EXPECT_EQ(OvDbImpDatabase::updateSaveData(&db, u""), Vorn::eInvalidInput);
  OvDbImpDatabase::toCurrent(&db, true);
  EXPECT_EQ(ovdbHostApplicationServices()->workingDatabase(), &db);
  // Clears the working database again before db goes out of scope, so the services do not keep a
  // pointer to a destroyed object.
  OvDbImpDatabase::toCurrent(nullptr, true);
  EXPECT_EQ(ovdbHostApplicationServices()->workingDatabase(), nullptr);
}

}  // namespace
