// Drawing files: magics and releases, what a drawing holds coming back, the
// replace at the end of a save, and malformed files refused whole.
#include <map>
#include <string>

#include "host/rxclass.h"
#include "standin/common/text.h"

#include "host/db2dpolyline.h"
#include "host/db3dpolyline.h"
#include "host/dblayout.h"
#include "standin/host/db/files/drawing_fixture.h"

namespace {

namespace test = standin::host::test;

// Saves drawings through the database's own calls, reads them back and compares statuses, raw
// bytes and a text of each object. Broken inputs are made from a good saved file by finding a key
// and replacing the value after it, as this helper does with the six-character magic and the
// $RELEASE line, so the two can be made to disagree. Failures on the way to the disk are injected
// just before the call they should hit. After a refused read or save, the tests check that the
// database or the target file is as it was.
std::string withMagicAndRelease(std::string file, const std::string& magic, const std::string& release) {
  file.replace(0, 6, magic);
  const std::string key = "$RELEASE\n 70\n";
  const size_t at = file.find(key) + key.size();
  file.replace(at, file.find('\n', at) - at, release);
  return file;
}

using DrawingFiles = DrawingTest;

TEST_F(DrawingFiles, EachReleaseIsWrittenWithItsMagicAndReadBack) {
  const std::map<OvDb::OvDbDwgVersion, std::string> magics = {
      {OvDb::kDwgVersion21, "OV1014"}, {OvDb::kDwgVersion23, "OV1015"}, {OvDb::kDwgVersion25, "OV1018"},
      {OvDb::kDwgVersion27, "OV1021"}, {OvDb::kDwgVersion29, "OV1024"}, {OvDb::kDwgVersion31, "OV1027"}};
  for (const auto& [release, magic] : magics) {
    SCOPED_TRACE(magic);
    ASSERT_EQ(test::writeDrawing(u"T:\\r.dwg", {u"A"}, release), Vorn::eOK);
    EXPECT_EQ(bytes("r.dwg").substr(0, 6), magic);
    OvDbDatabase db(false, true);
    // A fresh database is read into for each release, so the version below can only come from the
    // file.
    ASSERT_EQ(db.readDwgFile(u"T:\\r.dwg", OvDbDatabase::kTryReadShared, true), Vorn::eOK);
    EXPECT_EQ(db.originalFileVersion(), release);
    const WCHAR* name = nullptr;
    db.getFilename(name);
    EXPECT_EQ(std::u16string(name), u"T:\\r.dwg");
  }
  OvDbDatabase db;
  // The file name is good, so the refusal comes from the release, which has no magic to write.
  EXPECT_EQ(db.saveAs(u"T:\\r.dwg", false, static_cast<OvDb::OvDbDwgVersion>(33)), Vorn::eInvalidInput);
}

TEST_F(DrawingFiles, MagicAndHeaderDecideTheStatus) {
  ASSERT_EQ(test::writeDrawing(u"T:\\good.dwg", {u"A"}), Vorn::eOK);
  const std::string good = bytes("good.dwg");
  // An unknown magic is accepted as long as the release is unknown as well. A known one on either
  // side must match the other, or the drawing is improperly read. Content without a magic followed
  // by a header section is a bad header. The release counts only for cases that read successfully.
  struct Case {
    const char* name;
    std::string content;
    Vorn::ErrorStatus status;
    int release;
  } cases[] = {
      {"newer magic and release", withMagicAndRelease(good, "OV1032", "33"), Vorn::eOK, 33},
      {"older magic and release", withMagicAndRelease(good, "OV1012", "19"), Vorn::eOK, 19},
      {"known magic over another release", withMagicAndRelease(good, "OV1014", "31"),
       Vorn::eDwgObjectImproperlyRead, 0},
      {"unknown magic over a known release", withMagicAndRelease(good, "OV1032", "31"),
       Vorn::eDwgObjectImproperlyRead, 0},
      {"a text file", "Hello, drawing\n", Vorn::eBadDwgHeader, 0},
      {"magic without header", "OV1027", Vorn::eBadDwgHeader, 0},
      {"magic and another section", "OV1027  0\nSECTION\n  2\nOBJECTS\n", Vorn::eBadDwgHeader, 0},
      {"empty file", "", Vorn::eBadDwgHeader, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    put("case.dwg", c.content);
    OvDbDatabase db(false, true);
    EXPECT_EQ(db.readDwgFile(u"T:\\case.dwg"), c.status);
    if (c.status == Vorn::eOK) {
      EXPECT_EQ(db.originalFileVersion(), c.release);
    }
  }
  OvDbDatabase db(false, true);
  EXPECT_EQ(db.readDwgFile(u"T:\\missing.dwg"), Vorn::eFileNotFound);
  // An empty name is refused before the disk is asked, so it differs from a missing file.
  EXPECT_EQ(db.readDwgFile(u""), Vorn::eInvalidInput);
}

TEST_F(DrawingFiles, ObjectsComeBackWithHandlesOwnersAndValuesAlsoFromACopy) {
  OvDbDatabase original;
  fill(original);
  ASSERT_EQ(original.saveAs(u"T:\\sheet.dwg", false, OvDb::kDwgVersion29), Vorn::eOK);
  const std::map<uint64_t, std::string> expected = objectTexts(original);
  // The same bytes under another folder and name must give the same objects, which shows that
  // nothing read depends on where the file lies.
  put("elsewhere/copy.dwg", bytes("sheet.dwg"));

  for (const WCHAR* path : {u"T:\\sheet.dwg", u"T:\\elsewhere\\copy.dwg"}) {
    OvDbDatabase db(false, true);
    ASSERT_EQ(db.readDwgFile(path), Vorn::eOK);
    EXPECT_EQ(objectTexts(db), expected);
    EXPECT_EQ(db.handseed(), original.handseed());
    OvString fingerprint;
    db.getFingerprintGuid(fingerprint);
    EXPECT_EQ(fingerprint, OvString(u"{0A1B2C3D-4E5F-6071-8293-A4B5C6D7E8F9}"));
    EXPECT_EQ(db.creationDateUtc(), original.creationDateUtc());
    // The milliseconds are checked by themselves, to show that the stored date is not cut to whole
    // seconds.
    EXPECT_EQ(db.creationDateUtc().millisecond(), 589);

    // Layouts by name, the link's records by key and value.
    std::vector<std::u16string> layouts;
    OvDbDictionary* dictionary = nullptr;
    ASSERT_EQ(db.getLayoutDictionary(dictionary, OvDb::kForRead), Vorn::eOK);
    std::unique_ptr<OvDbDictionaryIterator> it(dictionary->newIterator());
    for (; !it->done(); it->next()) layouts.push_back(it->name());
    dictionary->close();
    // The comparison includes the iterator's order. "Model" is in the list because
    // makeLayoutDictionary adds it to each new dictionary.
    EXPECT_EQ(layouts, (std::vector<std::u16string>{u"A", u"B", u"C", u"Model"}));

    OvDbObjectId linkId, recordId;
    ASSERT_EQ(ovdbDictionaryGetAt(db.namedObjectsDictionaryId(), u"OvSheetSetData", linkId), Vorn::eOK);
    ASSERT_EQ(ovdbDictionaryGetAt(linkId, u"ShSetFileName", recordId), Vorn::eOK);
    OvDbXrecord* record = nullptr;
    ASSERT_EQ(ovdbOpenObject(record, recordId, OvDb::kForRead), Vorn::eOK);
    ovresbuf* chain = nullptr;
    ASSERT_EQ(record->rbChain(&chain), Vorn::eOK);
    // The record can be closed before the chain is read, because rbChain hands out a copy that the
    // test releases itself.
    record->close();
    ASSERT_NE(chain, nullptr);
    EXPECT_EQ(chain->restype, 1);
    EXPECT_EQ(std::u16string(chain->resval.rstring), u"T:\\Sets\\Tower.dst");
    ovutRelRb(chain);

    // The view table's records by name, in their table.
    OvDbObjectId north;
    ASSERT_EQ(ovdbSymbolTableGetAt(db.viewTableId(), u"North", north), Vorn::eOK);
    OvDbViewTableRecord* view = nullptr;
    ASSERT_EQ(ovdbOpenObject(view, north, OvDb::kForRead), Vorn::eOK);
    EXPECT_TRUE(view->isPaperspaceView());
    EXPECT_TRUE(view->isViewAssociatedToViewport());
    // A null id here would mean that the view's reference to its layout was lost on the way
    // through the file.
    EXPECT_FALSE(view->layout().isNull());
    view->close();

    // Entities are back in their blocks, in order.
    OvDbBlockTableRecord* model = nullptr;
    ASSERT_EQ(ovdbOpenObject(model, db.currentSpaceId(), OvDb::kForRead), Vorn::eOK);
    ASSERT_EQ(model->entityIds().size(), 1u);
    OvDbCircle* circle = nullptr;
    ASSERT_EQ(ovdbOpenObject(circle, model->entityIds()[0], OvDb::kForRead), Vorn::eOK);
    EXPECT_DOUBLE_EQ(circle->radius(), 2.5);
    // The circle must name the block as its owner as well as appear in the block's list; the two
    // are separate links.
    EXPECT_EQ(circle->ownerId(), db.currentSpaceId());
    circle->close();
    model->close();
    OvDbObjectId title;
    ASSERT_EQ(ovdbSymbolTableGetAt(db.blockTableId(), u"Title", title), Vorn::eOK);
    OvDbBlockTableRecord* block = nullptr;
    ASSERT_EQ(ovdbOpenObject(block, title, OvDb::kForRead), Vorn::eOK);
    EXPECT_EQ(block->entityIds().size(), 1u);
    block->close();
  }
}

TEST_F(DrawingFiles, ADrawingReadAndSavedAgainGivesTheSameBytes) {
  OvDbDatabase original;
  fill(original);
  ASSERT_EQ(original.saveAs(u"T:\\first.dwg"), Vorn::eOK);
  OvDbDatabase db(false, true);
  ASSERT_EQ(db.readDwgFile(u"T:\\first.dwg"), Vorn::eOK);
  ASSERT_EQ(db.saveAs(u"T:\\second.dwg"), Vorn::eOK);
  // Equal bytes mean that a read loses nothing the writer puts out, and that the writer adds
  // nothing that varies from save to save.
  EXPECT_EQ(bytes("second.dwg"), bytes("first.dwg"));
  EXPECT_EQ(bytes("first.dwg").substr(0, 6), "OV1027");
}

TEST_F(DrawingFiles, ASaveReplacesTheTargetOnlyWhenComplete) {
  ASSERT_EQ(test::writeDrawing(u"T:\\a.dwg", {u"Old"}), Vorn::eOK);
  const std::string old = bytes("a.dwg");
  OvDbDatabase db;
  fill(db);

  // This failure strikes before any file is written, the next one at a rename, when the partial
  // file is already complete. The target must hold its old bytes in both cases.
  test::failNextSave(Vorn::eFileAccessErr);
  EXPECT_EQ(db.saveAs(u"T:\\a.dwg", true), Vorn::eFileAccessErr);
  EXPECT_EQ(bytes("a.dwg"), old);
  standin::win::test::failMoves(u"*a.dwg", 1, 5);
  EXPECT_EQ(db.saveAs(u"T:\\a.dwg", true), Vorn::eFileAccessErr);
  EXPECT_EQ(bytes("a.dwg"), old);
  // The folder does not exist, so creating the partial file fails and the save ends there.
  EXPECT_EQ(db.saveAs(u"T:\\missing\\a.dwg"), Vorn::eFileAccessErr);

  // With the back-up flag the old file stays as a.bak; without, it is gone.
  ASSERT_EQ(db.saveAs(u"T:\\a.dwg", true), Vorn::eOK);
  EXPECT_EQ(bytes("a.bak"), old);
  EXPECT_NE(bytes("a.dwg"), old);
  // The earlier back-up is removed so that the check after the next save can tell whether that
  // save made one.
  std::filesystem::remove(host("a.bak"));
  ASSERT_EQ(db.saveAs(u"T:\\a.dwg", false), Vorn::eOK);
  EXPECT_FALSE(std::filesystem::exists(host("a.bak")));
  // This covers the failed saves above as well as the good ones: none may leave its partial file
  // behind.
  for (const auto& entry : std::filesystem::directory_iterator(root)) {
    EXPECT_EQ(entry.path().filename().string().find("partial"), std::string::npos) << entry.path();
  }
}

TEST_F(DrawingFiles, ObjectsTheFormatCannotGiveBackStopTheSave) {
  ASSERT_EQ(test::writeDrawing(u"T:\\a.dwg", {u"Old"}), Vorn::eOK);
  const std::string old = bytes("a.dwg");
  OvGePoint3dArray points;
  points.append(OvGePoint3d(0, 0, 0));
  points.append(OvGePoint3d(1, 2, 3));
  auto* polyline3d = new OvDb3dPolyline(OvDb::k3dSimplePoly, points);  // shares "POLYLINE" with the 2D one
  // The polyline is in no database yet, so the vertex stays unregistered and belongs to the
  // polyline alone until later.
  auto* polyline2d = new OvDb2dPolyline();
  ASSERT_EQ(polyline2d->appendVertex(new OvDb2dVertex()), Vorn::eOK);  // written inline, after a group 0
  for (OvDbEntity* entity : std::initializer_list<OvDbEntity*>{polyline3d, polyline2d}) {
    SCOPED_TRACE(standin::toUtf8(entity->isA()->name()));
    // Each entity gets its own database, so that a refusal can only be due to the entity named in
    // the trace.
    OvDbDatabase db;
    OvDbBlockTableRecord* model = nullptr;
    ASSERT_EQ(ovdbOpenObject(model, db.currentSpaceId(), OvDb::kForWrite), Vorn::eOK);
    ASSERT_EQ(model->appendOvDbEntity(entity), Vorn::eOK);
    entity->close();
    model->close();
    // The status comes while the text is built in memory, before any file work, which is why the
    // target is unchanged and no back-up appears despite the flag.
    EXPECT_EQ(db.saveAs(u"T:\\a.dwg", true), Vorn::eNotImplementedYet);
    EXPECT_EQ(bytes("a.dwg"), old);
    EXPECT_FALSE(std::filesystem::exists(host("a.bak")));
  }
}

TEST_F(DrawingFiles, MalformedFilesGiveAStatusAndLeaveTheDatabaseAsItWas) {
  OvDbDatabase original;
  fill(original);
  ASSERT_EQ(original.saveAs(u"T:\\sheet.dwg"), Vorn::eOK);
  const std::string good = bytes("sheet.dwg");
  std::vector<std::pair<std::string, std::string>> cases;
  // The cuts fall at 0, 64, 128 and so on, always short of the full size, so no case is the good
  // file itself.
  for (size_t size = 0; size < good.size(); size += 64) cases.emplace_back("cut at " + std::to_string(size), good.substr(0, size));
  std::string unknown = good;
  unknown.replace(unknown.find("\nCIRCLE\n"), 8, "\nTORUS\n");
  cases.emplace_back("unknown class", unknown);
  // The second object (handle 2) given the first one's handle.
  std::string duplicate = good;
  // The newline after the 2 makes the match exact, so a longer handle that starts with 2 is not
  // taken by mistake.
  const size_t second = duplicate.find("  5\n2\n");
  ASSERT_NE(second, std::string::npos);
  duplicate.replace(second, 6, "  5\n1\n");
  cases.emplace_back("duplicate handle", duplicate);
  cases.emplace_back("bad group code", std::string(good).replace(good.find("  5\n"), 4, "  x\n"));
  // Two keys of the link dictionary naming one record.
  std::string twoKeys = good;
  // The lambda looks at the current text on each call, and gives the position just after the key,
  // where the value starts.
  auto valueAfter = [&](const std::string& key) { return twoKeys.find(key) + key.size(); };
  const size_t first = valueAfter("  3\nLayoutHandle\n350\n");
  const std::string firstHandle = twoKeys.substr(first, twoKeys.find('\n', first) - first);
  const size_t other = valueAfter("  3\nLayoutName\n350\n");
  twoKeys.replace(other, twoKeys.find('\n', other) - other, firstHandle);
  cases.emplace_back("one object under two keys", twoKeys);
  std::string seed = good;
  const std::string seedKey = "$HANDSEED\n  5\n";
  const size_t seedAt = seed.find(seedKey) + seedKey.size();
  // Sixteen F digits are the largest 64-bit value, so no higher handle could follow.
  seed.replace(seedAt, seed.find('\n', seedAt) - seedAt, "FFFFFFFFFFFFFFFF");
  cases.emplace_back("handle seed past the handles' range", seed);

  OvDbDatabase db(false, true);
  // One database goes through all the cases, so any trace left by one failed read would add up and
  // show in the final comparison.
  ASSERT_EQ(db.readDwgFile(u"T:\\sheet.dwg"), Vorn::eOK);
  const std::map<uint64_t, std::string> before = objectTexts(db);
  const int databases = test::liveDatabaseCount();
  for (const auto& [name, content] : cases) {
    SCOPED_TRACE(name);
    put("bad.dwg", content);
    const Vorn::ErrorStatus status = db.readDwgFile(u"T:\\bad.dwg");
    // Which status comes depends on where the damage lies: an early cut leaves no complete header,
    // a later one a header with broken contents.
    EXPECT_TRUE(status == Vorn::eBadDwgHeader || status == Vorn::eDwgObjectImproperlyRead) << status;
    // Objects opened by a read that then fails must be closed again, or the next read would be
    // refused with eWasOpenForRead.
    EXPECT_EQ(test::openObjectCount(), 0);
    EXPECT_EQ(test::liveDatabaseCount(), databases);
  }
  EXPECT_EQ(objectTexts(db), before);
  const WCHAR* name = nullptr;
  db.getFilename(name);
  // The name of the bad file must not stick, since the file name is set only after a successful
  // read.
  EXPECT_EQ(std::u16string(name), u"T:\\sheet.dwg");

  test::failNextRead(Vorn::eFileAccessErr);
  EXPECT_EQ(db.readDwgFile(u"T:\\sheet.dwg"), Vorn::eFileAccessErr);
  // The injected failure is used up by one read, and the same database can still read a good file
  // after all the refusals.
  EXPECT_EQ(db.readDwgFile(u"T:\\sheet.dwg"), Vorn::eOK);
}

}  // namespace
