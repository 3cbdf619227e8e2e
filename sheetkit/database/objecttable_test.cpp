// Object ids and the database's object table: new handles, bound and
// unbound ids, the handle remap while another file is read, the purge after
// a load, FindObject, handle changes and the ids' own answers.
#include "sheetkit/database/objecttable.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <random>
#include <vector>

#include "sheetkit/database/objectid.h"
#include "sheetkit/persistence/persist_testkit.h"

namespace {

using testkit::ITestPlain;
using testkit::text;

// The fixture gives each test a fresh database and two ways into its table. create() and find() go
// through the database's interface, so they see the results a caller sees, while table() reaches
// the member itself for calls such as purgeUnbound() and clearRemap() that the tests make
// directly.
class ObjectTable : public testkit::PersistFixture {
 protected:
  void SetUp() override {
    PersistFixture::SetUp();
    database = newDatabase();
  }
  void TearDown() override {
    // A reference left in the member would last until the fixture object is destroyed, which is
    // after the base class has torn its own state down.
    database.Release();
    PersistFixture::TearDown();
  }
  OvSmObjectTable& table() { return impl(database)->table; }
  // A null handle is passed as a null BSTR and u"" as an allocated one of length zero, so both
  // forms of an empty handle can be tried. The result is checked here without ending the test, and
  // the id returned is null when the call gave none.
  CComPtr<IOvSmObjectId> create(const char16_t* handle, LONG* serial = nullptr, HRESULT expected = S_OK) {
    LONG ignored = 0;
    CComPtr<IOvSmObjectId> id;
    EXPECT_EQ(database->CreateObjectId(handle ? CComBSTR(handle) : CComBSTR(), serial ? serial : &ignored, &id),
              expected);
    return id;
  }
  // An empty text stands for a failed GetHandle, which is what a detached id gives; the tests
  // compare with u"" to show that an id has been detached.
  static std::u16string handleOfId(IOvSmObjectId* id) {
    CComBSTR handle;
    if (FAILED(id->GetHandle(&handle))) return u"";
    return text(handle);
  }
  HRESULT find(const std::u16string& handle, CComPtr<IOvSmPersist>& object) {
    // The address of the pointer is handed out next, and a reference still in it would be
    // overwritten without being released.
    object.Release();
    return database->FindObject(CComBSTR(handle.c_str()), &object);
  }

