// The sheet-set database and its data file: the file name, a new database,
// saving and opening, loads with their events, another file read into a
// locked database, versions and fingerprints, the enumerator of all objects,
// teardown, and saves under faults that leave the data file as it was.
#include "sheetkit/database/database.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>

#include "sheetkit/database/database_testkit.h"
#include "sheetkit/database/drawing_testkit.h"
#include "sheetkit/database/drawinglinks.h"
#include "sheetkit/model/sheetset.h"
#include "standin/com/testing.h"
#include "win/errors.h"
#include "win/system.h"
#include "win/wstring.h"

namespace {

using testkit::CTestPlain;
using testkit::ITestPlain;
using testkit::RecordingSink;
using testkit::text;
namespace wintest = standin::win::test;

constexpr HRESULT kNotLocked = OvSmHResult::E_NOT_LOCKED;

void writeHostFile(const std::string& path, const std::string& bytes) {
  // Binary mode keeps the bytes exact, and trunc replaces the old content, so a test can swap a
  // written data file for a damaged one.
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << bytes;
}

class Database : public testkit::DatabaseFixture {
 protected:
  // Puts a plain child with a title below the sheet set (the database locked).
  static CComPtr<ITestPlain> addChild(IOvSmDatabase* database, const char16_t* name, const char16_t* title) {
    CComPtr<IOvSmSheetSet> root = sheetSet(database);
    CComPtr<ITestPlain> child = newPlain(root);
    EXPECT_EQ(child->SetTitle(CComBSTR(title)), S_OK);
    IUnknown* object = child;
    auto* set = static_cast<COvSmSheetSet*>(root.p);
    // The second argument asks for the property to be made when it is missing; exchangeObject then
    // puts the child into the slot that comes back.
    VARIANT* slot = set->propertyValue(CComBSTR(name), true, nullptr);
    EXPECT_TRUE(slot);
    if (slot) {
      EXPECT_EQ(set->exchangeObject(true, &object, slot), S_OK);
    }
    return child;
  }
  static std::u16string titleOf(IOvSmDatabase* database, const char16_t* name) {
    // The CComPtr is a temporary and gone after this line. The raw pointer stays usable because
    // the database itself holds the sheet set.
    auto* set = static_cast<COvSmSheetSet*>(sheetSet(database).p);
    VARIANT* slot = set->propertyValue(CComBSTR(name), false, nullptr);
    // A missing property, or one that holds no plain object, leaves child null and the title
    // unset, so a comparison with a real title fails instead of crashing.
    CComQIPtr<ITestPlain> child(slot ? ovsm::heldObject(slot) : nullptr);
    CComBSTR title;
    if (child) child->GetTitle(&title);
    return text(title);
  }
  // Every object of the database: class and handle, in table order. Empty
  // custom property bags are not stored and come back with new handles; with
  // `storedIn`, only the objects whose handles that plain file text holds
  // (children with nothing to store come back new as well).
  static std::vector<std::pair<CLSID, std::u16string>> tree(IOvSmDatabase* database, bool withBags = true,
                                                            const std::string* storedIn = nullptr) {
    std::vector<std::pair<CLSID, std::u16string>> out;
    CComPtr<IOvSmEnumPersist> objects;
    EXPECT_EQ(database->GetEnumerator(&objects), S_OK);
    for (CComPtr<IOvSmPersist> object; objects && objects->Next(&object) == S_OK; object.Release()) {
      CLSID clsid{};
      object->GetClassID(&clsid);
      const std::u16string handle = handleOf(object);
      // The quotes around the handle make the search match a whole attribute value, not a part of
      // a longer one.
      if (storedIn && storedIn->find("\"" + standin::toUtf8(handle) + "\"") == std::string::npos) continue;
      if (withBags || !IsEqualCLSID(clsid, CLSID_OvSmCustomPropertyBag)) out.emplace_back(clsid, handle);
    }
    return out;
  }
};

TEST_F(Database, TheFileNameIsSetOnceAndRefusesEmptyInvalidAndLockFileNames) {
  CComPtr<IOvSmDatabase> database = createDatabase();
  EXPECT_EQ(database->SetFileName(nullptr), E_INVALIDARG);
  EXPECT_EQ(database->SetFileName(CComBSTR(u"")), E_INVALIDARG);
  EXPECT_EQ(database->SetFileName(CComBSTR(u"D:\\Sets\\a|b.dst")), E_INVALIDARG);
  // A data file named like its own lock file would be deleted as a stale lock.
  putHostFile(host("x.DBL"), "keep");
  // The extension is compared without regard to case. The lock file of x.DBL would be x.dbl, which
  // Windows takes for the same file, and deleteStaleFile would remove the user's data. The content
  // check below shows that the refusal leaves the file alone.
  EXPECT_EQ(database->SetFileName(CComBSTR(u"D:\\Sets\\x.DBL")), E_INVALIDARG);
  EXPECT_EQ(database->SetFileName(CComBSTR(u"C:\\Sets\\x.DBL")), E_INVALIDARG);
  EXPECT_EQ(testkit::readFile(host("x.DBL")), "keep");

  EXPECT_EQ(database->SetFileName(CComBSTR(path(u"Plan A.dst").c_str())), S_OK);
  // The first accepted name stays: even a valid second one is refused, and GetFileName still gives
  // the first.
  EXPECT_EQ(database->SetFileName(CComBSTR(path(u"Other.dst").c_str())), E_FAIL);
  CComBSTR name;
  EXPECT_EQ(database->GetFileName(&name), S_OK);
  EXPECT_EQ(text(name), path(u"Plan A.dst"));
  EXPECT_EQ(database->GetFileName(nullptr), E_POINTER);
}

TEST_F(Database, AStaleLockFileIsDeletedWhenTheNameIsSetReadOnlyOrNot) {
  // Windows does not delete a read-only file, so the second round needs the attribute cleared
  // first. Setting the name is enough to delete the file; no lock is taken here.
  for (bool readOnly : {false, true}) {
    putHostFile(host("s.dbl"), "[UserInfo]\r\n");
    if (readOnly) std::filesystem::permissions(host("s.dbl"), std::filesystem::perms::owner_read);
    CComPtr<IOvSmDatabase> database = named(u"s.dst");
    EXPECT_FALSE(std::filesystem::exists(host("s.dbl"))) << readOnly;
  }
}

TEST_F(Database, ANewDatabaseNeedsTheLockAndTakesItsDefaults) {
  CComPtr<IOvSmDatabase> database = named(u"Plan A.dst");
  // Initialising changes the tree, so it is refused until Lock has succeeded.
  EXPECT_EQ(database->InitNew(nullptr), kNotLocked);
  CComPtr<IUnknown> me = holder();
  ASSERT_EQ(database->Lock(me), S_OK);
  // Before its first load or initialisation the database has no object id
  // for its file watchers: the sink stays registered all the same.
  CComPtr<RecordingSink> sink = RecordingSink::create();
  LONG cookie = 0;
  EXPECT_EQ(database->RegisterEventSink(sink, &cookie), E_POINTER);
  EXPECT_EQ(cookie, 1);
  ASSERT_EQ(database->InitNew(nullptr), S_OK);
  // Code 22 comes at the start of the initialisation and 24 at its successful end; the next test
  // sees 23 in place of 24 when it fails.
  EXPECT_EQ(sink->codes, (std::vector<LONG>{22, 24}));
  // A new tree starts at revision 0, and the first committed unlock raises it to 1, as the next
  // tests see.
  EXPECT_EQ(revision(database), 0);
  EXPECT_EQ(version(database), u"1.1");
  EXPECT_EQ(fingerPrint(database), u"g00000000-0000-0000-0000-000000000000");
  CComBSTR name;
  ASSERT_EQ(sheetSet(database)->GetName(&name), S_OK);
  // The sheet set's name comes from the data file's name without folder and extension: Plan A.dst
  // gives Plan A.
  EXPECT_EQ(text(name), u"Plan A");
  EXPECT_EQ(database->Unlock(me, VARIANT_TRUE), S_OK);
}

TEST_F(Database, AFailingSheetSetFailsTheNewDatabaseAndClearsIt) {
  CComPtr<IOvSmDatabase> database = named(u"f.dst");
  CComPtr<IUnknown> me = holder();
  ASSERT_EQ(database->Lock(me), S_OK);
  CComPtr<RecordingSink> sink = RecordingSink::create();
  registerSink(database, sink);
  // Without a view-category class the sheet set cannot complete itself.
  ovsm::test::withholdModuleClass(CLSID_OvSmViewCategories, true);
  EXPECT_TRUE(FAILED(database->InitNew(nullptr)));
  ovsm::test::withholdModuleClass(CLSID_OvSmViewCategories, false);
  EXPECT_EQ(sink->codes, (std::vector<LONG>{22, 23}));
  CComPtr<IOvSmObjectId> id;
  EXPECT_EQ(database->GetObjectId(&id), E_POINTER);  // cleared
  // The result is S_OK, not S_RELOADED: nothing was ever written, so giving up the changes has no
  // file to read back.
  EXPECT_EQ(database->Unlock(me, VARIANT_FALSE), S_OK);
}

TEST_F(Database, AWrittenFileOpensToTheSameTreeAndSavesToTheSameBytesButTheFingerPrint) {
  CComPtr<IUnknown> me = holder();
  CComPtr<IOvSmDatabase> database = named(u"t.dst");
  ASSERT_EQ(database->Lock(me), S_OK);
  ASSERT_EQ(database->InitNew(nullptr), S_OK);
  giveViewCategory(database);
  addChild(database, u"First", u"one");
  addChild(database, u"Second", u"two");
  // The committed unlock writes the file, which is why stored is read only after it.
  ASSERT_EQ(database->Unlock(me, VARIANT_TRUE), S_OK);
  const std::string stored = testkit::readFile(host("t.dst"));
  testkit::expectWrittenFile(stored);
  EXPECT_EQ(revision(database), 1);

  CComPtr<IOvSmDatabase> reader = opened(u"t.dst");
  const std::string plain = ovsm::datafile::unscrambled(stored);
  // Both trees are narrowed to handles found in the unscrambled text. Objects that are not stored
  // get new handles on loading and would differ even after a correct round trip.
  EXPECT_EQ(tree(reader, false, &plain), tree(database, false, &plain));
  // The database, the sheet set, its four collections and publish options,
  // the view category with its property bag and callout block references,
  // and the two children.
  EXPECT_EQ(tree(reader, false, &plain).size(), 12u);
  EXPECT_EQ(titleOf(reader, u"Second"), u"two");
  EXPECT_EQ(handleOf(reader), handleOf(database));
  EXPECT_EQ(fingerPrint(reader), fingerPrint(database));

  // Saved again: only the fingerprint differs.
  const std::u16string before = fingerPrint(reader);
  // Save runs here without a lock. The revision is part of the file, so the equal texts below also
  // show that such a save does not raise it, unlike a committed unlock.
  ASSERT_EQ(internal(reader)->Save(), S_OK);
  const std::string again = testkit::readFile(host("t.dst"));
  testkit::expectWrittenFile(again);
  EXPECT_NE(fingerPrint(reader), before);
  std::string plainBefore = ovsm::datafile::unscrambled(stored), plainAfter = ovsm::datafile::unscrambled(again);
  const std::string oldPrint = standin::toUtf8(before), newPrint = standin::toUtf8(fingerPrint(reader));
  ASSERT_NE(plainBefore.find(oldPrint), std::string::npos);
  // The old fingerprint is replaced once by the new one. If it stood in a second place, or
  // anything else had changed, the comparison below would fail.
  plainBefore.replace(plainBefore.find(oldPrint), oldPrint.size(), newPrint);
  EXPECT_EQ(plainBefore, plainAfter);
}

TEST_F(Database, LoadingTellsItsEventsAndSkipsAnUnchangedFile) {
  CComPtr<IUnknown> me = holder();
  written(u"l.dst", me);
  CComPtr<IOvSmDatabase> database = named(u"l.dst");
  CComPtr<RecordingSink> sink = RecordingSink::create();
  registerSink(database, sink);
  ASSERT_EQ(database->LoadFromFile(nullptr), S_OK);
  // 25 marks the start of a load and 27 its success; a load that fails on the way ends with 26
  // instead.
  EXPECT_EQ(sink->codes, (std::vector<LONG>{25, 27}));
  sink->codes.clear();
  // S_FALSE means the file is the one already read. Naming the database's own file gives the same
  // answer as passing null, and neither tells the sinks anything.
  EXPECT_EQ(database->LoadFromFile(nullptr), S_FALSE);
  EXPECT_EQ(database->LoadFromFile(CComBSTR(path(u"l.dst").c_str())), S_FALSE);
  EXPECT_TRUE(sink->codes.empty());

  // Another process's save: the next load reads it.
  {
    // The writer lives only in this block, so it is gone, along with its lock, before the first
    // database loads again.
    CComPtr<IOvSmDatabase> writer = opened(u"l.dst");
    ASSERT_EQ(writer->Lock(me), S_OK);
    addChild(writer, u"New", u"fresh");
    ASSERT_EQ(writer->Unlock(me, VARIANT_TRUE), S_OK);
  }
  ASSERT_EQ(database->LoadFromFile(nullptr), S_OK);
  EXPECT_EQ(sink->codes, (std::vector<LONG>{25, 27}));
  EXPECT_EQ(titleOf(database, u"New"), u"fresh");
  // Writing the file first gave revision 1, and the writer's committed unlock made it 2.
  EXPECT_EQ(revision(database), 2);
}

TEST_F(Database, ADataFileThatNoTryCanOpenGivesNoStreamAndNoEvents) {
  CComPtr<IUnknown> me = holder();
  written(u"o.dst", me);
  CComPtr<IOvSmDatabase> database = named(u"o.dst");
  CComPtr<RecordingSink> sink = RecordingSink::create();
  registerSink(database, sink);
  // Refused at every one of the 42 tries, 100 ms apart.
  wintest::failOpens(u"D:\\Sets\\o.dst", 42, ERROR_SHARING_VIOLATION);
  DWORD start = GetTickCount();
  EXPECT_EQ(database->LoadFromFile(nullptr), E_POINTER);
  EXPECT_EQ(GetTickCount() - start, 41u * 100);
  EXPECT_TRUE(sink->codes.empty());
  wintest::resetFileFaults();
  // Refused at all tries but the last: read.
  wintest::failOpens(u"D:\\Sets\\o.dst", 41, ERROR_SHARING_VIOLATION);
  EXPECT_EQ(database->LoadFromFile(nullptr), S_OK);
  wintest::resetFileFaults();
  EXPECT_EQ(sink->codes, (std::vector<LONG>{25, 27}));
}

TEST_F(Database, AFileThatFailsPartWayKeepsWhatWasReadAndATruncatedOneIsRefused) {
  CComPtr<IUnknown> me = holder();
  CComPtr<IOvSmDatabase> source = named(u"c.dst");
  ASSERT_EQ(source->Lock(me), S_OK);
  ASSERT_EQ(source->InitNew(nullptr), S_OK);
  // The order matters: Lost is added after Kept, and only the value of Lost is damaged below.
  addChild(source, u"Kept", u"kept");
  addChild(source, u"Lost", u"lost");
  ASSERT_EQ(source->Unlock(me, VARIANT_TRUE), S_OK);
  const std::string plain = ovsm::datafile::unscrambled(testkit::readFile(host("c.dst")));

  // The second child's value has a type that cannot be read.
  std::string broken = plain;
  // The title is the landmark. The search goes back from it to the nearest vt=" and skips those 4
  // characters, so that only the type between the quotes becomes x. The document stays well
  // formed, and the fault shows up only while the objects are being read.
  const size_t lost = broken.find("lost");
  ASSERT_NE(lost, std::string::npos);
  const size_t type = broken.rfind("vt=\"", lost);
  ASSERT_NE(type, std::string::npos);
  broken.replace(type + 4, broken.find('"', type + 4) - type - 4, "x");
  writeHostFile(host("c.dst"), broken);
  CComPtr<IOvSmDatabase> database = named(u"c.dst");
  CComPtr<RecordingSink> sink = RecordingSink::create();
  registerSink(database, sink);
  EXPECT_EQ(database->LoadFromFile(nullptr), E_FAIL);
  // 25 was sent, since the document parsed and the load began; 26 tells of its failure.
  EXPECT_EQ(sink->codes, (std::vector<LONG>{25, 26}));
  // The database's properties before its sheet set were read.
  EXPECT_EQ(revision(database), 1);
  EXPECT_EQ(fingerPrint(database), fingerPrint(source));

  // Cut short, the document does not parse: refused before the load starts.
  writeHostFile(host("c.dst"), plain.substr(0, plain.size() / 2));
  sink->codes.clear();
  CComPtr<IOvSmDatabase> cut = named(u"c.dst");
  registerSink(cut, sink);
  // Half a document has no closing tags, so parsing fails before the load begins and even event 25
  // is not sent.
  EXPECT_TRUE(FAILED(cut->LoadFromFile(nullptr)));
  EXPECT_TRUE(sink->codes.empty());
}

TEST_F(Database, TheDatabasesIdOnAnotherObjectIsRefusedAtLoadEitherWay) {
  CComPtr<IUnknown> me = holder();
  CComPtr<IOvSmDatabase> source = named(u"d.dst");
  ASSERT_EQ(source->Lock(me), S_OK);
  ASSERT_EQ(source->InitNew(nullptr), S_OK);
  giveViewCategory(source);
  addChild(source, u"Child", u"child");
  ASSERT_EQ(source->Unlock(me, VARIANT_TRUE), S_OK);
  const std::string plain = ovsm::datafile::unscrambled(testkit::readFile(host("d.dst")));
  // The ID of the first element (the database's) and of the last one.
  auto idAt = [&](size_t at) {
    // The pattern has 5 characters, a space, ID, the equals sign and the quote, so adding 5 gives
    // the first character of the value. The pair is the value's offset and length.
    const size_t start = plain.find(" ID=\"", at) + 5;
    return std::make_pair(start, plain.find('"', start) - start);
  };
  const auto database = idAt(0);
  const auto other = idAt(plain.rfind(" ID=\""));
  // With a single ID in the file both offsets would be the same, and the replacements below would
  // damage nothing.
  ASSERT_NE(database.first, other.first);
  const std::string databaseId = plain.substr(database.first, database.second);
  const std::string otherId = plain.substr(other.first, other.second);
  // Each copy takes just one replacement, so offsets measured in the undamaged text hold in both.
  std::string onOther = plain, onDatabase = plain;
  onOther.replace(other.first, other.second, databaseId);
  onDatabase.replace(database.first, database.second, otherId);
  // The duplicate has to be found in both directions: a later object that carries the database's
  // ID, and a database that carries the ID of a later object.
  for (const std::string& damaged : {onOther, onDatabase}) {
    writeHostFile(host("d.dst"), damaged);
    CComPtr<IOvSmDatabase> reader = named(u"d.dst");
    EXPECT_EQ(reader->LoadFromFile(nullptr), TYPE_E_DUPLICATEID);
  }
  // The counter-check: the same text undamaged loads, so the refusals above come from the
  // duplicate IDs and not from the file being stored unscrambled.
  writeHostFile(host("d.dst"), plain);
  CComPtr<IOvSmDatabase> reader = named(u"d.dst");
  EXPECT_EQ(reader->LoadFromFile(nullptr), S_OK);
}

TEST_F(Database, AnInvalidPathAndAnotherFileWhileUnlockedAreRefused) {
  CComPtr<IUnknown> me = holder();
  written(u"a.dst", me);
  CComPtr<IOvSmDatabase> database = opened(u"a.dst");
  // The lock is checked before the file is looked for: the missing file gives E_NOT_LOCKED here,
  // and file not found only once the lock is held.
  EXPECT_EQ(database->LoadFromFile(CComBSTR(u"D:\\Sets\\missing.dst")), kNotLocked);
  CComBSTR second;
  EXPECT_EQ(database->GetSecondFileName(&second), S_OK);
  // A refused load must not leave its name behind as the second file.
  EXPECT_EQ(text(second), u"");
  ASSERT_EQ(database->Lock(me), S_OK);
  EXPECT_EQ(database->LoadFromFile(CComBSTR(u"D:\\Sets\\missing.dst")), HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND));
  EXPECT_EQ(database->LoadFromFile(CComBSTR(u"D:\\Sets\\a|b.dst")), HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND));
  // Giving up the lock without a commit reads a.dst again, as this database has a file; hence
  // S_RELOADED and not S_OK.
  EXPECT_EQ(database->Unlock(me, VARIANT_FALSE), OvSmHResult::S_RELOADED);
}

