// The collections of the sheet set and their enumerators, the selection
// sets with their object references, and the object reference itself.
#include <gtest/gtest.h>

#include "sheetkit/model/collections.h"
#include "sheetkit/model/model_fixture.h"

namespace {

using testkit::text;

class Collections : public testkit::ModelFixture {
 protected:
  // The file reference is initialised under the root but is in no collection yet; a test lists it
  // itself with Add.
  CComPtr<IOvSmFileReference> newFileReference(const char16_t* file) {
    CComPtr<IOvSmFileReference> reference = create<IOvSmFileReference>(CLSID_OvSmFileReference);
    EXPECT_EQ(reference->InitNew(root), S_OK);
    EXPECT_EQ(reference->SetFileName(CComBSTR(file)), S_OK);
    return reference;
  }
  CComPtr<IOvSmOvDbBlockRecordReference> newBlock(const char16_t* name) {
    CComPtr<IOvSmOvDbBlockRecordReference> block =
        create<IOvSmOvDbBlockRecordReference>(CLSID_OvSmOvDbBlockRecordReference);
    EXPECT_EQ(block->InitNew(root), S_OK);
    EXPECT_EQ(block->SetName(CComBSTR(name)), S_OK);
    return block;
  }
  // Asks the root anew at each call, so a test works on the collection the tree holds and not on a
  // copy of its own.
  CComPtr<IOvSmResources> resources() {
    CComPtr<IOvSmResources> held;
    EXPECT_EQ(root->GetResources(&held), S_OK);
    return held;
  }
  CComPtr<IOvSmCalloutBlocks> blocks() {
    CComPtr<IOvSmCalloutBlocks> held;
    EXPECT_EQ(root->GetCalloutBlocks(&held), S_OK);
    return held;
  }
  CComPtr<IOvSmSheetSelSets> selSets() {
    CComPtr<IOvSmSheetSelSets> held;
    EXPECT_EQ(root->GetSheetSelSets(&held), S_OK);
    return held;
  }
  // Lists through the enumerator, so a member that is gone from the database would not show up
  // here even if it were still in the list.
  std::vector<CComPtr<IOvSmFileReference>> listed(IOvSmResources* collection) {
    CComPtr<IOvSmEnumFileReference> enumerator;
    EXPECT_EQ(collection->GetEnumerator(&enumerator), S_OK);
    return items<IOvSmEnumFileReference, IOvSmFileReference>(enumerator);
  }
};

TEST_F(Collections, AnEmptyCollectionsEnumeratorEndsAtOnceAndAfterReset) {
  CComPtr<IOvSmEnumFileReference> enumerator;
  ASSERT_EQ(resources()->GetEnumerator(&enumerator), S_OK);
  CComPtr<IOvSmFileReference> item;
  EXPECT_EQ(enumerator->Next(&item), S_FALSE);
  EXPECT_EQ(enumerator->Reset(), S_OK);
  EXPECT_EQ(enumerator->Next(&item), S_FALSE);
  EXPECT_FALSE(item);
  // A null out pointer is refused even at the end of the list. OvSmCategoryEnumSheetView differs:
  // at its end it answers S_FALSE before it looks at the pointer.
  EXPECT_EQ(enumerator->Next(nullptr), E_POINTER);
  EXPECT_EQ(resources()->GetEnumerator(nullptr), E_POINTER);
}

TEST_F(Collections, AddingAndRemovingSendEventsOnlyWhenTheListChanged) {
  CComPtr<IOvSmFileReference> resource = newFileReference(u"D:\\Res\\a.dwt");
  CComPtr<IOvSmOvDbBlockRecordReference> block = newBlock(u"Tag");
  // The steps run in order on the same collections, so each depends on the state the earlier ones
  // left. Repeating an Add finds the pointer already listed and repeating a Remove finds nothing,
  // and both give S_FALSE without an event. Codes 10 and 11 belong to the resources, 12 and 13 to
  // the callout blocks.
  struct Step {
    std::function<HRESULT()> call;
    HRESULT result;
    std::vector<LONG> events;
  } steps[] = {
      {[&] { return resources()->Add(resource); }, S_OK, {10}},
      {[&] { return resources()->Add(resource); }, S_FALSE, {}},
      {[&] { return blocks()->Add(block); }, S_OK, {12}},
      {[&] { return blocks()->Add(block); }, S_FALSE, {}},
      {[&] { return resources()->Remove(resource); }, S_OK, {11}},
      {[&] { return resources()->Remove(resource); }, S_FALSE, {}},
      {[&] { return blocks()->Remove(block); }, S_OK, {13}},
      {[&] { return blocks()->Remove(block); }, S_FALSE, {}},
      {[&] { return resources()->Add(nullptr); }, E_POINTER, {}},
      {[&] { return blocks()->Remove(nullptr); }, E_POINTER, {}},
  };
  for (size_t i = 0; i < std::size(steps); ++i) {
    // Cleared before the call so that the comparison sees the codes of this step alone.
    events->codes.clear();
    EXPECT_EQ(steps[i].call(), steps[i].result) << i;
    EXPECT_EQ(events->codes, steps[i].events) << i;
  }
  // Removal also clears the member's owner, so neither object still points at the collection it
  // left.
  EXPECT_FALSE(ownerOf(resource));
  EXPECT_FALSE(ownerOf(block));
}

TEST_F(Collections, AMemberOfTheWrongKindIsRefusedAndNothingIsSent) {
  CComPtr<IOvSmSheet> sheet = newSheet(root, u"1", nullptr);
  CComPtr<IOvSmFileReference> plainFile = newFileReference(u"D:\\x.dwg");
  events->codes.clear();
  // The cast gets an object of the wrong kind past the compiler. The refusal must come from the
  // query for the item interface, which runs before anything is appended or announced.
  EXPECT_EQ(resources()->Add(reinterpret_cast<IOvSmFileReference*>(static_cast<IOvSmPersist*>(sheet.p))),
            E_NOINTERFACE);
  EXPECT_EQ(blocks()->Add(reinterpret_cast<IOvSmOvDbBlockRecordReference*>(plainFile.p)), E_NOINTERFACE);
  EXPECT_TRUE(events->codes.empty());
  EXPECT_TRUE(listed(resources()).empty());
  // The collections still save.
  HRESULT saved = E_FAIL;
  // Save fails with E_FAIL on a member that is neither of the item kind nor a proxy, so a
  // successful save shows that no wrong member slipped in.
  saveTree(database, &saved);
  EXPECT_EQ(saved, S_OK);
}

// A member that leaves a plain collection leaves the database with it (its
// object id no longer gives it) until it is owned again; a target that
// leaves a selection set stays in the tree and is still given.
TEST_F(Collections, EnumeratorsAreSnapshotsThatSkipOnlyMembersGoneFromTheDatabase) {
  // The first enumerator is made while the list is a, b. Adding c afterwards does not reach it,
  // and removing a makes it skip that entry, so only b is given.
  CComPtr<IOvSmFileReference> a = newFileReference(u"D:\\a"), b = newFileReference(u"D:\\b");
  ASSERT_EQ(resources()->Add(a), S_OK);
  ASSERT_EQ(resources()->Add(b), S_OK);
  CComPtr<IOvSmEnumFileReference> older;
  ASSERT_EQ(resources()->GetEnumerator(&older), S_OK);
  CComPtr<IOvSmFileReference> c = newFileReference(u"D:\\c");
  ASSERT_EQ(resources()->Add(c), S_OK);
  ASSERT_EQ(resources()->Remove(a), S_OK);
  auto given = items<IOvSmEnumFileReference, IOvSmFileReference>(older);
  ASSERT_EQ(given.size(), 1u);
  EXPECT_TRUE(ovsm::sameObject(given[0], b));
  // Adding a again puts it at the end of the live list, which is now b, c, a. The older enumerator
  // still gives a before b, in the order of its snapshot, and still knows nothing of c.
  ASSERT_EQ(resources()->Add(a), S_OK);
  ASSERT_EQ(older->Reset(), S_OK);
  given = items<IOvSmEnumFileReference, IOvSmFileReference>(older);
  ASSERT_EQ(given.size(), 2u);
  EXPECT_TRUE(ovsm::sameObject(given[0], a));
  EXPECT_TRUE(ovsm::sameObject(given[1], b));

  CComPtr<IOvSmSheet> kept = addSheet(root, u"1", nullptr), gone = addSheet(root, u"2", nullptr);
  CComPtr<IOvSmSheetSelSet> set;
  ASSERT_EQ(selSets()->Add(CComBSTR(u"Pick"), nullptr, &set), S_OK);
  ASSERT_EQ(set->Add(kept), S_OK);
  ASSERT_EQ(set->Add(gone), S_OK);
  CComPtr<IOvSmEnumComponent> picked;
  ASSERT_EQ(set->GetEnumerator(&picked), S_OK);
  // This drops only the set's reference to the sheet. The sheet itself stays under the root, so
  // the enumerator made earlier still gives it.
  ASSERT_EQ(set->Remove(kept), S_OK);
  ASSERT_EQ(root->RemoveSheet(gone), S_OK);
  // Removing the sheet from the root is followed by clearing it and dropping the test's own
  // pointer, so that the target is really gone when the enumerator looks for it.
  gone->Clear();
  gone.Release();
  auto components = items<IOvSmEnumComponent, IOvSmComponent>(picked);
  ASSERT_EQ(components.size(), 1u);
  EXPECT_TRUE(ovsm::sameObject(components[0], kept));
}

TEST_F(Collections, RemovalFindsAMemberThroughAnotherOfItsInterfacesAndChildrenComeBagFirst) {
  CComPtr<IOvSmFileReference> a = newFileReference(u"D:\\a"), b = newFileReference(u"D:\\b");
  ASSERT_EQ(resources()->Add(a), S_OK);
  ASSERT_EQ(resources()->Add(b), S_OK);
  SAFEARRAY* children = nullptr;
  ASSERT_EQ(resources()->GetChildObjects(&children), S_OK);
  // Three children are expected: the custom property bag from the base class, then the two members
  // in list order.
  ASSERT_EQ(children->rgsabound[0].cElements, 3u);
  std::vector<CComPtr<IUnknown>> got(3);
  // SafeArrayGetElement hands out a counted reference, which the smart pointer releases later, so
  // the array can be destroyed right after the loop.
  for (LONG i = 0; i < 3; ++i) SafeArrayGetElement(children, &i, &got[static_cast<size_t>(i)].p);
  SafeArrayDestroy(children);
  EXPECT_TRUE(CComQIPtr<IOvSmCustomPropertyBag>(got[0]));
  EXPECT_TRUE(ovsm::sameObject(got[1], a));
  EXPECT_TRUE(ovsm::sameObject(got[2], b));
  CComQIPtr<IOvSmFileReference_Internal> other(a);
  // Checks the premise of the removal below: both pointers belong to one object but have different
  // addresses.
  ASSERT_TRUE(other && static_cast<IUnknown*>(other.p) != static_cast<IUnknown*>(a.p));
  // The cast keeps the address of the other interface. Comparing plain pointers, as addMember does
  // for duplicates, would miss the member; removeMember looks it up by identity and finds it.
  EXPECT_EQ(resources()->Remove(reinterpret_cast<IOvSmFileReference*>(other.p)), S_OK);
  EXPECT_EQ(listed(resources()).size(), 1u);
}

TEST_F(Collections, TheCalloutBlocksReadGeneralMembersAsBlockRecords) {
  // Each case gives a property name, the stored class and the expected result. Null and empty
  // names are both accepted, while a real name or another stored class is refused.
  const FilterCase cases[] = {{nullptr, CLSID_OvSmNamedOvDbObjectReference, S_OK},
                               {u"", CLSID_OvSmNamedOvDbObjectReference, S_OK},
                               {u"Member", CLSID_OvSmNamedOvDbObjectReference, E_FAIL},
                               {nullptr, CLSID_OvSmFileReference, E_FAIL}};
  expectFilter(blocks(), cases, CLSID_OvSmOvDbBlockRecordReference);
}

TEST_F(Collections, NewSelectionSetsAreNamedAndAnnouncedAndNeedTheLock) {
  CComPtr<IOvSmSheetSelSet> set;
  events->codes.clear();
  EXPECT_EQ(selSets()->Add(CComBSTR(u""), CComBSTR(u"d"), &set), S_OK);
  ASSERT_TRUE(set);
  // Starts as "x" so that a GetName that wrote nothing could not pass for the empty name.
  CComBSTR name(u"x");
  EXPECT_EQ(set->GetName(&name), S_OK);
  EXPECT_EQ(text(name), u"");
  EXPECT_EQ(selSets()->Remove(set), S_OK);
  EXPECT_EQ(selSets()->Remove(set), S_FALSE);
  // One addition and one removal give 4 and 5; the second Remove returned S_FALSE and adds no
  // code.
  EXPECT_EQ(events->codes, (std::vector<LONG>{4, 5}));
  EXPECT_EQ(selSets()->Add(nullptr, nullptr, nullptr), E_POINTER);
  // The earlier set has already been removed, so after the refused Add the list must be empty. A
  // set left behind half made would show up in the enumeration below.
  ASSERT_EQ(database->Unlock(me, VARIANT_TRUE), S_OK);
  CComPtr<IOvSmSheetSelSet> refused;
  EXPECT_EQ(selSets()->Add(CComBSTR(u"N"), nullptr, &refused), OvSmHResult::E_NOT_LOCKED);
  EXPECT_FALSE(refused);
  CComPtr<IOvSmEnumSheetSelSet> all;
  ASSERT_EQ(selSets()->GetEnumerator(&all), S_OK);
  // The extra parentheses keep the comma between the template arguments from splitting the macro's
  // argument.
  EXPECT_TRUE((items<IOvSmEnumSheetSelSet, IOvSmSheetSelSet>(all).empty()));
}

TEST_F(Collections, ASelectionSetHoldsEachComponentOnceByReference) {
  CComPtr<IOvSmSheet> sheet = addSheet(root, u"1", nullptr);
  CComPtr<IOvSmSubset> subset = addSubset(root, u"S");
  CComPtr<IOvSmSheetSelSet> set;
  ASSERT_EQ(selSets()->Add(CComBSTR(u"Pick"), nullptr, &set), S_OK);
  EXPECT_EQ(set->Add(sheet), S_OK);
  // A second reference to the same target is an error here, unlike in the plain collections, where
  // adding a listed member again gives S_FALSE.
  EXPECT_EQ(set->Add(sheet), E_FAIL);
  EXPECT_EQ(set->Add(subset), S_OK);
  // The sheet is valid but not referenced by the set, so the search for its reference finds none
  // and Remove fails.
  EXPECT_EQ(set->Remove(newSheet(root, u"2", nullptr)), E_FAIL);
  EXPECT_EQ(set->Add(nullptr), E_POINTER);
  CComPtr<IOvSmEnumComponent> members;
  ASSERT_EQ(set->GetEnumerator(&members), S_OK);
  auto given = items<IOvSmEnumComponent, IOvSmComponent>(members);
  ASSERT_EQ(given.size(), 2u);
  EXPECT_TRUE(ovsm::sameObject(given[0], sheet));
  EXPECT_TRUE(ovsm::sameObject(given[1], subset));
  // The tree keeps its owners; removing from the set leaves the tree alone.
  EXPECT_TRUE(ovsm::sameObject(ownerOf(sheet), root));
  EXPECT_EQ(set->Remove(sheet), S_OK);
  EXPECT_EQ(names(root), (std::vector<std::u16string>{u"1", u"S"}));
  // Never initialised: no database for an enumerator.
  CComPtr<IOvSmSheetSelSet> fresh = create<IOvSmSheetSelSet>(CLSID_OvSmSheetSelSet);
  CComPtr<IOvSmEnumComponent> none;
  // GetEnumerator asks for the database before it takes the snapshot, so an object without InitNew
  // fails instead of giving an empty list.
  EXPECT_EQ(fresh->GetEnumerator(&none), E_POINTER);
  // Unlocked: the new reference refuses, nothing is appended.
  ASSERT_EQ(database->Unlock(me, VARIANT_TRUE), S_OK);
  // The sheet was removed from the set above, so the check for duplicates cannot answer first with
  // E_FAIL and the missing lock decides the result.
  EXPECT_EQ(set->Add(sheet), OvSmHResult::E_NOT_LOCKED);
  members.Release();
  ASSERT_EQ(set->GetEnumerator(&members), S_OK);
  // Only the reference to the subset is left.
  EXPECT_EQ((items<IOvSmEnumComponent, IOvSmComponent>(members).size()), 1u);
}

class ObjectReference : public Collections {
 protected:
  CComPtr<IOvSmObjectReference> newReference() {
    CComPtr<IOvSmObjectReference> reference = create<IOvSmObjectReference>(CLSID_OvSmObjectReference);
    EXPECT_EQ(reference->InitNew(root), S_OK);
    return reference;
  }
  // The flag is preset to false, so a failed call counts as not dirty.
  static bool dirty(IOvSmPersist* object) {
    VARIANT_BOOL flag = VARIANT_FALSE;
    object->GetIsDirty(&flag);
    return flag == VARIANT_TRUE;
  }
};

TEST_F(ObjectReference, ANewReferencePointsNowhereAndTheSameTargetKeepsItsId) {
  CComPtr<IOvSmObjectReference> reference = newReference();
  CComPtr<IOvSmPersist> target;
  // Preset to -1 so that the 0 expected below must have been written by the call.
  LONG flags = -1;
  EXPECT_EQ(reference->GetReferencedObject(&target), S_FALSE);
  EXPECT_FALSE(target);
  EXPECT_EQ(reference->GetReferenceFlags(&flags), S_OK);
  EXPECT_EQ(flags, 0);
  CComPtr<IOvSmSheet> sheet = addSheet(root, u"1", nullptr);
  EXPECT_EQ(reference->SetReferencedObject(sheet), S_OK);
  EXPECT_EQ(reference->SetReferencedObject(sheet), S_OK);
  EXPECT_TRUE(dirty(reference));
  ASSERT_EQ(reference->GetReferencedObject(&target), S_OK);
  EXPECT_TRUE(ovsm::sameObject(target, sheet));
  // A target without an object id changes nothing.
  CComPtr<IOvSmSheet> loose = create<IOvSmSheet>(CLSID_OvSmSheet);
  // The loose sheet was created without InitNew and so has no object id. The refusal must leave
  // the earlier target in place, which the next lines read back.
  EXPECT_EQ(reference->SetReferencedObject(loose), E_POINTER);
  target.Release();
  ASSERT_EQ(reference->GetReferencedObject(&target), S_OK);
  EXPECT_TRUE(ovsm::sameObject(target, sheet));
  EXPECT_EQ(reference->GetReferencedObject(nullptr), E_POINTER);
  // Null is a valid argument that detaches the target; reading it afterwards gives S_FALSE, as for
  // a new reference.
  EXPECT_EQ(reference->SetReferencedObject(nullptr), S_OK);
  target.Release();
  EXPECT_EQ(reference->GetReferencedObject(&target), S_FALSE);
}

TEST_F(ObjectReference, ItIsSavedAsTheTargetsHandleUntilTheTargetLeaves) {
  CComPtr<IOvSmSheet> sheet = addSheet(root, u"1", nullptr);
  CComPtr<IOvSmSheetSelSet> set;
  ASSERT_EQ(selSets()->Add(CComBSTR(u"Pick"), nullptr, &set), S_OK);
  ASSERT_EQ(set->Add(sheet), S_OK);
  // Taken while the sheet is still in the tree, to be searched for in the saved text.
  const std::string handle = standin::toUtf8(handleOf(sheet));
  std::string plain = ovsm::datafile::unscrambled(saveTree(database));
  EXPECT_NE(plain.find("propname=\"ReferencedObject\" vt=\"-1\">" + handle + "<"), std::string::npos) << plain;
  // The target removed from the tree and destroyed: found no more, not saved.
  ASSERT_EQ(root->RemoveSheet(sheet), S_OK);
  // Clearing the sheet and releasing the test's pointer leaves the set with a reference whose
  // target can no longer be found.
  sheet->Clear();
  sheet.Release();
  CComPtr<IOvSmEnumComponent> members;
  ASSERT_EQ(set->GetEnumerator(&members), S_OK);
  // The set was not told of the removal; its enumerator skips the reference because the target is
  // gone.
  EXPECT_TRUE((items<IOvSmEnumComponent, IOvSmComponent>(members).empty()));
  plain = ovsm::datafile::unscrambled(saveTree(database));
  // The property is left out of the file altogether, not written with an old or empty handle.
  EXPECT_EQ(plain.find("ReferencedObject"), std::string::npos);
}

TEST_F(ObjectReference, FlagsNeedTheLock) {
  CComPtr<IOvSmObjectReference> reference = newReference();
  EXPECT_EQ(reference->SetReferenceFlags(5), S_OK);
  LONG flags = 0;
  EXPECT_EQ(reference->GetReferenceFlags(&flags), S_OK);
  EXPECT_EQ(flags, 5);
  // Flags were written and read back as 5 under the lock; the same write without it must be
  // refused.
  ASSERT_EQ(database->Unlock(me, VARIANT_TRUE), S_OK);
  EXPECT_EQ(reference->SetReferenceFlags(6), OvSmHResult::E_NOT_LOCKED);
  EXPECT_EQ(reference->GetReferenceFlags(nullptr), E_POINTER);
}

}  // namespace