  CComPtr<IOvSmDatabase> database;
};

// These run on the test database and on the sheet-set database.
using ObjectTableOnBothDatabases = testkit::OnBothDatabases<ObjectTable>;
INSTANTIATE_TEST_SUITE_P(Databases, ObjectTableOnBothDatabases, testkit::bothDatabases(), testkit::databaseKindName);

TEST_P(ObjectTableOnBothDatabases, NewHandlesAreGFormsOfNewGuidsWithSerialsOneApart) {
  LONG first = 0, second = 0;
  CComPtr<IOvSmObjectId> a = create(nullptr, &first);
  CComPtr<IOvSmObjectId> b = create(u"", &second);
  std::u16string ha = handleOfId(a), hb = handleOfId(b);
  // The length is the leading g plus the 36 characters of a GUID's text, 32 digits and 4 hyphens.
  EXPECT_EQ(ha.size(), 37u);
  EXPECT_EQ(ha[0], u'g');
  EXPECT_NE(ha, hb);
  // This holds because no other id is made in this database between the two calls.
  EXPECT_EQ(second, first + 1);
  GUID parsed;
  EXPECT_EQ(ovsm::gTextToGuid(ha.c_str(), &parsed), S_OK);
  EXPECT_EQ(ha.find_first_of(u"abcdef"), std::u16string::npos);  // upper-case digits

  // The handle is the g form of the GUID that CoCreateGuid gave.
  standin::com::test::useGuidSequence(hf::guid("0123ABCD-0000-4000-8000-00000000FFFF"));
  // The sequence starts at the given GUID and counts up by one, so the second handle shows the
  // carry: a last group ending in 0000FFFF is followed by one ending in 00010000.
  CComPtr<IOvSmObjectId> repeatable = create(nullptr);
  CComPtr<IOvSmObjectId> next = create(nullptr);
  // Random GUIDs are put back before the results are checked, so that the fixed sequence does not
  // reach the tests that run afterwards.
  standin::com::test::useRandomGuids();
  EXPECT_EQ(handleOfId(repeatable), u"g0123ABCD-0000-4000-8000-00000000FFFF");
  EXPECT_EQ(handleOfId(next), u"g0123ABCD-0000-4000-8000-000000010000");

  LONG serial = 0;
  CComPtr<IOvSmObjectId> id;
  EXPECT_EQ(database->CreateObjectId(nullptr, nullptr, &id), E_POINTER);
  EXPECT_EQ(database->CreateObjectId(nullptr, &serial, nullptr), E_POINTER);
}

TEST_P(ObjectTableOnBothDatabases, AnUnboundHandleGivesItsIdAgainABoundOneIsRefused) {
  LONG first = 0, again = 0;
  CComPtr<IOvSmObjectId> id = create(u"gFILE-1", &first);
  CComPtr<IOvSmObjectId> same = create(u"gFILE-1", &again);
  // The pointers themselves are compared: asking again while the id is unbound must give the same
  // id object, not a second one under an equal handle.
  EXPECT_EQ(id.p, same.p);
  EXPECT_EQ(first, again);

  CComPtr<ITestPlain> object = newPlain(database);  // bound through its owner, the database
  create(handleOf(object).c_str(), nullptr, E_INVALIDARG);
}

TEST_F(ObjectTable, HandlesReadFromAnotherFileAreRemappedOncePerLoad) {
  // The flag is set by hand in place of a real load; while it is on, CreateObjectId treats the
  // handles it is given as read from another file.
  impl(database)->loadingAnotherFile = true;
  CComPtr<IOvSmObjectId> first = create(u"g1234");
  CComPtr<IOvSmObjectId> again = create(u"g1234");
  std::u16string fresh = handleOfId(first);
  EXPECT_NE(fresh, u"g1234");
  EXPECT_EQ(fresh.size(), 37u);
  EXPECT_EQ(handleOfId(again), fresh);
  CComPtr<IOvSmObjectId> other = create(u"g5678");
  EXPECT_NE(handleOfId(other), fresh);

  // The database's own handle read from the file moves the database's entry.
  std::u16string own = handleOf(database);
  CComPtr<IOvSmObjectId> ownId;
  ASSERT_EQ(database->GetObjectId(&ownId), S_OK);
  // The request fails, yet it has already changed the table. The database's handle was mapped to a
  // fresh one and its entry moved there, and only then was that entry found to be bound. The old
  // handle is therefore unknown afterwards, and ownHandle() has followed the move.
  EXPECT_FALSE(create(own.c_str(), nullptr, E_INVALIDARG));  // the moved entry is still bound
  std::u16string moved = handleOfId(ownId);
  EXPECT_NE(moved, own);
  EXPECT_EQ(text(table().ownHandle()), moved);
  CComPtr<IOvSmPersist> found;
  EXPECT_EQ(find(own, found), E_FAIL);
  EXPECT_EQ(find(moved, found), S_OK);

  // A new load maps anew.
  table().clearRemap();
  EXPECT_NE(handleOfId(create(u"g1234")), fresh);
  impl(database)->loadingAnotherFile = false;
  // With the flag off the handle is used as given. It is still free, because both earlier loads
  // stored their ids under fresh handles and never under g1234 itself.
  EXPECT_EQ(handleOfId(create(u"g1234")), u"g1234");
}

TEST_F(ObjectTable, PurgeRemovesUnboundIdsAndDetachesThem) {
  CComPtr<IOvSmObjectId> loose = create(u"gLOOSE");
  CComPtr<ITestPlain> kept = newPlain(database);
  CComPtr<ITestPlain> dropped = newPlain(database);
  std::u16string droppedHandle = handleOf(dropped);
  ASSERT_EQ(dropped->SetOwner(nullptr), S_OK);  // leaves the tree: unbound
  // Four ids matter here: the database's and the kept object's are bound, while the loose one was
  // never bound and the dropped one was unbound by losing its owner. The purge must take exactly
  // the last two, although this test still holds references to both the loose id and the dropped
  // object.
  size_t before = table().size();
  table().purgeUnbound();
  EXPECT_EQ(table().size(), before - 2);
  CComBSTR handle;
  EXPECT_EQ(loose->GetHandle(&handle), E_FAIL);  // detached
  CComPtr<IOvSmDatabase> none;
  EXPECT_EQ(loose->GetDatabase(&none), E_POINTER);
  CComPtr<IOvSmPersist> found;
  EXPECT_EQ(find(droppedHandle, found), E_FAIL);
  EXPECT_EQ(find(handleOf(kept), found), S_OK);
  EXPECT_TRUE(ovsm::sameObject(found, kept));
  EXPECT_EQ(find(handleOf(database), found), S_OK);  // the database stays bound
}

TEST_P(ObjectTableOnBothDatabases, FindObjectTellsMissingUnboundAndBoundHandlesApart) {
  CComPtr<ITestPlain> object = newPlain(database);
  CComPtr<IOvSmPersist> found;
  EXPECT_EQ(find(handleOf(object), found), S_OK);
  EXPECT_TRUE(ovsm::sameObject(found, object));
  EXPECT_EQ(find(u"gNOWHERE", found), E_FAIL);
  EXPECT_EQ(find(u"", found), E_POINTER);
  EXPECT_EQ(database->FindObject(CComBSTR(u"gX"), nullptr), E_POINTER);

  std::u16string handle = handleOf(object);
  ASSERT_EQ(object->SetOwner(nullptr), S_OK);
  // The id stays in the table after its object leaves the tree, so the handle is still known. Only
  // a purge turns this S_FALSE into E_FAIL.
  EXPECT_EQ(find(handle, found), S_FALSE);
  EXPECT_EQ(found, nullptr);
  // Handles are matched by VarBstrCmp: case counts.
  std::u16string lower = handle;
  for (char16_t& c : lower)
    if (c >= u'A' && c <= u'F') c = static_cast<char16_t>(c - u'A' + u'a');
  // A GUID made of decimal digits alone has no letter to lower, and the changed text would then be
  // the object's own handle, so the probe is made only when the two differ.
  if (lower != handle) {
    EXPECT_EQ(find(lower, found), E_FAIL);
  }
}

TEST_P(ObjectTableOnBothDatabases, IdsCompareByIdentityAndKnowTheirOwner) {
  CComPtr<ITestPlain> object = newPlain(database);
  CComPtr<IOvSmObjectId> id, again, other, dbId;
  ASSERT_EQ(object->GetObjectId(&id), S_OK);
  ASSERT_EQ(object->GetObjectId(&again), S_OK);
  ASSERT_EQ(database->GetObjectId(&dbId), S_OK);
  // Nothing is ever bound to this id, so it serves both as the unequal one and as the example of
  // an id that is not valid and has no object.
  other = create(u"gOTHER");
  VARIANT_BOOL equal = VARIANT_FALSE;
  EXPECT_EQ(id->IsEqual(again, &equal), S_OK);
  EXPECT_EQ(equal, VARIANT_TRUE);
  EXPECT_EQ(id->IsEqual(other, &equal), S_OK);
  EXPECT_EQ(equal, VARIANT_FALSE);
  EXPECT_EQ(id->IsEqual(nullptr, &equal), S_OK);
  EXPECT_EQ(equal, VARIANT_FALSE);
  EXPECT_EQ(id->IsEqual(other, nullptr), E_POINTER);

  VARIANT_BOOL valid = VARIANT_FALSE;
  EXPECT_EQ(id->IsValid(&valid), S_OK);
  EXPECT_EQ(valid, VARIANT_TRUE);
  EXPECT_EQ(other->IsValid(&valid), S_OK);
  EXPECT_EQ(valid, VARIANT_FALSE);
  CComPtr<IOvSmPersist> persist;
  EXPECT_EQ(other->GetPersistObject(&persist), S_FALSE);

  CComPtr<IOvSmPersist> owner;
  EXPECT_EQ(id->GetOwner(&owner), S_OK);
  EXPECT_TRUE(ovsm::sameObject(owner, database));
  // The marker address shows that S_FALSE leaves the output untouched. It has to be a raw pointer,
  // since a smart pointer would try to release the made-up address.
  IOvSmPersist* untouched = reinterpret_cast<IOvSmPersist*>(0x10);
  EXPECT_EQ(dbId->GetOwner(&untouched), S_FALSE);  // the database has no owner
  EXPECT_EQ(untouched, reinterpret_cast<IOvSmPersist*>(0x10));

  CComPtr<IUnknown> unknown;
  EXPECT_EQ(id->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(&unknown)), S_OK);
  CComPtr<IOvSmPersist> notAnObject;
  EXPECT_EQ(id->QueryInterface(IID_PPV_ARGS(&notAnObject)), E_NOINTERFACE);
}