TEST_F(Database, AnotherFileReadIntoALockedDatabaseGetsFreshHandlesAndRevisionZero) {
  CComPtr<IUnknown> me = holder();
  CComPtr<IOvSmDatabase> source = named(u"tpl.dst");
  ASSERT_EQ(source->Lock(me), S_OK);
  ASSERT_EQ(source->InitNew(nullptr), S_OK);
  giveViewCategory(source);
  addChild(source, u"Part", u"template");
  ASSERT_EQ(source->Unlock(me, VARIANT_TRUE), S_OK);
  ASSERT_EQ(revision(source), 1);
  // Collected as a set, so the size comparison below also relies on no handle occurring twice in
  // the source.
  std::set<std::u16string> sourceHandles;
  for (const auto& [clsid, handle] : tree(source)) sourceHandles.insert(handle);

  CComPtr<IOvSmDatabase> database = named(u"new.dst");
  ASSERT_EQ(database->Lock(me), S_OK);
  // The lock is what allows another file to be read in. The database keeps its own name, new.dst,
  // and remembers tpl.dst only as the second file.
  ASSERT_EQ(database->LoadFromFile(CComBSTR(path(u"tpl.dst").c_str())), S_OK);
  EXPECT_EQ(titleOf(database, u"Part"), u"template");
  // The source's revision 1 is not taken over: the content counts as new until this database
  // commits it.
  EXPECT_EQ(revision(database), 0);
  CComBSTR second;
  EXPECT_EQ(database->GetSecondFileName(&second), S_OK);
  EXPECT_EQ(text(second), path(u"tpl.dst"));
  const auto objects = tree(database);
  EXPECT_EQ(objects.size(), sourceHandles.size());
  // Shared handles would make objects of the two databases indistinguishable, so not one may be
  // carried over.
  for (const auto& [clsid, handle] : objects) EXPECT_EQ(sourceHandles.count(handle), 0u);
  ASSERT_EQ(database->Unlock(me, VARIANT_TRUE), S_OK);
  testkit::expectWrittenFile(testkit::readFile(host("new.dst")));
}

