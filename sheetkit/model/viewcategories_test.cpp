// View categories: the one unnamed category a loaded collection gets,
// creation and removal with their events and refusals, the category
// enumerator over the whole tree, and the callout block references.
#include <gtest/gtest.h>

#include "sheetkit/model/categoryenum.h"
#include "sheetkit/model/views_fixture.h"

namespace {

using testkit::text;

class ViewCategories : public testkit::ViewsFixture {};

// Saves a tree without categories, loads it into a second database and saves that one again, so
// the category can only have come from loading.
TEST_F(ViewCategories, ALoadedEmptyCollectionGetsOneUnnamedCategoryThatSavingWrites) {
  EXPECT_TRUE(listed(categories()).empty());
  CComPtr<IOvSmViewCategory> none;
  EXPECT_EQ(categories()->GetDefaultViewCategory(&none), E_FAIL);
  EXPECT_EQ(categories()->GetDefaultViewCategory(nullptr), E_POINTER);
  const std::string stored = saveTree(database);
  // The stored text has no category element, so the load below meets an empty collection.
  EXPECT_EQ(ovsm::datafile::unscrambled(stored).find("<OvSmViewCategory "), std::string::npos);

  CComPtr<IOvSmDatabase> reader = named(u"r.dst");
  ASSERT_EQ(reader->Lock(me), S_OK);
  ASSERT_EQ(loadTree(stored, reader), S_OK);
  CComPtr<IOvSmViewCategories> loaded;
  ASSERT_EQ(sheetSet(reader)->GetViewCategories(&loaded), S_OK);
  auto all = listed(loaded);
  ASSERT_EQ(all.size(), 1u);
  CComBSTR name, description;
  EXPECT_EQ(all[0]->GetName(&name), S_OK);
  EXPECT_EQ(all[0]->GetDesc(&description), S_OK);
  EXPECT_EQ(text(name), u"");
  EXPECT_EQ(text(description), u"");
  CComPtr<IOvSmViewCategory> first;
  ASSERT_EQ(loaded->GetDefaultViewCategory(&first), S_OK);
  EXPECT_TRUE(ovsm::sameObject(first, all[0]));
  CComPtr<IOvSmCalloutBlocks> blocks;
  ASSERT_EQ(first->GetCalloutBlocks(&blocks), S_OK);
  EXPECT_TRUE(blockNames(blocks).empty());
  // The category gets written although loading reset the dirty flag, and under the same handle the
  // loaded object reports. The handle's first character is dropped because the expected text puts
  // a "g" in its place.
  const std::string again = ovsm::datafile::unscrambled(saveTree(reader));
  EXPECT_NE(again.find("<OvSmViewCategory clsid=\"g54B24080-8684-4CCD-B23D-84550AD6C302\" ID=\"g" +
                       standin::toUtf8(handleOf(first).substr(1)) + "\">"),
            std::string::npos)
      << again;
  reader->Unlock(me, VARIANT_FALSE);
}

TEST_F(ViewCategories, CreatingAndRemovingTellTheSheetSetsHandlersAndRemovedCategoriesAreCleared) {
  CComPtr<IOvSmViewCategory> general = newCategory(u"General"), details = newCategory(u"Details"),
                             again = newCategory(u"General");  // names need not be unique
  CComPtr<IOvSmViewCategory> unnamed;
  // Null texts are accepted on creation; the category simply reads back as unnamed in the list at
  // the end.
  ASSERT_EQ(categories()->CreateViewCategory(nullptr, nullptr, nullptr, &unnamed), S_OK);
  EXPECT_EQ(categories()->CreateViewCategory(nullptr, nullptr, nullptr, nullptr), E_POINTER);
  // Four codes for four categories: the call with a null out pointer is refused before anything is
  // made, so it adds neither a member nor an event.
  EXPECT_EQ(events->codes, (std::vector<LONG>{8, 8, 8, 8}));
  // The handler receives the category itself as the component; index 1 is the second one created.
  EXPECT_EQ(events->objects[1], static_cast<IUnknown*>(details.p));
  CComPtr<IOvSmViewCategory> first;
  ASSERT_EQ(categories()->GetDefaultViewCategory(&first), S_OK);
  EXPECT_TRUE(ovsm::sameObject(first, general));
  CComBSTR description;
  EXPECT_EQ(details->GetDesc(&description), S_OK);

  events->codes.clear();
  events->objects.clear();
  // The test's own pointer keeps the object alive after it leaves the list, which is what lets the
  // next checks look at its cleared state.
  EXPECT_EQ(categories()->RemoveViewCategory(details), S_OK);
  EXPECT_EQ(events->codes, (std::vector<LONG>{9}));
  EXPECT_EQ(events->objects[0], static_cast<IUnknown*>(details.p));
  CComPtr<IOvSmObjectId> id;
  EXPECT_EQ(details->GetObjectId(&id), E_POINTER);  // cleared
  // No longer a member, so the answer is S_FALSE and not a failure.
  EXPECT_EQ(categories()->RemoveViewCategory(details), S_FALSE);
  EXPECT_EQ(categories()->RemoveViewCategory(nullptr), E_POINTER);
  std::vector<std::u16string> names;
  for (const auto& category : listed(categories())) names.push_back(nameOf(category));
  // The two categories named General both survive in creation order, and the unnamed one stays
  // last.
  EXPECT_EQ(names, (std::vector<std::u16string>{u"General", u"General", u""}));
}

// Covers the three outcomes of a removal: E_FAIL for a category in use, S_FALSE for one that is no
// member, S_OK otherwise.
TEST_F(ViewCategories, ACategoryASheetViewBelongsToStaysAndAnotherSetsCategoryIsNoMember) {
  CComPtr<IOvSmViewCategory> general = newCategory(u"General"), details = newCategory(u"Details"),
                             spare = newCategory(u"Spare");
  CComPtr<IOvSmSubset> outer = addSubset(root, u"Outer");
  CComPtr<IOvSmSubset> inner = addSubset(outer, u"Inner");
  CComPtr<IOvSmSheet> deep = addSheet(inner, u"9", u"Deep");
  // The view sits on a sheet two subsets below the root, so the refusal shows that the search for
  // views reaches nested subsets.
  CComPtr<IOvSmSheetView> view = addView(deep, u"Section", details);
  EXPECT_EQ(categories()->RemoveViewCategory(details), E_FAIL);
  // The first category holds every view without a category of its own.
  EXPECT_EQ(categories()->RemoveViewCategory(general), S_OK);
  CComPtr<IOvSmViewCategory> nowFirst;
  ASSERT_EQ(categories()->GetDefaultViewCategory(&nowFirst), S_OK);
  // With General gone, Details is the first category. It already holds Section and now takes Bare
  // as well, since that view names no category.
  CComPtr<IOvSmSheetView> bare = addView(deep, u"Bare");
  EXPECT_EQ(categories()->RemoveViewCategory(nowFirst), E_FAIL);
  // Only General has gone; Details and Spare remain.
  EXPECT_EQ(listed(categories()).size(), 2u);

  // A category of another sheet set's collection.
  CComPtr<IOvSmDatabase> other = named(u"o.dst");
  ASSERT_EQ(other->Lock(me), S_OK);
  ASSERT_EQ(other->InitNew(nullptr), S_OK);
  CComPtr<IOvSmViewCategories> otherCategories;
  ASSERT_EQ(sheetSet(other)->GetViewCategories(&otherCategories), S_OK);
  CComPtr<IOvSmViewCategory> foreign;
  // Named like the local Spare on purpose: membership goes by object identity, so an equal name
  // does not make it a member here.
  ASSERT_EQ(otherCategories->CreateViewCategory(CComBSTR(u"Spare"), nullptr, nullptr, &foreign), S_OK);
  EXPECT_EQ(categories()->RemoveViewCategory(foreign), S_FALSE);
  EXPECT_EQ(listed(otherCategories).size(), 1u);
  EXPECT_EQ(other->Unlock(me, VARIANT_FALSE), S_OK);
  // Removing needs no lock.
  ASSERT_EQ(database->Unlock(me, VARIANT_TRUE), S_OK);
  EXPECT_EQ(categories()->RemoveViewCategory(spare), S_OK);
}

// The one category is made while the lock is still held, which gives a known count of 1 to compare
// with afterwards.
TEST_F(ViewCategories, CreatingOnAnUnlockedDatabaseFailsAndAddsNothing) {
  newCategory(u"General");
  ASSERT_EQ(database->Unlock(me, VARIANT_TRUE), S_OK);
  events->codes.clear();
  CComPtr<IOvSmViewCategory> category;
  // The failure comes before the category is handed out or announced, hence the null out pointer,
  // the unchanged count and the empty event list.
  EXPECT_EQ(categories()->CreateViewCategory(CComBSTR(u"Late"), nullptr, nullptr, &category),
            OvSmHResult::E_NOT_LOCKED);
  EXPECT_FALSE(category);
  EXPECT_EQ(listed(categories()).size(), 1u);
  EXPECT_TRUE(events->codes.empty());
}

TEST_F(ViewCategories, TheEnumeratorWalksTheTreeDepthFirstAndKeepsItsSnapshot) {
  CComPtr<IOvSmViewCategory> general = newCategory(u"General"), details = newCategory(u"Details"),
                             unused = newCategory(u"Unused");
  // The tree in walking order is Top, Outer with Middle, Inner with Deep, and After, then Last.
  // The views are added in a different order, so the results can only match if the tree decides.
  CComPtr<IOvSmSheet> top = addSheet(root, u"1", u"Top");
  CComPtr<IOvSmSubset> outer = addSubset(root, u"Outer");
  CComPtr<IOvSmSheet> middle = addSheet(outer, u"2", u"Middle");
  CComPtr<IOvSmSubset> inner = addSubset(outer, u"Inner");
  CComPtr<IOvSmSheet> deep = addSheet(inner, u"3", u"Deep");
  CComPtr<IOvSmSheet> after = addSheet(outer, u"4", u"After");
  CComPtr<IOvSmSheet> last = addSheet(root, u"5", u"Last");
  addView(last, u"L1", details);
  addView(deep, u"D1", details);
  // No category given, so this view counts for General, the first category.
  addView(deep, u"D2");
  addView(deep, u"D3", details);
  addView(middle, u"M1", details);
  addView(after, u"A1", general);
  addView(top, u"T1", details);
  // Creation order would give L1, D1, D3, M1, T1; the walk gives sheet order, and the order of
  // adding only within Deep, where D1 precedes D3.
  EXPECT_EQ(titlesIn(details), (std::vector<std::u16string>{u"T1", u"M1", u"D1", u"D3", u"L1"}));
  EXPECT_EQ(titlesIn(general), (std::vector<std::u16string>{u"D2", u"A1"}));
  CComPtr<IOvSmEnumSheetView> none;
  ASSERT_EQ(unused->GetSheetViewEnumerator(&none), S_OK);
  CComPtr<IOvSmSheetView> view;
  // A category without views yields a working enumerator that is at its end at once.
  EXPECT_EQ(none->Next(&view), S_FALSE);
  EXPECT_EQ(none->Next(nullptr), S_FALSE);  // at the end, also without an out pointer

  CComPtr<IOvSmEnumSheetView> each;
  ASSERT_EQ(general->GetSheetViewEnumerator(&each), S_OK);
  addView(top, u"T2", general);  // not seen by the snapshot
  // General's snapshot holds D2 and A1. Before the end a null out pointer is an error and does not
  // consume an entry, so D2 still comes next.
  EXPECT_EQ(each->Next(nullptr), E_POINTER);
  ASSERT_EQ(each->Next(&view), S_OK);  // the cursor stayed
  EXPECT_EQ(nameOf(view), u"D2");
  // An out pointer is overwritten without being released, so the reference held must be dropped
  // before the variable is passed again.
  view.Release();
  ASSERT_EQ(each->Next(&view), S_OK);
  EXPECT_EQ(nameOf(view), u"A1");
  view.Release();
  EXPECT_EQ(each->Next(&view), S_FALSE);
  EXPECT_FALSE(view);
  // Reset returns to the start of the same snapshot and does not walk the tree again: D2 comes
  // first, not T2.
  EXPECT_EQ(each->Reset(), S_OK);
  ASSERT_EQ(each->Next(&view), S_OK);
  EXPECT_EQ(nameOf(view), u"D2");
  // A new enumerator does see T2, and sees it first because Top is the first sheet.
  EXPECT_EQ(titlesIn(general), (std::vector<std::u16string>{u"T2", u"D2", u"A1"}));

  CComPtr<IUnknown> unknown;
  EXPECT_EQ(each->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(&unknown)), S_OK);
  CComPtr<IOvSmEnumViewCategory> wrong;
  // An enumerator of another element type is refused, and the out pointer stays null.
  EXPECT_EQ(each->QueryInterface(iid_of<IOvSmEnumViewCategory>(), reinterpret_cast<void**>(&wrong)), E_NOINTERFACE);
  EXPECT_FALSE(wrong);
  EXPECT_EQ(general->GetSheetViewEnumerator(nullptr), E_POINTER);
}

