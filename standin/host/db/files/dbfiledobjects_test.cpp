// Layouts, named views, xrecords, header values and the in-memory calls
// that sheet drawings need.
#include "host/appservices.h"
#include "host/dbdate.h"
#include "host/dblayout.h"
#include "host/dballoc.h"
#include "host/rxclass.h"
#include "standin/common/text.h"
#include "standin/host/db/files/drawing_fixture.h"
#include "standin/win/testing_system.h"

namespace {

namespace test = standin::host::test;

using FiledObjects = DrawingTest;

// Tests layouts, named views, xrecords, dictionaries, header values and run-time ids mostly in
// memory, with a save and read where a value must survive the file. Objects follow one pattern:
// open by id, change or check, then close, and this helper does so for a layout's name, closing it
// whether or not the name is accepted. Many checks concern what a failed call leaves behind, such
// as an unchanged key, a null output or an object that still belongs to the caller.
Vorn::ErrorStatus rename(const OvDbObjectId& id, const WCHAR* name) {
  OvDbLayout* layout = nullptr;
  Vorn::ErrorStatus status = ovdbOpenObject(layout, id, OvDb::kForWrite);
  if (status != Vorn::eOK) return status;
  status = layout->setLayoutName(name);
  layout->close();
  return status;
}

TEST_F(FiledObjects, RenamingALayoutChecksTheNameAndMovesItsKey) {
  OvDbDatabase db;
  const OvDbObjectId a = test::addLayout(&db, u"A");
  ASSERT_FALSE(test::addLayout(&db, u"B").isNull());
  OvDbObjectId model;
  ASSERT_EQ(ovdbDictionaryGetAt(db.layoutDictionaryId(), u"Model", model), Vorn::eOK);
  // Asking for the dictionary id has already made the model layout and chosen it as current.
  EXPECT_EQ(model, db.currentLayoutId());

  // The cases build on each other. "b" collides with layout B because case does not count. "sheet
  // 1" differs only in case from the name given just before, and is accepted because the key it
  // meets is the layout's own.
  struct Case {
    const WCHAR* name;
    Vorn::ErrorStatus status;
  } cases[] = {{u"", Vorn::eRenameInvalidLayoutName}, {u"b", Vorn::eRenameLayoutAlreadyExists},
               {u"Sheet 1", Vorn::eOK},               {u"sheet 1", Vorn::eOK}};
  for (const WCHAR bad : std::u16string_view(u"\\/:*?\"<>|,;=")) {
    // Each forbidden character is tried alone after a harmless letter, so a refusal can only be
    // due to that character.
    const WCHAR name[] = {u'x', bad, u'\0'};
    SCOPED_TRACE(standin::toUtf8(name));
    EXPECT_EQ(rename(a, name), Vorn::eRenameInvalidLayoutName);
  }
  for (const Case& c : cases) {
    SCOPED_TRACE(standin::toUtf8(c.name));
    EXPECT_EQ(rename(a, c.name), c.status);
  }
  // The model layout keeps its name, even when the new one is valid and free.
  EXPECT_EQ(rename(model, u"Other"), Vorn::eRenameIsModelSpace);
  OvDbObjectId found;
  // The lookup ignores case, so it finds the layout although its last name was written in small
  // letters.
  EXPECT_EQ(ovdbDictionaryGetAt(db.layoutDictionaryId(), u"Sheet 1", found), Vorn::eOK);
  EXPECT_EQ(found, a);
  // A rename moves the entry and leaves no second key under the old name.
  EXPECT_EQ(ovdbDictionaryGetAt(db.layoutDictionaryId(), u"A", found), Vorn::eKeyNotFound);

  OvDbLayout* layout = nullptr;
  ASSERT_EQ(ovdbOpenObject(layout, a, OvDb::kForRead), Vorn::eOK);
  OvString name;
  layout->getLayoutName(name);
  EXPECT_EQ(name, OvString(u"sheet 1"));
  EXPECT_EQ(layout->getBlockTableRecordId(), db.impl()->paperSpace);
  // The layout is open for reading only, so the setter refuses before it changes anything.
  EXPECT_EQ(layout->setLayoutName(u"Z"), Vorn::eNotOpenForWrite);
  layout->close();

  EXPECT_EQ(ovdbSetCurrentLayout(a), Vorn::eOK);
  EXPECT_EQ(db.currentLayoutId(), a);
  // The current layout is now a paper layout, and the tile mode has to change with it.
  EXPECT_FALSE(db.tilemode());
  // The id is valid but names a block table, so the cast to a layout gives null.
  EXPECT_EQ(ovdbSetCurrentLayout(db.blockTableId()), Vorn::eWrongObjectType);
  EXPECT_EQ(ovdbSetCurrentLayout(OvDbObjectId()), Vorn::eNullObjectId);
}

TEST_F(FiledObjects, TheViewIteratorSkipsErasedRecords) {
  OvDbDatabase db;
  const OvDbObjectId layout = test::addLayout(&db, u"A");
  ASSERT_FALSE(test::addNamedView(&db, u"One", layout, u"Plans").isNull());
  const OvDbObjectId two = test::addNamedView(&db, u"Two");
  ASSERT_FALSE(test::addNamedView(&db, u"Three", OvDbObjectId(), nullptr, true).isNull());
  OvDbViewTableRecord* view = nullptr;
  ASSERT_EQ(ovdbOpenObject(view, two, OvDb::kForWrite), Vorn::eOK);
  ASSERT_EQ(view->erase(), Vorn::eOK);
  view->close();

  OvDbViewTable* table = nullptr;
  ASSERT_EQ(db.getViewTable(table, OvDb::kForRead), Vorn::eOK);
  OvDbSymbolTableIterator* it = nullptr;
  // The iterator belongs to the caller, who deletes it after the loop.
  ASSERT_EQ(table->newIterator(it), Vorn::eOK);
  std::vector<std::u16string> names;
  for (; !it->done(); it->step()) {
    OvDbSymbolTableRecord* record = nullptr;
    ASSERT_EQ(it->getRecord(record, OvDb::kForRead), Vorn::eOK);
    OvString name;
    record->getName(name);
    names.push_back(name.kwszPtr());
    // The name was added just above, so a size of 1 picks out the first record, the only one made
    // with both a layout and a category.
    if (auto* named = OvDbViewTableRecord::cast(record); names.size() == 1) {
      OvString category;
      named->getCategoryName(category);
      EXPECT_EQ(category, OvString(u"Plans"));
      EXPECT_EQ(named->layout(), layout);
      EXPECT_FALSE(named->isPaperspaceView());
    }
    record->close();
  }
  delete it;
  EXPECT_EQ(names, (std::vector<std::u16string>{u"One", u"Three"}));
  OvDbObjectId found;
  EXPECT_EQ(ovdbSymbolTableGetAt(table, u"Two", found), Vorn::eKeyNotFound);
  // An erased record keeps its name in the table, and the last argument asks for erased ones too.
  EXPECT_EQ(ovdbSymbolTableGetAt(table, u"Two", found, true), Vorn::eOK);
  EXPECT_EQ(ovdbSymbolTableGetAt(nullptr, u"Two", found), Vorn::eNullObjectPointer);
  table->close();
  // A view record counts as a symbol table record but a layout does not, because layouts live in a
  // dictionary.
  EXPECT_TRUE(OvDbViewTableRecord::desc()->isDerivedFrom(OvDbSymbolTableRecord::desc()));
  EXPECT_FALSE(OvDbLayout::desc()->isDerivedFrom(OvDbSymbolTableRecord::desc()));
}

TEST_F(FiledObjects, AnXrecordHandsOutACopyOfItsChain) {
  OvDbXrecord record;
  ovresbuf* chain = ovutNewRb(1, u"first");
  chain->rbnext = ovutNewRb(90);
  chain->rbnext->resval.rlong = 7;
  ASSERT_EQ(record.setFromRbChain(chain), Vorn::eOK);
  chain->rbnext->resval.rlong = 8;  // the record keeps its own copy
  ovresbuf* copy = nullptr;
  ASSERT_EQ(record.rbChain(&copy), Vorn::eOK);
  ASSERT_NE(copy, nullptr);
  EXPECT_NE(copy, chain);
  EXPECT_EQ(std::u16string(copy->resval.rstring), u"first");
  ASSERT_NE(copy->rbnext, nullptr);
  EXPECT_EQ(copy->rbnext->resval.rlong, 7);
  // The copy must end after its second item and not run on into the chain it was made from.
  EXPECT_EQ(copy->rbnext->rbnext, nullptr);
  EXPECT_EQ(ovutRelRb(copy), 5100);

  ovresbuf* bad = ovutNewRb(0);
  // Group code 0 is refused before the stored values are touched, so the record still counts its
  // two. The refused chain stays with the caller, who releases it.
  EXPECT_EQ(record.setFromRbChain(bad), Vorn::eInvalidInput);
  EXPECT_EQ(record.numValues(), 2);
  ovutRelRb(bad);
  ovutRelRb(chain);
  // A null chain empties the record. Reading it then succeeds with a null pointer, so callers must
  // test the pointer as well as the status.
  ASSERT_EQ(record.setFromRbChain(nullptr), Vorn::eOK);
  ASSERT_EQ(record.rbChain(&copy), Vorn::eOK);
  EXPECT_EQ(copy, nullptr);
}

TEST_F(FiledObjects, DictionaryEntriesAreFoundNamedAndRemovedById) {
  OvDbDatabase db;
  OvDbDictionary* named = nullptr;
  ASSERT_EQ(db.getNamedObjectsDictionary(named, OvDb::kForWrite), Vorn::eOK);
  auto* entry = new OvDbXrecord();
  OvDbObjectId id;
  // The failure is set for "ENTRY" and hits "Entry", so case does not count here either. It
  // strikes once, and the same object can then be added.
  test::failNextSetAt(u"ENTRY", Vorn::eOutOfMemory);
  EXPECT_EQ(named->setAt(u"Entry", entry, id), Vorn::eOutOfMemory);
  EXPECT_EQ(entry->database(), nullptr);  // nothing added
  EXPECT_FALSE(named->has(u"Entry"));
  ASSERT_EQ(named->setAt(u"Entry", entry, id), Vorn::eOK);
  OvDbObjectId again;
  EXPECT_EQ(named->setAt(u"Other", entry, again), Vorn::eDuplicateKey);  // one key per object
  // The same object under the same key in another case is accepted, and the key keeps its first
  // spelling, as nameAt shows below.
  EXPECT_EQ(named->setAt(u"ENTRY", entry, again), Vorn::eOK);
  entry->close();
  WCHAR* key = nullptr;
  ASSERT_EQ(named->nameAt(id, key), Vorn::eOK);
  EXPECT_EQ(std::u16string(key), u"Entry");
  // The buffer with the name belongs to the caller.
  ovutDelBuffer(key);
  EXPECT_EQ(named->nameAt(db.blockTableId(), key), Vorn::eKeyNotFound);
  // A failed lookup sets the pointer to null, so the buffer released above cannot be used again by
  // mistake.
  EXPECT_EQ(key, nullptr);
  OvDbObjectId found;
  EXPECT_EQ(ovdbDictionaryGetAt(named, u"entry", found), Vorn::eOK);
  EXPECT_EQ(found, id);
  // The cast picks the overload that takes a dictionary, since a bare null pointer names no type.
  EXPECT_EQ(ovdbDictionaryGetAt(static_cast<const OvDbDictionary*>(nullptr), u"entry", found),
            Vorn::eNullObjectPointer);
  EXPECT_EQ(named->remove(id), Vorn::eOK);
  EXPECT_EQ(named->remove(id), Vorn::eKeyNotFound);
  EXPECT_FALSE(named->has(u"Entry"));
  named->close();
  // The entry's object stays, without owner, until erased.
  OvDbObject* object = nullptr;
  ASSERT_EQ(ovdbOpenOvDbObject(object, id, OvDb::kForWrite), Vorn::eOK);
  EXPECT_TRUE(object->ownerId().isNull());
  object->erase();
  object->close();
}

TEST_F(FiledObjects, AnObjectUnderAnErasedOwnerIsEffectivelyErased) {
  OvDbDatabase db;
  const OvDbObjectId block = test::addBlock(&db, u"B");
  OvDbBlockTableRecord* record = nullptr;
  ASSERT_EQ(ovdbOpenObject(record, block, OvDb::kForWrite), Vorn::eOK);
  auto* line = new OvDbLine(OvGePoint3d(0, 0, 0), OvGePoint3d(1, 1, 0));
  OvDbObjectId lineId;
  ASSERT_EQ(record->appendOvDbEntity(lineId, line), Vorn::eOK);
  line->close();
  EXPECT_FALSE(lineId.isEffectivelyErased());
  ASSERT_EQ(record->erase(), Vorn::eOK);
  record->close();
  // Erasing the block does not mark the line itself; the effective state is found through its
  // owner.
  EXPECT_FALSE(lineId.isErased());
  EXPECT_TRUE(lineId.isEffectivelyErased());
  // A null id names no object, so it counts as not erased.
  EXPECT_FALSE(OvDbObjectId().isEffectivelyErased());
  // An effectively erased object is not written to a drawing file.
  ASSERT_EQ(db.saveAs(u"T:\\erased.dwg"), Vorn::eOK);
  OvDbDatabase read(false, true);
  ASSERT_EQ(read.readDwgFile(u"T:\\erased.dwg"), Vorn::eOK);
  OvDbObjectId none;
  // The line's handle is unknown in the new database, which shows that the save left the line out
  // with its block.
  EXPECT_EQ(read.getOvDbObjectId(none, false, lineId.handle()), Vorn::eUnknownHandle);
}

TEST_F(FiledObjects, HeaderValuesStartAsTheClockSaysAndComeBack) {
  // 2026-03-14 09:26:53.589 UTC in 100 ns units since 1601.
  standin::win::test::useManualClock(134179540135890000ULL);
  OvDbDatabase db;
  const OvDbDate now(OvDbDate::kInitUniversalTime);
  EXPECT_EQ(now.year(), 2026);
  EXPECT_EQ(now.month(), 3);
  EXPECT_EQ(now.day(), 14);
  EXPECT_EQ(now.hour(), 9);
  EXPECT_EQ(now.minute(), 26);
  EXPECT_EQ(now.second(), 53);
  EXPECT_EQ(now.millisecond(), 589);
  const OvDbDate zero(OvDbDate::kInitZero);
  EXPECT_EQ(zero.julianDay(), 0);
  EXPECT_EQ(zero.msecsPastMidnight(), 0);
  db.setCreationDateUtc(now);
  db.setUpdateDateUtc(now);
  db.setTotalEditingTime(zero);
  db.setUserTimer(zero);
  EXPECT_EQ(db.setFingerprintGuid(u"not a guid"), Vorn::eInvalidInput);
  // The shape is right and only the last digit is wrong, so this needs the check of each digit,
  // while the text above already fails at its first character.
  EXPECT_EQ(db.setFingerprintGuid(u"{00000000-0000-0000-0000-00000000000G}"), Vorn::eInvalidInput);
  ASSERT_EQ(db.setFingerprintGuid(u"{12345678-9ABC-DEF0-1234-56789ABCDEF0}"), Vorn::eOK);
  ASSERT_EQ(db.saveAs(u"T:\\dates.dwg"), Vorn::eOK);
  OvDbDatabase read(false, true);
  ASSERT_EQ(read.readDwgFile(u"T:\\dates.dwg"), Vorn::eOK);
  // Equality to the millisecond is expected, since the clock was set to a time with a fraction of
  // a second.
  EXPECT_EQ(read.creationDateUtc(), now);
  EXPECT_EQ(read.updateDateUtc(), now);
  EXPECT_EQ(read.totalEditingTime(), zero);
  OvString fingerprint;
  read.getFingerprintGuid(fingerprint);
  EXPECT_EQ(fingerprint, OvString(u"{12345678-9ABC-DEF0-1234-56789ABCDEF0}"));
  // The clock is shared by the whole process, so it goes back to real time for the tests that
  // follow.
  standin::win::test::useRealClock();
}

TEST_F(FiledObjects, RunTimeIdsFieldsAndUndoRecording) {
  // A start above the 32-bit range shows that ids are not cut to an int on their way through the
  // calls.
  test::setNextRuntimeId(int64_t{1} << 40);
  OvDbDatabase first;
  OvDbDatabase second;
  EXPECT_EQ(ovdbRuntimeId(&first), int64_t{1} << 40);
  EXPECT_EQ(ovdbRuntimeId(&second), (int64_t{1} << 40) + 1);
  EXPECT_EQ(ovdbRuntimeId(nullptr), 0);
  const int live = test::liveDatabaseCount();
  {
    // The inner scope ends this database's life, which must take it off the live list again.
    OvDbDatabase third(false, true);
    EXPECT_EQ(test::liveDatabaseCount(), live + 1);
  }
  EXPECT_EQ(test::liveDatabaseCount(), live);

  EXPECT_TRUE(first.undoRecording());
  first.disableUndoRecording(true);
  EXPECT_EQ(first.evaluateFields(16), Vorn::eOK);
  // Recording is switched back on before the record is checked, so the false found below must have
  // been stored at the time of the call.
  first.disableUndoRecording(false);
  ASSERT_EQ(test::fieldEvaluations().size(), 1u);
  EXPECT_EQ(test::fieldEvaluations()[0].runtimeId, ovdbRuntimeId(&first));
  EXPECT_EQ(test::fieldEvaluations()[0].context, 16);
  EXPECT_FALSE(test::fieldEvaluations()[0].undoRecording);
  EXPECT_TRUE(first.undoRecording());

  EXPECT_NE(ovdbHostApplicationServices()->vornInternalServices(), nullptr);
  test::setInternalServices(false);
  EXPECT_EQ(ovdbHostApplicationServices()->vornInternalServices(), nullptr);
  // A handle is written as capital hexadecimal digits without a prefix or leading zeros.
  EXPECT_EQ(standin::toUtf8(OvString(OvDbHandle(0x2A5)).kwszPtr()), "2A5");
}

}  // namespace