TEST_F(Database, AHigherVersionIsKeptALowerOneRaisedAndEverySaveHasANewFingerPrint) {
  CComPtr<IUnknown> me = holder();
  // The first value of each pair is the version put into the database, the second the one expected
  // after the commit: 2.0 is above 1.1 and stays, 1.0 is below it and becomes 1.1.
  for (auto [stored, expected] : {std::pair{u"2.0", u"2.0"}, std::pair{u"1.0", u"1.1"}}) {
    CComPtr<IOvSmDatabase> database = written(u"v.dst", me);
    ASSERT_EQ(database->Lock(me), S_OK);
    CComBSTR value(stored);
    ASSERT_EQ(internal(database)->ExchangeDbVersion(1, &value.m_str), S_OK);
    std::set<std::u16string> prints{fingerPrint(database)};
    ASSERT_EQ(database->Unlock(me, VARIANT_TRUE), S_OK);
    EXPECT_EQ(version(database), expected);
    prints.insert(fingerPrint(database));
    ASSERT_EQ(internal(database)->Save(), S_OK);
    prints.insert(fingerPrint(database));
    // One fingerprint from the first writing, one from the committed unlock and one from the plain
    // Save; a repeated one would make the set smaller than 3.
    EXPECT_EQ(prints.size(), 3u);
    EXPECT_EQ(version(opened(u"v.dst")), expected);
    // The next round writes v.dst anew, so the database is let go and its file removed first.
    database.Release();
    std::filesystem::remove(host("v.dst"));
  }
}