TEST_F(ObjectTable, ChangingAHandleMovesTheIdAndDetachesTheOneItReplaces) {
  CComPtr<IOvSmObjectId> moving = create(u"gOLD");
  CComPtr<IOvSmObjectId> displaced = create(u"gNEW");
  EXPECT_EQ(table().changeObjectHandle(CComBSTR(u"gOLD"), CComBSTR(u"gNEW")), S_OK);
  EXPECT_EQ(handleOfId(moving), u"gNEW");
  EXPECT_EQ(handleOfId(displaced), u"");  // detached
  // The database's own handle takes the new text even though the id that moved is not the
  // database's.
  EXPECT_EQ(text(table().ownHandle()), u"gNEW");
  EXPECT_EQ(create(u"gNEW").p, moving.p);
  // The move left nothing under gOLD, so a second move from it finds no id.
  EXPECT_EQ(table().changeObjectHandle(CComBSTR(u"gOLD"), CComBSTR(u"gX")), E_FAIL);
  EXPECT_EQ(table().changeObjectHandle(CComBSTR(u"gNEW"), CComBSTR(u"gNEW")), S_OK);
  EXPECT_EQ(table().changeObjectHandle(CComBSTR(), CComBSTR(u"gX")), E_POINTER);
  EXPECT_EQ(table().changeObjectHandle(CComBSTR(u"gNEW"), CComBSTR()), E_POINTER);
}

