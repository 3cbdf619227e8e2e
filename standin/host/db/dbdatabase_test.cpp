#include "host/dbdatabase.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "host/appservices.h"
#include "host/dbaudit.h"
#include "host/dbcircle.h"
#include "host/dbdict.h"
#include "host/dbdictvar.h"
#include "host/dbline.h"
#include "host/dbmodeler.h"
#include "host/dbsymtb.h"
#include "standin/host/rx/testing.h"
#include "standin/host/db/testing_db.h"
#include "win/libloader.h"

namespace {

namespace test = standin::host::test;

// Copies the value into a string and releases the buffer with delete[], because
// getDictionaryVariable allocates it with new[]. A return of 0 becomes "<unset>", so a missing
// variable can be told from an empty one.
std::u16string variable(OvDbDatabase* db, const WCHAR* name) {
  WCHAR* value = nullptr;
  if (getDictionaryVariable(db, name, value) == 0) return u"<unset>";
  std::u16string text = value;
  delete[] value;
  return text;
}

TEST(HostDbDatabase, ModelSpaceHoldsTheAppendedEntitiesInOrder) {
  OvDbDatabase db;
  OvDbBlockTable* table = nullptr;
  ASSERT_EQ(db.getBlockTable(table, OvDb::kForRead), Vorn::eOK);
  OvDbBlockTableRecord* space = nullptr;
  ASSERT_EQ(table->getAt(OVDB_MODEL_SPACE, space, OvDb::kForWrite), Vorn::eOK);
  EXPECT_TRUE(table->has(u"*model_space"));  // names compare without case
  EXPECT_TRUE(table->has(OVDB_PAPER_SPACE));
  table->close();
  // A fresh database has model space as its current space, which the next test uses to open it by
  // id.
  EXPECT_EQ(space->objectId(), db.currentSpaceId());
  OvDbObjectId lineId, circleId, erasedId;
  ASSERT_EQ(space->appendOvDbEntity(lineId, new OvDbLine()), Vorn::eOK);
  auto* erased = new OvDbCircle();
  ASSERT_EQ(space->appendOvDbEntity(erasedId, erased), Vorn::eOK);
  // The circle is erased before the iterator is created, so the walk below must leave it out and
  // yield the line and then the second circle.
  erased->erase();
  erased->close();
  ASSERT_EQ(space->appendOvDbEntity(circleId, new OvDbCircle()), Vorn::eOK);
  EXPECT_EQ(space->appendOvDbEntity(nullptr), Vorn::eNullEntityPointer);

  OvDbBlockTableRecordIterator* iterator = nullptr;
  ASSERT_EQ(space->newIterator(iterator), Vorn::eOK);
  std::vector<OvDbObjectId> seen;
  for (; !iterator->done(); iterator->step()) {
    OvDbObjectId id;
    iterator->getEntityId(id);
    seen.push_back(id);
  }
  // The caller owns the iterator that newIterator hands out.
  delete iterator;
  EXPECT_EQ(seen, (std::vector<OvDbObjectId>{lineId, circleId}));
  OvDbLine* line = nullptr;
  ASSERT_EQ(ovdbOpenObject(line, lineId, OvDb::kForWrite), Vorn::eWasOpenForWrite);  // still open from the append
  space->close();
}

TEST(HostDbDatabase, AnEntityOwnedByModelSpaceKnowsItsOwner) {
  OvDbDatabase db;
  OvDbBlockTableRecord* space = nullptr;
  ASSERT_EQ(ovdbOpenObject(space, db.currentSpaceId(), OvDb::kForWrite), Vorn::eOK);
  auto* line = new OvDbLine();
  space->appendOvDbEntity(line);
  EXPECT_EQ(line->ownerId(), db.currentSpaceId());
  EXPECT_EQ(line->database(), &db);
  line->close();
  space->close();
  // A record that is only open for read takes no entities.
  ASSERT_EQ(ovdbOpenObject(space, db.currentSpaceId(), OvDb::kForRead), Vorn::eOK);
  // A stack object works here because the append is refused: it gets no id, and the database never
  // takes it over.
  OvDbLine another;
  EXPECT_EQ(space->appendOvDbEntity(&another), Vorn::eNotOpenForWrite);
  EXPECT_TRUE(another.objectId().isNull());
  space->close();
}

TEST(HostDbDictionary, KeysCompareWithoutCaseAndEntriesKeepTheirOrder) {
  OvDbDatabase db;
  OvDbDictionary* named = nullptr;
  ASSERT_EQ(db.getNamedObjectsDictionary(named, OvDb::kForWrite), Vorn::eOK);
  OvDbObjectId b, a;
  ASSERT_EQ(named->setAt(u"Beta", new OvDbDictionary(), b), Vorn::eOK);
  ASSERT_EQ(named->setAt(u"alpha", new OvDbDictionary(), a), Vorn::eOK);
  OvDbObjectId found;
  EXPECT_EQ(named->getAt(u"BETA", found), Vorn::eOK);
  EXPECT_EQ(found, b);
  // A well-formed key that is absent gives eKeyNotFound, while a null or empty key gives
  // eInvalidKey.
  EXPECT_EQ(named->getAt(u"gamma", found), Vorn::eKeyNotFound);
  EXPECT_EQ(named->getAt(nullptr, found), Vorn::eInvalidKey);
  OvDbDictionary refused;  // a refused object stays the caller's
  EXPECT_EQ(named->setAt(u"", &refused, found), Vorn::eInvalidKey);
  OvDbDictionaryIterator* iterator = named->newIterator();
  ASSERT_NE(iterator, nullptr);
  std::vector<std::u16string> keys;
  for (; !iterator->done(); iterator->next()) keys.push_back(iterator->name());
  delete iterator;
  // The order is by key without case, not by insertion: Beta was added first but comes second. A
  // comparison by character code would put "Beta" first, since 'B' is below 'a'.
  EXPECT_EQ(keys, (std::vector<std::u16string>{u"alpha", u"Beta"}));
  OvDbObject* entry = nullptr;
  // setAt leaves the new entry open for write, so a second open reports that instead of eOK.
  ASSERT_EQ(ovdbOpenOvDbObject(entry, b, OvDb::kForRead, false), Vorn::eWasOpenForWrite);
  EXPECT_EQ(named->remove(u"beta"), Vorn::eOK);
  EXPECT_FALSE(named->has(u"Beta"));
  EXPECT_EQ(named->remove(u"beta"), Vorn::eKeyNotFound);
  named->close();
}

TEST(HostDbDictionary, EntriesNeedTheDictionaryOpenForWrite) {
  OvDbDatabase db;
  OvDbDictionary* named = nullptr;
  ASSERT_EQ(db.getNamedObjectsDictionary(named, OvDb::kForRead), Vorn::eOK);
  auto* entry = new OvDbDictionary();
  OvDbObjectId id;
  EXPECT_EQ(named->setAt(u"X", entry, id), Vorn::eNotOpenForWrite);
  EXPECT_TRUE(id.isNull());
  // The refused entry still belongs to the caller, so it has to be deleted here.
  delete entry;
  named->close();
  // A dictionary outside a database passes the write check but has nowhere to add the child, hence
  // eNoDatabase and a child without an id.
  OvDbDictionary loose;
  OvDbDictionary child;
  EXPECT_EQ(loose.setAt(u"X", &child, id), Vorn::eNoDatabase);
  EXPECT_TRUE(child.objectId().isNull());
}

TEST(HostDbDictionaryVariables, ValuesAreSetReadAndReplaced) {
  OvDbDatabase db;
  EXPECT_EQ(variable(&db, u"POLYDISPLAY"), u"<unset>");
  EXPECT_EQ(setDictionaryVariable(&db, u"POLYDISPLAY", u"1"), 1);
  EXPECT_EQ(variable(&db, u"POLYDISPLAY"), u"1");
  EXPECT_EQ(variable(&db, u"polydisplay"), u"1");
  // A different spelling must replace the value of the same variable, not create a second one; the
  // next read sees "0".
  EXPECT_EQ(setDictionaryVariable(&db, u"PolyDisplay", u"0"), 1);
  EXPECT_EQ(variable(&db, u"POLYDISPLAY"), u"0");
  // The variables live in the variable dictionary of the named objects dictionary.
  OvDbDictionary* named = nullptr;
  ASSERT_EQ(db.getNamedObjectsDictionary(named, OvDb::kForRead), Vorn::eOK);
  EXPECT_TRUE(named->has(OVDB_VARIABLE_DICTIONARY));
  named->close();
  OvDbDatabase other;
  EXPECT_EQ(variable(&other, u"POLYDISPLAY"), u"<unset>");
}

TEST(HostDbDictionaryVariables, NullArgumentsAreRefused) {
  OvDbDatabase db;
  // Starting from a non-null pointer shows that the call resets the output even when it refuses
  // its arguments.
  WCHAR* value = reinterpret_cast<WCHAR*>(1);
  EXPECT_EQ(getDictionaryVariable(nullptr, u"POLYDISPLAY", value), 0);
  EXPECT_EQ(value, nullptr);
  EXPECT_EQ(getDictionaryVariable(&db, nullptr, value), 0);
  EXPECT_EQ(setDictionaryVariable(nullptr, u"A", u"1"), 0);
  EXPECT_EQ(setDictionaryVariable(&db, u"", u"1"), 0);
  EXPECT_EQ(setDictionaryVariable(&db, u"A", nullptr), 0);
}

TEST(HostDbServices, WorkingDatabaseEndsWithTheDatabase) {
  OvDbHostApplicationServices* services = ovdbHostApplicationServices();
  ASSERT_NE(services, nullptr);
  {
    // The inner scope destroys the database while it is still the working one; afterwards the
    // services must return null and not a dangling pointer.
    OvDbDatabase db;
    services->setWorkingDatabase(&db);
    EXPECT_EQ(services->workingDatabase(), &db);
    EXPECT_TRUE(db.fillmode());
    db.setFillmode(false);
    EXPECT_FALSE(services->workingDatabase()->fillmode());
  }
  EXPECT_EQ(services->workingDatabase(), nullptr);
}

TEST(HostDbServices, AuditReportLinesAreCollected) {
  // Report lines gather in shared output, and the comparison below expects exactly one line, so
  // earlier ones must go first.
  test::clearDatabaseOutput();
  OvDbAuditInfo info;
  info.setFixErrors(true);
  ovdbHostApplicationServices()->auditPrintReport(&info, u"Pattern colour 300 is invalid", 1);
  // Counts are kept apart from printing: one line was printed, yet the totals are the 2 and 1
  // passed here.
  info.errorsFound(2);
  info.errorsFixed(1);
  info.requestRegen();
  EXPECT_EQ(test::auditReport(), std::vector<std::u16string>{u"Pattern colour 300 is invalid"});
  EXPECT_EQ(info.numErrors(), 2);
  EXPECT_EQ(info.numFixes(), 1);
  EXPECT_TRUE(info.regenRequested());
  OvDbLine line;
  EXPECT_EQ(line.audit(&info), Vorn::eOK);
  EXPECT_EQ(line.audit(nullptr), Vorn::eInvalidInput);
}

TEST(HostDbModeler, StartRunsTheInstalledHookOnceUntilEnded) {
  int starts = 0, ends = 0;
  test::setModelerHooks([&] { ++starts; }, [&] { ++ends; });
  EXPECT_FALSE(ovdbIsModelerStarted());
  modelerStart();
  // The modeler already runs, so this succeeds without calling the hook again and starts stays 1.
  EXPECT_EQ(ovdbModelerStart(), Vorn::eOK);
  EXPECT_TRUE(ovdbIsModelerStarted());
  EXPECT_EQ(starts, 1);
  EXPECT_EQ(ovdbModelerEnd(), Vorn::eOK);
  // Ending a stopped modeler also returns eOK but must not run the end hook a second time.
  EXPECT_EQ(ovdbModelerEnd(), Vorn::eOK);
  EXPECT_EQ(ends, 1);
  modelerStart();
  EXPECT_EQ(starts, 2);
  // The hooks capture starts and ends by reference, so they must be removed before these locals go
  // out of scope. Removing them also resets the started state left by the last modelerStart.
  test::setModelerHooks(nullptr, nullptr);
  EXPECT_FALSE(ovdbIsModelerStarted());
}

TEST(HostDbModeler, StartFailsWithoutAModelerAndLeavesItStopped) {
  test::setModelerHooks(nullptr, nullptr);
  // Precondition for the expected eLoadFailed: neither a hook nor a loaded module may be there to
  // start.
  ASSERT_EQ(GetModuleHandleW(u"solidbridge.dll"), nullptr) << "this program loads no modeler module";
  EXPECT_EQ(ovdbModelerStart(), Vorn::eLoadFailed);
  EXPECT_FALSE(ovdbIsModelerStarted());
  // modelerStart returns no status here, so the failure shows only in the state.
  modelerStart();
  EXPECT_FALSE(ovdbIsModelerStarted());
  EXPECT_EQ(ovdbModelerEnd(), Vorn::eOK);  // nothing to end
}

}  // namespace