TEST_F(Database, TheEnumeratorIsASnapshotAndTeardownTellsTheSinks) {
  CComPtr<IUnknown> me = holder();
  CComPtr<IOvSmDatabase> database = named(u"e.dst");
  ASSERT_EQ(database->Lock(me), S_OK);
  ASSERT_EQ(database->InitNew(nullptr), S_OK);
  CComPtr<IOvSmEnumPersist> before;
  // Taken before the child is added: the enumerator must still give the old number of objects,
  // while a fresh one gives one more.
  ASSERT_EQ(database->GetEnumerator(&before), S_OK);
  const size_t count = tree(database).size();
  addChild(database, u"Later", u"later");
  EXPECT_EQ(tree(database).size(), count + 1);
  size_t given = 0;
  for (CComPtr<IOvSmPersist> object; before->Next(&object) == S_OK; object.Release()) ++given;
  EXPECT_EQ(given, count);
  CComPtr<IOvSmPersist> none;
  // At the end Next gives S_FALSE and no object. Reset then starts the same snapshot over, not a
  // new listing.
  EXPECT_EQ(before->Next(&none), S_FALSE);
  EXPECT_EQ(before->Reset(), S_OK);
  bool databaseGiven = false;
  // The pointer is released before every further Next, because CComPtr expects to be empty when
  // its address is passed on.
  for (given = 0; before->Next(&none) == S_OK; none.Release(), ++given)
    databaseGiven |= ovsm::sameObject(none, database);
  EXPECT_EQ(given, count);
  EXPECT_TRUE(databaseGiven);
  EXPECT_EQ(before->Next(nullptr), E_POINTER);
  EXPECT_EQ(database->GetEnumerator(nullptr), E_POINTER);
  ASSERT_EQ(database->Unlock(me, VARIANT_TRUE), S_OK);

  CComPtr<RecordingSink> sink = RecordingSink::create();
  // Registered after the unlock, so that nothing but the teardown can reach the sink.
  registerSink(database, sink);
  none.Release();
  // The enumerator holds references to the objects, the database among them. It has to go first,
  // so that the next release is the last one and runs the teardown that sends 17.
  before.Release();
  database.Release();
  EXPECT_EQ(sink->codes, (std::vector<LONG>{17}));
}

