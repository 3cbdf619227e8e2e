// The persistence base: the property store and its order, the typed
// accessors and their exchanges, the lock test, owners, clearing, children,
// the dirty flag, and Load and Save through a filer.
#include "sheetkit/persistence/persistimpl.h"

#include <gtest/gtest.h>

#include "sheetkit/persistence/persist_testkit.h"

namespace {

using testkit::CTestPlain;
using testkit::ITestPlain;
using testkit::RecordingFiler;
using testkit::text;

// Two kinds of parent matter to these tests: an object made with newPlain(owner) is registered and
// has an object id, while one made with newPlain() has neither. Many results below, E_POINTER
// above all, depend on that difference.
class PersistBase : public testkit::PersistFixture {
 protected:
  // database > top > middle > bottom, each child held in its owner's "Child".
  struct Chain {
    // Members are released in reverse order, so the database reference goes last, after those to
    // the objects registered in it.
    CComPtr<IOvSmDatabase> database;
    CComPtr<ITestPlain> top, middle, bottom;
  };
  // Passing the owner to newPlain sets only the link upwards. SetChild then puts the object in its
  // owner's slot, and both halves are needed for walks down the tree, such as the one Clear makes.
  static Chain newChain() {
    Chain chain;
    chain.database = newDatabase();
    chain.top = newPlain(chain.database);
    chain.middle = newPlain(chain.top);
    chain.bottom = newPlain(chain.middle);
    // EXPECT rather than ASSERT, because a fatal assertion returns without a value and cannot
    // stand in a function that returns one.
    EXPECT_EQ(chain.top->SetChild(chain.middle), S_OK);
    EXPECT_EQ(chain.middle->SetChild(chain.bottom), S_OK);
    return chain;
  }
};

// These run on the test database and on the sheet-set database.
using PersistBaseOnBothDatabases = testkit::OnBothDatabases<PersistBase>;
INSTANTIATE_TEST_SUITE_P(Databases, PersistBaseOnBothDatabases, testkit::bothDatabases(), testkit::databaseKindName);

// A failing query is reported as a test failure and then reads as clean, since the flag starts as
// VARIANT_FALSE.
bool isDirty(IOvSmPersist* object) {
  VARIANT_BOOL dirty = VARIANT_FALSE;
  EXPECT_EQ(object->GetIsDirty(&dirty), S_OK);
  return dirty == VARIANT_TRUE;
}

// Puts a value under a name straight into the store.
void putProperty(CTestPlain* object, const char16_t* name, const CComVariant& value) {
  // Passing true creates the entry if the name is new. Going round the typed accessors lets a test
  // store a type that the accessor would not write, such as a string under "Count". A failed
  // ASSERT here leaves only this helper, not the calling test.
  VARIANT* slot = object->propertyValue(CComBSTR(name), true, nullptr);
  ASSERT_NE(slot, nullptr);
  ASSERT_EQ(VariantCopy(slot, &value), S_OK);
}

TEST_F(PersistBase, ReadingAStringOfANewObjectCreatesAnEmptyEntry) {
  CComPtr<ITestPlain> object = newPlain();
  CComBSTR title;
  EXPECT_EQ(object->GetTitle(&title), S_OK);
  // The pointer is checked as well as the length, because a null BSTR also has length 0. The
  // accessor must give a real, empty string.
  ASSERT_NE(title.m_str, nullptr);
  EXPECT_EQ(title.Length(), 0u);
  EXPECT_EQ(impl(object)->propertyCount(), 1);
  // With false the lookup does not create: "Title" is found because the read above added it, while
  // "Other" stays missing.
  VARIANT* slot = impl(object)->propertyValue(CComBSTR(u"Title"), false, nullptr);
  ASSERT_NE(slot, nullptr);
  EXPECT_EQ(slot->vt, VT_BSTR);
  EXPECT_EQ(impl(object)->propertyValue(CComBSTR(u"Other"), false, nullptr), nullptr);
}

TEST_P(PersistBaseOnBothDatabases, PropertiesAreSavedInNameOrderNotInsertionOrder) {
  CComPtr<IOvSmDatabase> database = newDatabase();
  CComPtr<ITestPlain> object = newPlain(database);
  // Names that differ only in case are separate entries, so these six calls give six properties.
  for (const char16_t* name : {u"Name", u"name", u"Desc", u"CustomPropertyBag", u"desc", u"Count"})
    putProperty(impl(object), name, CComVariant(u"x"));
  CComPtr<RecordingFiler> filer = RecordingFiler::create(database);
  EXPECT_EQ(object->Save(filer), S_OK);
  // Case is ignored first, and on a tie lower case comes first: "Count" precedes
  // "CustomPropertyBag" because o sorts before u, and "desc" precedes "Desc". A plain code-unit
  // comparison would put "Desc" before "desc" and fail here.
  std::vector<std::u16string> expected = {u"Count", u"CustomPropertyBag", u"desc", u"Desc", u"name", u"Name"};
  EXPECT_EQ(filer->writtenNames(), expected);
  EXPECT_EQ(impl(object)->filingHooks.back(), true);  // onFiling(true) before writing
}

TEST_F(PersistBase, RemovingANamedPropertyEmptiesTheIndexCache) {
  CComPtr<ITestPlain> object = newPlain();
  CTestPlain* plain = impl(object);
  // These two writes also fill the cached slots of both accessors, which the removal must then
  // invalidate. A slot pointer kept past the removal could point at a freed or different entry.
  ASSERT_EQ(object->SetTitle(CComBSTR(u"a")), S_OK);
  ASSERT_EQ(object->SetCount(7), S_OK);
  EXPECT_TRUE(plain->removeProperty(CComBSTR(u"Title")));
  EXPECT_FALSE(plain->removeProperty(CComBSTR(u"Title")));
  // Both cached slots were forgotten: the accessors find the store again.
  LONG count = 0;
  EXPECT_EQ(object->GetCount(&count), S_OK);
  EXPECT_EQ(count, 7);
  CComBSTR title;
  EXPECT_EQ(object->GetTitle(&title), S_OK);
  EXPECT_EQ(title.Length(), 0u);  // a new, empty entry

  // Removing a value by pointer nulls only its own cache entry.
  VARIANT* countSlot = plain->propertyValue(CComBSTR(u"Count"), false, nullptr);
  // The first call ends the entry's life, so countSlot may afterwards be compared but not read.
  // The second call finds no entry with that address and gives E_FAIL.
  EXPECT_EQ(plain->removePropertyValue(countSlot), S_OK);
  EXPECT_EQ(plain->removePropertyValue(countSlot), E_FAIL);
  EXPECT_EQ(plain->removePropertyValue(nullptr), E_POINTER);
  EXPECT_EQ(object->GetCount(&count), S_OK);
  EXPECT_EQ(count, 0);
  // Both removed entries are back, since the reads of Title and Count each created an empty one.
  EXPECT_EQ(plain->propertyCount(), 2);
}

TEST_F(PersistBase, StringExchangeRefusesOtherTypes) {
  CComPtr<ITestPlain> object = newPlain();
  CTestPlain* plain = impl(object);
  LONG index = -1;
  // The slot is fetched once and reused for all cases. VariantCopy replaces its contents in place,
  // so the pointer stays valid.
  VARIANT* slot = plain->cachedPropertyValue(u"Title", &index, true);
  ASSERT_NE(slot, nullptr);
  struct Case {
    CComVariant stored;
    bool nullOut;
    HRESULT result;
  };
  // The stored type is checked before the out pointer: the number 5 with a null out pointer gives
  // DISP_E_TYPEMISMATCH, and E_POINTER appears only once the slot holds a string.
  const Case cases[] = {
      {CComVariant(5), false, DISP_E_TYPEMISMATCH},
      {CComVariant(5), true, DISP_E_TYPEMISMATCH},
      {CComVariant(u"s"), true, E_POINTER},
      {CComVariant(u"s"), false, S_OK},
  };
  for (const Case& c : cases) {
    ASSERT_EQ(VariantCopy(slot, &c.stored), S_OK);
    BSTR out = nullptr;
    // The first argument gives the direction: false copies the slot to the caller, true copies the
    // caller's string into the slot.
    EXPECT_EQ(plain->exchangeString(false, c.nullOut ? nullptr : &out, slot), c.result);
    if (c.result == S_OK) {
      EXPECT_EQ(text(out), u"s");
    }
    // The caller owns the returned copy. SysFreeString accepts null, so the failing cases need no
    // branch.
    SysFreeString(out);
  }
  // A null string is stored as a null string.
  BSTR none = nullptr;
  EXPECT_EQ(plain->exchangeString(true, &none, slot), S_OK);
  EXPECT_EQ(slot->vt, VT_BSTR);
  EXPECT_EQ(slot->bstrVal, nullptr);
}

TEST_F(PersistBase, NumberExchangesConvertWhatTheSlotHolds) {
  CComPtr<ITestPlain> object = newPlain();
  CTestPlain* plain = impl(object);
  struct Case {
    CComVariant stored;
    HRESULT result;
    LONG number;
  };
  // An empty slot reads as 0, and text is parsed if it is a number. The last case expects 99, the
  // value set before the call, so a failed conversion must leave the caller's variable alone.
  const Case cases[] = {
      {CComVariant(), S_OK, 0},
      {CComVariant(u"12"), S_OK, 12},
      {CComVariant(short(-3)), S_OK, -3},
      {CComVariant(2.5), S_OK, 2},  // rounds half to even
      {CComVariant(u"x"), DISP_E_TYPEMISMATCH, 99},
  };
  for (const Case& c : cases) {
    putProperty(plain, u"Count", c.stored);
    // The value was put in by name, behind the accessor's back. Emptying the cache makes GetCount
    // look the name up again instead of relying on a remembered slot.
    plain->clearPropertyCache();
    LONG number = 99;
    EXPECT_EQ(object->GetCount(&number), c.result);
    EXPECT_EQ(number, c.number);
  }
  // Writing replaces the type; flags are 16-bit.
  EXPECT_EQ(object->SetCount(41), S_OK);
  // The last case left the string "x" here, so VT_I4 shows that a write does not depend on the old
  // type being convertible.
  VARIANT* slot = plain->propertyValue(CComBSTR(u"Count"), false, nullptr);
  EXPECT_EQ(slot->vt, VT_I4);
  EXPECT_EQ(object->SetFlag(-1), S_OK);
  SHORT flag = 0;
  EXPECT_EQ(object->GetFlag(&flag), S_OK);
  EXPECT_EQ(flag, -1);
  EXPECT_EQ(plain->propertyValue(CComBSTR(u"Flag"), false, nullptr)->vt, VT_I2);
}

TEST_P(PersistBaseOnBothDatabases, ObjectExchangeTakesPersistObjectsAndObjectIdsOnly) {
  CComPtr<IOvSmDatabase> database = newDatabase();
  CComPtr<ITestPlain> object = newPlain(database);
  CComPtr<IUnknown> child;
  // The out pointer is null and the result is S_FALSE, so a caller that tests only SUCCEEDED must
  // still check for null before using the child.
  EXPECT_EQ(object->GetChild(&child), S_FALSE);  // an empty slot reads as null
  EXPECT_EQ(child, nullptr);

  CComPtr<IUnknown> stranger;
  CComObject<RecordingFiler>* filer = nullptr;
  // CreateInstance returns an object with a reference count of zero. Assigning it to the smart
  // pointer takes the first reference, and releasing that pointer destroys it.
  CComObject<RecordingFiler>::CreateInstance(&filer);
  stranger = static_cast<IOvSmFiler*>(filer);
  // The filer is a valid COM object but neither a persist object nor an object id, so the type
  // alone causes the refusal.
  EXPECT_EQ(object->SetChild(stranger), E_NOINTERFACE);

  // An object id is a reference, not a child: its owner is not changed.
  CComPtr<ITestPlain> other = newPlain(database);
  CComPtr<IOvSmObjectId> otherId;
  ASSERT_EQ(other->GetObjectId(&otherId), S_OK);
  EXPECT_EQ(object->SetChild(otherId), S_OK);
  CComPtr<IOvSmPersist> owner;
  EXPECT_EQ(other->GetOwner(&owner), S_OK);
  EXPECT_TRUE(ovsm::sameObject(owner, database));

  // Writing the held object again changes nothing, not even the dirty flag.
  impl(object)->SetDirty(VARIANT_FALSE);
  // The flag was cleared just before, so a write that skipped the comparison with the held object
  // would show up as dirty.
  EXPECT_EQ(object->SetChild(otherId), S_OK);
  EXPECT_FALSE(isDirty(object));

  // A variant holding an object goes through the object exchange.
  CComVariant value(static_cast<IUnknown*>(other));
  // Storing the object itself, not its id, makes it a child: its owner changes from the database
  // to object. No detaching is needed first, as it would be for a child still held in another
  // object's slot.
  EXPECT_EQ(object->SetAny(&value), S_OK);
  // Taking the address of a CComPtr that still holds a pointer asserts in debug builds and
  // otherwise leaks the reference, so it is released before each reuse.
  owner.Release();
  EXPECT_EQ(other->GetOwner(&owner), S_OK);
  EXPECT_TRUE(ovsm::sameObject(owner, object));
  CComVariant back;
  EXPECT_EQ(object->GetAny(&back), S_OK);
  EXPECT_EQ(back.vt, VT_UNKNOWN);
  EXPECT_TRUE(ovsm::sameObject(back.punkVal, other));
  CComVariant number(3.25);
  EXPECT_EQ(object->SetAny(&number), S_OK);
  // GetAny overwrites the variant, so the object reference from the first read has to be dropped
  // beforehand.
  back.Clear();
  EXPECT_EQ(object->GetAny(&back), S_OK);
  EXPECT_EQ(back.vt, VT_R8);
}

TEST_P(PersistBaseOnBothDatabases, WritesNeedTheDatabaseLockUnlessTheObjectIsUnregistered) {
  CComPtr<IOvSmDatabase> database = newDatabase();
  CComPtr<ITestPlain> object = newPlain(database);
  ASSERT_EQ(object->SetTitle(CComBSTR(u"before")), S_OK);
  // Creation and the first write left the object dirty. It starts clean here so that the loop can
  // tell a refused write from an accepted one.
  impl(object)->SetDirty(VARIANT_FALSE);
  struct Case {
    LONG status;
    HRESULT statusResult;
    HRESULT write;
  };
  // Only status 1 from a successful query permits a write; status 1 with E_FAIL still counts as
  // not locked. The accepted case must stay last, because it changes the title that the refused
  // cases expect to find unchanged.
  const Case cases[] = {
      {2, S_OK, OvSmHResult::E_NOT_LOCKED},
      {0, S_OK, OvSmHResult::E_NOT_LOCKED},
      {1, E_FAIL, OvSmHResult::E_NOT_LOCKED},
      {1, S_OK, S_OK},
  };
  for (const Case& c : cases) {
    // A failing status query is the test database's alone.
    if (!testkit::seam(database).setLockStatus(c.status, c.statusResult)) continue;
    EXPECT_EQ(object->SetTitle(CComBSTR(u"after")), c.write) << c.status;
    CComBSTR title;
    EXPECT_EQ(object->GetTitle(&title), S_OK);  // reading is always allowed
    EXPECT_EQ(text(title), c.write == S_OK ? u"after" : u"before");
    // A refused write must leave both the value and the dirty flag as they were.
    EXPECT_EQ(isDirty(object), c.write == S_OK);
  }
  ASSERT_TRUE(testkit::seam(database).setLockStatus(2));
  CComPtr<ITestPlain> loose = newPlain();
  // An unregistered object has no database to ask about a lock, so the write goes through.
  EXPECT_EQ(loose->SetTitle(CComBSTR(u"free")), S_OK);
}

TEST_P(PersistBaseOnBothDatabases, AnObjectCannotOwnItselfOrAnObjectAboveIt) {
  auto [database, top, middle, bottom] = newChain();
  // The owner links lead from bottom to middle to top, so accepting any of these three would close
  // a cycle, and a walk up the owners would never reach the database.
  EXPECT_EQ(top->SetOwner(top), HRESULT_FROM_WIN32(1307));
  EXPECT_EQ(top->SetOwner(bottom), HRESULT_FROM_WIN32(1307));
  EXPECT_EQ(top->SetOwner(middle), HRESULT_FROM_WIN32(1307));
  CComPtr<IOvSmPersist> owner;
  EXPECT_EQ(top->GetOwner(&owner), S_OK);
  // A refused SetOwner leaves the old owner in place.
  EXPECT_TRUE(ovsm::sameObject(owner, database));

  // SetOwner(null) detaches: no owner, and the subtree is no longer bound.
  EXPECT_EQ(middle->SetOwner(nullptr), S_OK);
  owner.Release();
  // S_FALSE means registered but without an owner. An object that was never registered gives
  // E_POINTER instead.
  EXPECT_EQ(middle->GetOwner(&owner), S_FALSE);
  CComPtr<IOvSmPersist> found;
  // Only middle was detached, yet bottom can no longer be found by its handle, so unbinding has to
  // reach every level below.
  EXPECT_EQ(database->FindObject(CComBSTR(handleOf(bottom).c_str()), &found), S_FALSE);
  EXPECT_EQ(found, nullptr);

  CComPtr<ITestPlain> loose = newPlain();
  EXPECT_EQ(loose->SetOwner(top), E_POINTER);  // no object id
}

TEST_P(PersistBaseOnBothDatabases, AnObjectMovesOnlyOnceItsOldOwnerLetItGo) {
  CComPtr<IOvSmDatabase> database = newDatabase();
  CComPtr<ITestPlain> first = newPlain(database);
  CComPtr<ITestPlain> second = newPlain(database);
  CComPtr<ITestPlain> child = newPlain(first);
  ASSERT_EQ(first->SetChild(child), S_OK);
  // first still holds the child in its slot. Accepting the move would leave one object in two
  // places in the tree.
  EXPECT_EQ(child->SetOwner(second), E_INVALIDARG);
  CComPtr<IOvSmPersist> owner;
  EXPECT_EQ(child->GetOwner(&owner), S_OK);
  EXPECT_TRUE(ovsm::sameObject(owner, first));

  ASSERT_EQ(first->SetChild(nullptr), S_OK);  // resets the child's owner
  owner.Release();
  EXPECT_EQ(child->GetOwner(&owner), S_FALSE);
  // SetChild sets the new owner itself, so no separate SetOwner call is needed once the child is
  // free.
  EXPECT_EQ(second->SetChild(child), S_OK);
  owner.Release();
  EXPECT_EQ(child->GetOwner(&owner), S_OK);
  EXPECT_TRUE(ovsm::sameObject(owner, second));
}

TEST_P(PersistBaseOnBothDatabases, ClearDetachesTheObjectAndClearsItsWholeSubtree) {
  auto [database, top, middle, bottom] = newChain();
  ASSERT_EQ(bottom->SetTitle(CComBSTR(u"deep")), S_OK);
  // The handle has to be read before Clear, since afterwards the object has no id to read it from.
  std::u16string bottomHandle = handleOf(bottom);
  impl(top)->SetDirty(VARIANT_FALSE);

  EXPECT_EQ(top->Clear(), S_OK);
  EXPECT_TRUE(isDirty(top));
  // The chain still holds a reference to each object, so they can be examined after their slots
  // are gone. All three must have lost both id and properties, although only top was cleared
  // directly.
  for (ITestPlain* object : {top.p, middle.p, bottom.p}) {
    CComPtr<IOvSmObjectId> id;
    EXPECT_EQ(object->GetObjectId(&id), E_POINTER);
    EXPECT_EQ(impl(object)->propertyCount(), 0);
  }
  // The id stays in the table, unbound, until a load purges it.
  CComPtr<IOvSmPersist> found;
  EXPECT_EQ(database->FindObject(CComBSTR(bottomHandle.c_str()), &found), S_FALSE);
}

TEST_P(PersistBaseOnBothDatabases, ChildObjectsAreThePersistObjectsOfTheStore) {
  CComPtr<IOvSmDatabase> database = newDatabase();
  CComPtr<ITestPlain> object = newPlain(database);
  // A deliberately invalid pointer shows that the method sets the result to null itself when there
  // are no children. It must never be dereferenced.
  SAFEARRAY* children = reinterpret_cast<SAFEARRAY*>(1);
  EXPECT_EQ(object->GetChildObjects(&children), S_FALSE);  // empty store
  EXPECT_EQ(children, nullptr);
  ASSERT_EQ(object->SetTitle(CComBSTR(u"t")), S_OK);
  ASSERT_EQ(object->SetCount(2), S_OK);
  EXPECT_EQ(object->GetChildObjects(&children), S_FALSE);  // strings and numbers only
  EXPECT_EQ(children, nullptr);

  CComPtr<ITestPlain> part;
  // Reading Part creates the child and stores it, so this getter adds an entry to the store.
  ASSERT_EQ(object->GetPart(&part), S_OK);
  CComPtr<ITestPlain> child = newPlain(object);
  ASSERT_EQ(object->SetChild(child), S_OK);
  CComPtr<ITestPlain> referenced = newPlain(database);
  CComPtr<IOvSmObjectId> reference;
  ASSERT_EQ(referenced->GetObjectId(&reference), S_OK);
  // This slot holds an object id, which is also a COM object but only a reference, so it must not
  // be listed as a child.
  CComVariant value(static_cast<IUnknown*>(reference));
  ASSERT_EQ(object->SetAny(&value), S_OK);

  ASSERT_EQ(object->GetChildObjects(&children), S_OK);
  LONG upper = -1;
  SafeArrayGetUBound(children, 1, &upper);
  // The store now has five entries: Any, Child, Count, Part and Title. Two of them are children,
  // and a zero-based array of two has upper bound 1.
  EXPECT_EQ(upper, 1);  // the array shrank to the two children, in name order
  LONG i = 0;
  CComPtr<IUnknown> first, second;
  // SafeArrayGetElement adds a reference to an interface it copies out, and the smart pointer
  // releases it. Destroying the array releases only the array's own references.
  SafeArrayGetElement(children, &i, &first.p);
  i = 1;
  SafeArrayGetElement(children, &i, &second.p);
  EXPECT_TRUE(ovsm::sameObject(first, child));  // "Child" before "Part"
  EXPECT_TRUE(ovsm::sameObject(second, part));
  SafeArrayDestroy(children);
  EXPECT_EQ(object->GetChildObjects(nullptr), E_POINTER);
}

TEST_P(PersistBaseOnBothDatabases, AChildSlotOfAnotherClassGetsANewObjectOfItsClass) {
  CComPtr<IOvSmDatabase> database = newDatabase();
  CComPtr<ITestPlain> object = newPlain(database);
  CComPtr<ITestPlain> part;
  ASSERT_EQ(object->GetPart(&part), S_OK);
  CComPtr<IOvSmPersist> owner;
  EXPECT_EQ(part->GetOwner(&owner), S_OK);
  EXPECT_TRUE(ovsm::sameObject(owner, object));
  CComPtr<ITestPlain> again;
  ASSERT_EQ(object->GetPart(&again), S_OK);
  EXPECT_TRUE(ovsm::sameObject(again, part));

  // A component in the slot is cleared and replaced.
  CComPtr<IOvSmComponent> component;
  ASSERT_EQ(testkit::CTestComponent::CreateInstance(&component), S_OK);
  // The name is set so that clearing can be observed later through the reference kept here.
  ASSERT_EQ(component->SetName(CComBSTR(u"held")), S_OK);
  VARIANT* slot = impl(object)->propertyValue(CComBSTR(u"Part"), false, nullptr);
  CComVariant held(static_cast<IUnknown*>(component));
  ASSERT_EQ(VariantCopy(slot, &held), S_OK);
  CComPtr<ITestPlain> replaced;
  ASSERT_EQ(object->GetPart(&replaced), S_OK);
  // part still keeps the old object alive, so the new one cannot have the same address by chance.
  EXPECT_FALSE(ovsm::sameObject(replaced, part));
  CComBSTR name;
  EXPECT_EQ(component->GetName(&name), S_OK);
  EXPECT_EQ(name.Length(), 0u);  // cleared

  // An unregistered object cannot initialise a new child: the accessor gives E_POINTER.
  CComPtr<ITestPlain> loose = newPlain();
  CComPtr<ITestPlain> none;
  EXPECT_EQ(loose->GetPart(&none), E_POINTER);
}

TEST_P(PersistBaseOnBothDatabases, DirtyFlagFollowsWritesClearLoadAndSave) {
  CComPtr<IOvSmDatabase> database = newDatabase();
  CComPtr<ITestPlain> object = newPlain();
  EXPECT_TRUE(isDirty(object));  // after construction
  // VARIANT_TRUE is -1, not 1, so a plain C++ true passed as a number would mark the object clean.
  impl(object)->SetDirty(0x1);   // only VARIANT_TRUE sets it
  EXPECT_FALSE(isDirty(object));
  CComBSTR title;
  object->GetTitle(&title);
  EXPECT_FALSE(isDirty(object));  // reading does not
  LONG count = 0;
  putProperty(impl(object), u"Count", CComVariant(u"x"));
  impl(object)->SetDirty(VARIANT_FALSE);
  // A failed conversion is still a read and must not mark the object as changed.
  EXPECT_EQ(object->GetCount(&count), DISP_E_TYPEMISMATCH);
  EXPECT_FALSE(isDirty(object));
  EXPECT_EQ(object->SetTitle(CComBSTR(u"t")), S_OK);
  EXPECT_TRUE(isDirty(object));

  CComPtr<RecordingFiler> filer = RecordingFiler::create(database);
  // The object was never registered; saving needs the filer but no object id.
  EXPECT_EQ(object->Save(filer), S_OK);
  EXPECT_FALSE(isDirty(object));
  // Clear counts as a change and sets the flag, which makes the clean state after the following
  // Load meaningful.
  EXPECT_EQ(object->Clear(), S_OK);
  EXPECT_TRUE(isDirty(object));
  filer->attributes = {{u"clsid", u"gX"}, {u"ID", u"gLOADED"}};
  EXPECT_EQ(object->Load(filer), S_OK);
  EXPECT_FALSE(isDirty(object));
  EXPECT_EQ(impl(object)->SetDirty(VARIANT_TRUE), S_OK);
  EXPECT_TRUE(isDirty(object));
  EXPECT_EQ(object->GetIsDirty(nullptr), E_POINTER);
}

TEST_P(PersistBaseOnBothDatabases, LoadRegistersTheObjectUnderItsFileIdAndReadsEveryProperty) {
  CComPtr<IOvSmDatabase> database = newDatabase();
  CComPtr<ITestPlain> object = newPlain();
  // The old title must give way to the loaded one. The count of 3 below covers exactly Title,
  // Count and Extra.
  object->SetTitle(CComBSTR(u"stale"));
  CComPtr<RecordingFiler> filer = RecordingFiler::create(database);
  filer->attributes = {{u"clsid", u"gX"}, {u"ID", u"g00000000-0000-0000-0000-0000000000AB"}};
  filer->reads = {{u"Title", CComVariant(u"Plan")}, {u"Count", CComVariant(5)}, {u"Extra", CComVariant(1.5)}};
  ASSERT_EQ(object->Load(filer), S_OK);
  EXPECT_EQ(handleOf(object), u"g00000000-0000-0000-0000-0000000000AB");
  CComBSTR title;
  EXPECT_EQ(object->GetTitle(&title), S_OK);
  EXPECT_EQ(text(title), u"Plan");
  LONG count = 0;
  EXPECT_EQ(object->GetCount(&count), S_OK);
  EXPECT_EQ(count, 5);
  EXPECT_EQ(impl(object)->propertyCount(), 3);
  EXPECT_EQ(impl(object)->loadedHooks, 1);
  // Exactly one call with false: loading announces itself once, and saving passes true to the same
  // hook.
  EXPECT_EQ(impl(object)->filingHooks, std::vector<bool>{false});

  // Without an ID the object gets a new handle.
  CComPtr<ITestPlain> fresh = newPlain();
  CComPtr<RecordingFiler> plainFiler = RecordingFiler::create(database);
  plainFiler->attributes = {{u"clsid", u"gX"}};
  ASSERT_EQ(fresh->Load(plainFiler), S_OK);
  // A new handle is the letter g followed by a GUID in 36 characters, 32 digits and 4 hyphens,
  // which makes 37.
  EXPECT_EQ(handleOf(fresh).size(), 37u);
}

TEST_P(PersistBaseOnBothDatabases, LoadFailuresEndTheLoadWithTheirResult) {
  CComPtr<IOvSmDatabase> database = newDatabase();
  CComPtr<ITestPlain> object = newPlain();
  EXPECT_EQ(object->Load(nullptr), E_POINTER);

  CComPtr<RecordingFiler> noDatabase = RecordingFiler::create(nullptr);
  noDatabase->attributes = {{u"ID", u"gA"}};
  // The id is registered in the filer's database, so a filer without one cannot load even when it
  // supplies an ID.
  EXPECT_EQ(object->Load(noDatabase), E_POINTER);

  CComPtr<RecordingFiler> broken = RecordingFiler::create(database);
  broken->attributes = {{u"ID", u"gB"}};
  broken->reads = {{u"Title", CComVariant(u"kept")}};
  // The reads listed above succeed first, then the next read ends with this result.
  broken->readEnd = E_NOTIMPL;
  EXPECT_EQ(object->Load(broken), E_NOTIMPL);
  CComBSTR title;
  object->GetTitle(&title);
  EXPECT_EQ(text(title), u"kept");  // nothing is rolled back
  // The object is registered before its properties are read, so it keeps its handle even though
  // the load failed. A caller that retries has to reckon with a partly loaded, bound object.
  EXPECT_EQ(handleOf(object), u"gB");

  // The handle of an object that is bound already cannot be loaded again.
  CComPtr<ITestPlain> bound = newPlain(database);
  CComPtr<RecordingFiler> clash = RecordingFiler::create(database);
  clash->attributes = {{u"ID", handleOf(bound)}};
  EXPECT_EQ(newPlain()->Load(clash), E_INVALIDARG);
}

TEST_P(PersistBaseOnBothDatabases, SaveWritesEveryEntryAndReportsWhetherAnyWasWritten) {
  CComPtr<IOvSmDatabase> database = newDatabase();
  CComPtr<ITestPlain> object = newPlain(database);
  CComPtr<RecordingFiler> filer = RecordingFiler::create(database);
  EXPECT_EQ(object->Save(filer), S_FALSE);  // an empty store: the element disappears
  EXPECT_FALSE(isDirty(object));

  object->SetTitle(CComBSTR(u"t"));
  object->SetCount(3);
  // S_FALSE from the filer means that entry was not written. When both entries say so the save as
  // a whole gives S_FALSE, but one written entry is enough for S_OK, as the next save shows with
  // Count.
  filer->writeResults = {{u"Count", S_FALSE}, {u"Title", S_FALSE}};
  EXPECT_EQ(object->Save(filer), S_FALSE);
  filer->writeResults = {{u"Title", S_FALSE}};
  EXPECT_EQ(object->Save(filer), S_OK);
  ASSERT_GE(filer->writes.size(), 2u);
  // Writes follow name order, so the last one is Title, a string.
  EXPECT_EQ(filer->writes.back().second.vt, VT_BSTR);

  impl(object)->SetDirty(VARIANT_TRUE);
  filer->writes.clear();
  filer->writeResults = {{u"Count", E_OUTOFMEMORY}};
  EXPECT_EQ(object->Save(filer), E_OUTOFMEMORY);
  // Count comes before Title, so its failure means Title is never tried.
  EXPECT_EQ(filer->writtenNames(), std::vector<std::u16string>{u"Count"});  // ends at the failure
  // Only a save that succeeds may clear the flag; otherwise the unsaved changes would be
  // forgotten.
  EXPECT_TRUE(isDirty(object));
  EXPECT_EQ(object->Save(nullptr), E_POINTER);
}

TEST_P(PersistBaseOnBothDatabases, FilerAttributesAreFoundByName) {
  CComPtr<ITestPlain> object = newPlain();
  // Looking up attributes needs no database, unlike Load.
  CComPtr<RecordingFiler> filer = RecordingFiler::create(nullptr);
  filer->attributes = {{u"clsid", u"gC"}, {u"ID", u"gI"}, {u"propname", u"Part"}};
  CComBSTR value;
  EXPECT_EQ(impl(object)->GetFilerAttribute(filer, CComBSTR(u"propname"), &value), S_OK);
  EXPECT_EQ(text(value), u"Part");
  // A missing attribute is not an error, so callers must test the string for null and not rely on
  // the result. Load depends on the same distinction when a file gives no ID.
  EXPECT_EQ(impl(object)->GetFilerAttribute(filer, CComBSTR(u"Version"), &value), S_OK);
  EXPECT_EQ(value.m_str, nullptr);  // missing: null and S_OK
  EXPECT_EQ(impl(object)->GetFilerAttribute(filer, CComBSTR(u"id"), &value), S_OK);
  EXPECT_EQ(value.m_str, nullptr);  // names are case-sensitive
  EXPECT_EQ(impl(object)->GetFilerAttribute(nullptr, CComBSTR(u"ID"), &value), E_POINTER);
  EXPECT_EQ(impl(object)->GetFilerAttribute(filer, CComBSTR(u"ID"), nullptr), E_POINTER);
  filer->attributesResult = E_ACCESSDENIED;
  // The filer's own failure is passed on unchanged and not treated as a missing attribute.
  EXPECT_EQ(impl(object)->GetFilerAttribute(filer, CComBSTR(u"ID"), &value), E_ACCESSDENIED);
}

TEST_P(PersistBaseOnBothDatabases, IdentityQueriesNeedARegisteredObjectAndAnOutPointer) {
  CComPtr<ITestPlain> loose = newPlain();
  CComPtr<IOvSmPersist> owner;
  CComPtr<IOvSmDatabase> database;
  CComPtr<IOvSmObjectId> id;
  // The out pointers in these three calls are valid; E_POINTER comes from the missing object id.
  EXPECT_EQ(loose->GetOwner(&owner), E_POINTER);
  EXPECT_EQ(loose->GetDatabase(&database), E_POINTER);
  EXPECT_EQ(loose->GetObjectId(&id), E_POINTER);
  EXPECT_EQ(loose->GetClassID(nullptr), E_POINTER);
  EXPECT_EQ(loose->GetTypeName(nullptr), E_POINTER);
  EXPECT_EQ(loose->GetTitle(nullptr), E_POINTER);
  EXPECT_EQ(loose->GetCount(nullptr), E_POINTER);
  GUID clsid{};
  // Class id and type name belong to the class, so they work without registration.
  EXPECT_EQ(loose->GetClassID(&clsid), S_OK);
  EXPECT_TRUE(IsEqualCLSID(clsid, testkit::CLSID_TestPlain));
  CComBSTR typeName;
  EXPECT_EQ(loose->GetTypeName(&typeName), S_OK);
  EXPECT_EQ(text(typeName), u"TestPlain");

  CComPtr<IOvSmDatabase> db = newDatabase();
  CComPtr<ITestPlain> registered = newPlain(db);
  EXPECT_EQ(registered->GetDatabase(&database), S_OK);
  EXPECT_TRUE(ovsm::sameObject(database, db));
}

TEST_P(PersistBaseOnBothDatabases, AComponentKeepsItsNameAndDescription) {
  CComPtr<IOvSmComponent> component;
  // The component is never registered, so its setters need no database lock.
  ASSERT_EQ(testkit::CTestComponent::CreateInstance(&component), S_OK);
  EXPECT_EQ(component->SetName(CComBSTR(u"Plan A")), S_OK);
  EXPECT_EQ(component->SetDesc(CComBSTR(u"first")), S_OK);
  CComBSTR name, desc;
  EXPECT_EQ(component->GetName(&name), S_OK);
  EXPECT_EQ(component->GetDesc(&desc), S_OK);
  EXPECT_EQ(text(name), u"Plan A");
  EXPECT_EQ(text(desc), u"first");
  IOvSmCustomPropertyBag* bag = nullptr;
  // Unlike GetPart, this getter does not create the missing object. It returns null with S_FALSE.
  EXPECT_EQ(component->GetCustomPropertyBag(&bag), S_FALSE);  // none held
  EXPECT_EQ(bag, nullptr);
  EXPECT_EQ(component->GetName(nullptr), E_POINTER);
  EXPECT_EQ(component->GetCustomPropertyBag(nullptr), E_POINTER);
}

}  // namespace