TEST_P(ObjectTableOnBothDatabases, OwnerRecordsNeedTheSerialOfTheObjectsId) {
  CComPtr<ITestPlain> object = newPlain(database);
  CComPtr<ITestPlain> loose = newPlain();
  EXPECT_EQ(database->SetObjectOwner(-5, object, database), E_INVALIDARG);
  // An object made without a database has no id to compare a serial with, so the answer is
  // E_POINTER where a wrong serial gave E_INVALIDARG.
  EXPECT_EQ(database->SetObjectOwner(0, loose, database), E_POINTER);  // no object id
  EXPECT_EQ(database->SetObjectOwner(0, nullptr, database), E_POINTER);
}

TEST_F(ObjectTable, ClearingTheTableDetachesIdsThatOthersStillHold) {
  CComPtr<ITestPlain> object = newPlain(database);
  CComPtr<IOvSmObjectId> id;
  ASSERT_EQ(object->GetObjectId(&id), S_OK);
  table().clear();
  // The count includes the database's own id, so zero means that clear() spares nothing, unlike
  // the purge, which keeps every bound id.
  EXPECT_EQ(table().size(), 0u);
  EXPECT_EQ(handleOfId(id), u"");
  CComPtr<IOvSmPersist> persist;
  EXPECT_EQ(id->GetPersistObject(&persist), S_FALSE);
  CComPtr<IOvSmDatabase> none;
  // The object outlives its table entry and now answers as a detached id does when asked for its
  // database.
  EXPECT_EQ(object->GetDatabase(&none), E_POINTER);
}

}  // namespace