TEST_F(Database, ASaveThatFailsLeavesTheDataFileByteForByteAndNoNewFile) {
  CComPtr<IUnknown> me = holder();
  CComPtr<IOvSmDatabase> database = written(u"d.dst", me);
  const std::string stored = testkit::readFile(host("d.dst"));
  auto filesInSets = [&] {
    size_t n = 0;
    // Adds 1 for each regular file, so a temporary or lock file left over by a failed save would
    // show as a higher count.
    for (const auto& entry : std::filesystem::directory_iterator(sets())) n += entry.is_regular_file();
    return n;
  };
  const size_t files = filesInSets();
  struct Fault {
    const char* what;
    std::function<void()> inject;
    DWORD waited;
  };
  // The last number is the time spent waiting. Opening and replacing are tried 21 times with 20
  // waits of 500 ms between them, 10000 ms in all. A full disk is not tried again, so nothing is
  // waited for. The short writes make sure that a write which takes only part of its bytes is
  // continued until the disk is full.
  const Fault faults[] = {
      {"open refused 21 times", [] { wintest::failOpens(u"D:\\Sets\\d.dst", 21, ERROR_SHARING_VIOLATION); }, 20 * 500},
      {"disk full", [] { wintest::fillDiskAfter(100); }, 0},
      {"short writes",
       [] {
         wintest::limitWrites(1);
         wintest::fillDiskAfter(300);
       },
       0},
      {"replacement refused", [] { wintest::failMoves(u"D:\\Sets\\d.dst", 21, ERROR_ACCESS_DENIED); }, 20 * 500},
  };
  for (const Fault& fault : faults) {
    fault.inject();
    const DWORD start = GetTickCount();
    // Each fault meets the same database, so a failed save must also leave it able to try again.
    EXPECT_TRUE(FAILED(internal(database)->Save())) << fault.what;
    EXPECT_EQ(GetTickCount() - start, fault.waited) << fault.what;
    // Lifted before the file is read back, so that one fault does not reach the next round.
    wintest::resetFileFaults();
    EXPECT_EQ(testkit::readFile(host("d.dst")), stored) << fault.what;
    EXPECT_EQ(filesInSets(), files) << fault.what;
  }
  // An empty data file stays empty.
  writeHostFile(host("d.dst"), "");
  // An empty file is still an existing one: the failed save may neither fill it in part nor delete
  // it.
  wintest::fillDiskAfter(10);
  EXPECT_TRUE(FAILED(internal(database)->Save()));
  wintest::resetFileFaults();
  EXPECT_EQ(std::filesystem::file_size(host("d.dst")), 0u);
  // A database without a file name has nowhere to save to.
  EXPECT_EQ(internal(createDatabase())->Save(), E_FAIL);
}