TEST_F(ViewCategories, ASheetWhoseViewCannotReportACategoryEndsOnlyThatSheetsVisit) {
  CComPtr<IOvSmSheet> first = addSheet(root, u"1", u"First");
  CComPtr<IOvSmSheet> second = addSheet(root, u"2", u"Second");
  addView(first, u"F1");
  addView(second, u"S1");
  // No category in the sheet set: every view fails to report one.
  CComPtr<IOvSmViewCategory> detached = create<IOvSmViewCategory>(CLSID_OvSmViewCategory);
  ASSERT_EQ(detached->InitNew(root), S_OK);
  EXPECT_TRUE(titlesIn(detached).empty());
  CComPtr<IOvSmViewCategory> general = newCategory(u"General");
  // The same two views now count for General without being touched, because the fallback to the
  // first category is worked out when asked.
  EXPECT_EQ(titlesIn(general), (std::vector<std::u16string>{u"F1", u"S1"}));
  // A category that belongs to no database gives an empty snapshot.
  CComPtr<IOvSmViewCategory> loose = create<IOvSmViewCategory>(CLSID_OvSmViewCategory);
  EXPECT_TRUE(titlesIn(loose).empty());
}

class CalloutBlockReferences : public testkit::ViewsFixture {};

TEST_F(CalloutBlockReferences, OnlyBlocksOfTheSheetSetsCalloutBlocksAreTakenOnce) {
  CComPtr<IOvSmViewCategory> category = newCategory(u"General");
  CComPtr<IOvSmCalloutBlocks> chosen;
  ASSERT_EQ(category->GetCalloutBlocks(&chosen), S_OK);
  // Both blocks are also in the sheet set's own callout blocks, as the check near the end shows;
  // that is what makes them acceptable here.
  CComPtr<IOvSmOvDbBlockRecordReference> first = newBlock(u"Tag"), second = newBlock(u"Mark");
  EXPECT_EQ(chosen->Add(first), S_OK);
  // A second reference to the same block is refused, and the list keeps one entry for it.
  EXPECT_EQ(chosen->Add(first), E_FAIL);
  EXPECT_EQ(chosen->Add(second), S_OK);
  EXPECT_EQ(blockNames(chosen), (std::vector<std::u16string>{u"Tag", u"Mark"}));
  EXPECT_EQ(chosen->Add(nullptr), E_POINTER);
  EXPECT_EQ(chosen->Remove(nullptr), E_POINTER);

  // A block kept elsewhere (its owner is the sheet set itself, or another
  // category's references), and one never initialised.
  CComPtr<IOvSmOvDbBlockRecordReference> stray =
      create<IOvSmOvDbBlockRecordReference>(CLSID_OvSmOvDbBlockRecordReference);
  ASSERT_EQ(stray->InitNew(root), S_OK);
  EXPECT_EQ(chosen->Add(stray), E_INVALIDARG);
  CComPtr<IOvSmOvDbBlockRecordReference> held =
      create<IOvSmOvDbBlockRecordReference>(CLSID_OvSmOvDbBlockRecordReference);
  // Being owned by this very collection does not help: the owner has to be the sheet set's callout
  // blocks.
  ASSERT_EQ(held->InitNew(chosen), S_OK);
  EXPECT_EQ(chosen->Add(held), E_INVALIDARG);
  CComPtr<IOvSmOvDbBlockRecordReference> uninitialised =
      create<IOvSmOvDbBlockRecordReference>(CLSID_OvSmOvDbBlockRecordReference);
  // A block without an owner to compare gives E_POINTER, distinct from the E_INVALIDARG for a
  // wrong owner.
  EXPECT_EQ(chosen->Add(uninitialised), E_POINTER);

  // Removing takes the reference only; the sheet set keeps the block.
  EXPECT_EQ(chosen->Remove(first), S_OK);
  // Removing a block that is not listed is a failure here, unlike the S_FALSE for a category that
  // is no member.
  EXPECT_EQ(chosen->Remove(first), E_FAIL);
  EXPECT_EQ(blockNames(chosen), (std::vector<std::u16string>{u"Mark"}));
  CComPtr<IOvSmCalloutBlocks> blocks;
  ASSERT_EQ(root->GetCalloutBlocks(&blocks), S_OK);
  EXPECT_EQ(blockNames(blocks), (std::vector<std::u16string>{u"Tag", u"Mark"}));
  EXPECT_EQ(chosen->GetEnumerator(nullptr), E_POINTER);

  // Unlocked: nothing is appended.
  ASSERT_EQ(database->Unlock(me, VARIANT_TRUE), S_OK);
  // The block was removed above and still belongs to the sheet set, so neither the duplicate nor
  // the owner rule applies and only the missing lock stops it.
  EXPECT_EQ(chosen->Add(first), OvSmHResult::E_NOT_LOCKED);
  EXPECT_EQ(blockNames(chosen), (std::vector<std::u16string>{u"Mark"}));
}

}  // namespace