namespace {

// The table finds handles through a hash index over their exact text: over
// handles that differ in case, Latin-1 case and length, and probes with a
// leading NUL, every
// lookup answers as a plain VarBstrCmp scan over the table's handles does.
TEST_F(ObjectTable, IndexedLookupsAgreeWithAScanByVarBstrCmp) {
  // Each handle differs from another in one respect that a loose comparison or hash could miss:
  // letter case, accented letters in both cases, a trailing space, or a longer text. The capital
  // of U+00FF is U+0178, which lies outside Latin-1.
  const std::u16string handles[] = {u"gab",  u"gAB",  u"gAb",     u"gaB",     u"g\u00e9", u"g\u00c9",
                                    u"gab ", u"gabc", u"g\u00ff", u"g\u0178", u"GAB"};
  std::vector<CComPtr<IOvSmObjectId>> ids;
  for (const std::u16string& handle : handles) {
    LONG serial = 0;
    CComPtr<IOvSmObjectId> id;
    CComBSTR made(static_cast<int>(handle.size()), handle.data());
    EXPECT_EQ(database->CreateObjectId(made, &serial, &id), S_OK);
    ids.push_back(id);
  }
  // The list can be taken once for all the probes, because the CreateObjectId call in the loop is
  // made only for handles already present and so adds no id.
  std::vector<CComPtr<IOvSmObjectId>> entries = table().snapshot();
  std::vector<std::u16string> probes(std::begin(handles), std::end(handles));
  probes.push_back(u"gnone");
  // The length is given explicitly here and again when the BSTR is made; without it the text would
  // end at the leading NUL and the probe would be empty.
  probes.push_back(std::u16string(u"\0other", 6));
  for (const std::u16string& probe : probes) {
    CComBSTR wanted(static_cast<int>(probe.size()), probe.data());
    IOvSmObjectId* scanned = nullptr;
    for (IOvSmObjectId* entry : entries) {
      CComBSTR handle;
      ASSERT_EQ(entry->GetHandle(&handle), S_OK);
      if (ovsm::bstrEqual(handle, wanted)) scanned = entry;
    }
    CComPtr<IOvSmPersist> object;
    HRESULT found = database->FindObject(wanted, &object);
    if (SysStringLen(wanted) == 0) continue;
    // None of these ids was ever bound to an object, so a handle that is present gives S_FALSE and
    // never S_OK.
    EXPECT_EQ(found, scanned ? S_FALSE : E_FAIL) << text(wanted).size();
    if (scanned) {
      LONG serial = 0;
      CComPtr<IOvSmObjectId> again;
      EXPECT_EQ(database->CreateObjectId(wanted, &serial, &again), S_OK);
      EXPECT_EQ(again.p, scanned);
    }
  }
  // Moving a handle keeps the index with the table.
  EXPECT_EQ(table().changeObjectHandle(CComBSTR(u"gab"), CComBSTR(u"gmoved")), S_OK);
  CComPtr<IOvSmPersist> object;
  EXPECT_EQ(database->FindObject(CComBSTR(u"gab"), &object), E_FAIL);
  EXPECT_EQ(database->FindObject(CComBSTR(u"gmoved"), &object), S_FALSE);
  EXPECT_EQ(database->FindObject(CComBSTR(u"gAB"), &object), S_FALSE);
  table().purgeUnbound();
  EXPECT_EQ(database->FindObject(CComBSTR(u"gmoved"), &object), E_FAIL);
  EXPECT_EQ(database->FindObject(CComBSTR(u"gAB"), &object), E_FAIL);
}

// Ids are kept in VarBstrCmp order of their handles whatever order they
// come in (the table puts a handle that sorts last at the end at once).
TEST_F(ObjectTable, EnumerationFollowsTheHandleOrderInAnyArrivalOrder) {
  std::vector<std::u16string> handles = {u"gab",     u"gAB",     u"gAb", u"g\u00e9", u"g\u00c9", u"gab ", u"gabc",
                                         u"g\u00ff", u"g\u0178", u"GAB", u"g0",      u"g10",     u"g9",   u"g_"};
  // These 60 handles share all but their last two characters, so their order is decided at the
  // very end of the text. The letter is A to F from i % 6 and the digit comes from i / 6: i = 13
  // gives B2.
  for (int i = 0; i < 60; ++i)
    handles.push_back(u"g00000000-0000-4000-8000-0000000000" + std::u16string(1, static_cast<char16_t>(u'A' + i % 6)) +
                      std::u16string(1, static_cast<char16_t>(u'0' + i / 6)));
  // The expected order comes from the same comparison the table uses, not from code units, because
  // the two can place case and accents differently.
  auto less = [](const std::u16string& a, const std::u16string& b) {
    return ovsm::BstrLess()(CComBSTR(static_cast<int>(a.size()), a.data()),
                            CComBSTR(static_cast<int>(b.size()), b.data()));
  };
  std::vector<std::u16string> sorted = handles;
  std::sort(sorted.begin(), sorted.end(), less);
  std::vector<std::u16string> reversed(sorted.rbegin(), sorted.rend());
  std::vector<std::u16string> shuffled = handles;
  // The fixed seed gives the same shuffle in every run, so a failure can be repeated.
  std::shuffle(shuffled.begin(), shuffled.end(), std::mt19937(11));
  for (const auto* order : {&sorted, &reversed, &shuffled}) {
    CComPtr<IOvSmDatabase> other = newDatabase();
    OvSmObjectTable& table = impl(other)->table;
    // The database's own id is in the table from the start and is listed among the others, so its
    // handle belongs in the expected list.
    std::vector<std::u16string> expected = {handleOf(other)};
    for (const std::u16string& handle : *order) {
      LONG serial = 0;
      CComPtr<IOvSmObjectId> id;
      ASSERT_EQ(other->CreateObjectId(CComBSTR(static_cast<int>(handle.size()), handle.data()), &serial, &id), S_OK);
      expected.push_back(handle);
    }
    std::sort(expected.begin(), expected.end(), less);
    std::vector<std::u16string> listed;
    for (IOvSmObjectId* id : table.snapshot()) listed.push_back(handleOfId(id));
    EXPECT_EQ(listed, expected);
    // Listed again after more ids, a handle change and a purge (which keeps
    // only the database, the one bound id).
    for (const char16_t* handle : {u"gAa", u"g\u00e0", u"g", u"gZZ"}) {
      LONG serial = 0;
      CComPtr<IOvSmObjectId> id;
      ASSERT_EQ(other->CreateObjectId(CComBSTR(handle), &serial, &id), S_OK);
      expected.push_back(handle);
    }
    // The order was already built by the first listing. The four new ids and this move test
    // whether a later listing merges additions and a changed handle into that order.
    ASSERT_EQ(table.changeObjectHandle(CComBSTR(u"gab"), CComBSTR(u"gAAA")), S_OK);
    std::replace(expected.begin(), expected.end(), std::u16string(u"gab"), std::u16string(u"gAAA"));
    std::sort(expected.begin(), expected.end(), less);
    listed.clear();
    for (IOvSmObjectId* id : table.snapshot()) listed.push_back(handleOfId(id));
    EXPECT_EQ(listed, expected);
    table.purgeUnbound();
    listed.clear();
    for (IOvSmObjectId* id : table.snapshot()) listed.push_back(handleOfId(id));
    EXPECT_EQ(listed, std::vector<std::u16string>{handleOf(other)});
  }
}

// Owners are recorded only for objects whose ids this very table holds: an
// id of another database under the same handle is refused, as is a
// detached one.
TEST_F(ObjectTable, OwnerRecordsRefuseIdsOfOtherTablesUnderTheSameHandle) {
  CComPtr<IOvSmDatabase> other = newDatabase();
  CComPtr<ITestPlain> stranger = newPlain(other);
  LONG serial = 0;
  // The twin puts an entry of this table under the stranger's handle, and its serial is the one
  // passed below. Handle and serial both match, so the refusal can only come from the stranger's
  // id belonging to another table.
  CComPtr<IOvSmObjectId> twin = create(handleOf(stranger).c_str(), &serial);
  ASSERT_TRUE(twin);
  EXPECT_EQ(table().setObjectOwner(serial, stranger, nullptr), E_FAIL);
  CComPtr<ITestPlain> own = newPlain(database);
  CComPtr<IOvSmObjectId> ownId;
  ASSERT_EQ(own->GetObjectId(&ownId), S_OK);
  std::u16string ownHandle = handleOfId(ownId);
  ASSERT_EQ(own->SetOwner(nullptr), S_OK);
  table().purgeUnbound();  // detaches the id the object still holds
  // The serial is the twin's and not this object's, yet the answer is E_FAIL and not E_INVALIDARG:
  // whether the table holds the id is settled before the serial is compared.
  EXPECT_EQ(table().setObjectOwner(serial, own, nullptr), E_FAIL);
  CComPtr<IOvSmPersist> found;
  EXPECT_EQ(find(ownHandle, found), E_FAIL);
}

}  // namespace