TEST_F(Database, NullPointersAreRefused) {
  // The database has a name but was never locked or loaded, so these answers also show that the
  // pointer is checked before the state.
  CComPtr<IOvSmDatabase> database = named(u"n.dst");
  EXPECT_EQ(database->GetSecondFileName(nullptr), E_POINTER);
  EXPECT_EQ(database->GetSheetSet(nullptr), E_POINTER);
  EXPECT_EQ(database->GetLockStatus(nullptr), E_POINTER);
  EXPECT_EQ(database->GetLockOwner(nullptr, nullptr), E_POINTER);
  EXPECT_EQ(database->Lock(nullptr), E_POINTER);
  // With no holder the state alone would give E_NOT_LOCKED; the null holder is refused first.
  EXPECT_EQ(database->Unlock(nullptr, VARIANT_TRUE), E_POINTER);
  EXPECT_EQ(database->RegisterEventSink(nullptr, nullptr), E_POINTER);
  EXPECT_EQ(database->NotifyEventSinks(21, nullptr), E_POINTER);
  EXPECT_EQ(database->GetDbVersion(nullptr), E_POINTER);
  EXPECT_EQ(database->GetSuppressLinkRefresh(nullptr), E_POINTER);
  EXPECT_EQ(database->GetDrawingObjectHandles(nullptr, nullptr), E_POINTER);
  auto inside = internal(database);
  EXPECT_EQ(inside->GetFileRevision(nullptr), E_POINTER);
  EXPECT_EQ(inside->GetDbFingerPrint(nullptr), E_POINTER);
  EXPECT_EQ(inside->GetUseSeparateDataFiles(nullptr), E_POINTER);
  EXPECT_EQ(inside->GetChangedOnDisk(nullptr), E_POINTER);
  EXPECT_EQ(inside->ExchangeSheetSet(0, nullptr), E_POINTER);
}

TEST_F(Database, TheSheetSetRefreshesItsLinksAndTheSuppressFlagIsClearedByLoading) {
  CComPtr<IUnknown> me = holder();
  CComPtr<IOvSmDatabase> database = written(u"u.dst", me);
  // One sheet in the tree: its drawing's link is refreshed.
  ASSERT_EQ(database->Lock(me), S_OK);
  CComPtr<IOvSmPersist> made;
  ASSERT_EQ(ovsm::createPersistObject(CLSID_OvSmSheet, &made), S_OK);
  CComQIPtr<IOvSmSheet> sheet(made);
  // The sheet needs the sheet set as its owner before its layout can be reached; it joins the tree
  // only with InsertComponent below.
  ASSERT_EQ(sheet->InitNew(sheetSet(database)), S_OK);
  CComPtr<IOvSmOvDbLayoutReference> layout;
  ASSERT_EQ(sheet->GetLayout(&layout), S_OK);
  testkit::writeDrawing(u"A.dwg", {u"Layout1"});
  ASSERT_EQ(layout->SetFileName(CComBSTR(u"D:\\Dwg\\A.dwg")), S_OK);
  ASSERT_EQ(sheetSet(database)->InsertComponent(sheet, nullptr), S_OK);
  ASSERT_EQ(database->Unlock(me, VARIANT_TRUE), S_OK);
  std::vector<std::u16string> refreshed;
  ovsm::test::recordLinkUpdates([&](const std::u16string& file) { refreshed.push_back(file); });
  EXPECT_EQ(database->UpdateDrawingLinks(), S_OK);
  // The callback holds a reference to the local list, so it is taken out as soon as the update is
  // done.
  ovsm::test::recordLinkUpdates(nullptr);
  // One sheet with one drawing gives exactly one refresh; a second entry would mean the link was
  // visited twice.
  EXPECT_EQ(refreshed, (std::vector<std::u16string>{u"D:\\Dwg\\A.dwg"}));
  VARIANT_BOOL suppress = VARIANT_TRUE;
  ASSERT_EQ(database->SetSuppressLinkRefresh(), S_OK);
  ASSERT_EQ(database->GetSuppressLinkRefresh(&suppress), S_OK);
  EXPECT_EQ(suppress, VARIANT_TRUE);
  ASSERT_EQ(database->Lock(me), S_OK);
  // Unlocking without a commit reads the file again, and it is this load that clears the flag.
  ASSERT_EQ(database->Unlock(me, VARIANT_FALSE), OvSmHResult::S_RELOADED);
  ASSERT_EQ(database->GetSuppressLinkRefresh(&suppress), S_OK);
  EXPECT_EQ(suppress, VARIANT_FALSE);
}

}  // namespace

namespace {

TEST_F(Database, TheStreamFunctionComesFromTheShellLibraryOfTheSystemFolder) {
  CComPtr<IUnknown> me = holder();
  written(u"shell.dst", me);
  bool loadedByPath = false;
  for (const auto& load : standin::win::test::moduleLoads()) {
    const std::u16string name = load.name;
    // The name \Shlwapi.dll has 12 characters. Comparing the last 12 with the backslash included
    // matches the whole file name, and the longer size shows that a folder stands before it, so
    // the library was loaded by its full path and not searched for by name.
    if (name.size() > 12 && _wcsicmp(name.substr(name.size() - 12).c_str(), u"\\Shlwapi.dll") == 0 &&
        name.find(u"system32") != name.npos)
      loadedByPath = true;
  }
  EXPECT_TRUE(loadedByPath);
}

}  // namespace
