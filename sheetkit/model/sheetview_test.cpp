// Sheet views: their children, the category they report, their composed
// name, the lock test, initialisation under a given handle, and what a data
// file gives them.
#include <gtest/gtest.h>

#include "sheetkit/model/sheetview.h"
#include "sheetkit/model/views_fixture.h"

namespace {

using testkit::text;

// Each test starts with one sheet, "1 Plan", whose view collection owns the views made here.
class SheetView : public testkit::ViewsFixture {
 protected:
  void SetUp() override {
    // The base fixture goes first, because addSheet needs the root it sets up.
    ViewsFixture::SetUp();
    sheet = addSheet(root, u"1", u"Plan");
  }
  CComPtr<IOvSmSheetView> newView() {
    CComPtr<IOvSmSheetView> view = create<IOvSmSheetView>(CLSID_OvSmSheetView);
    EXPECT_EQ(view->InitNew(viewsOf(sheet)), S_OK);
    return view;
  }
  // The object reference the view keeps for its category.
  static CComPtr<IOvSmObjectReference> categoryReference(IOvSmSheetView* view) {
    // The reference is looked for among the children, because GetCategory would hide an empty one
    // behind the default category.
    SAFEARRAY* children = nullptr;
    EXPECT_EQ(view->GetChildObjects(&children), S_OK);
    CComPtr<IOvSmObjectReference> found;
    for (LONG i = 0; children && i < static_cast<LONG>(children->rgsabound[0].cElements); ++i) {
      CComPtr<IUnknown> child;
      // SafeArrayGetElement adds a reference to the interface it copies out, which the smart
      // pointer releases at the end of each pass.
      SafeArrayGetElement(children, &i, &child.p);
      // The query tells the category reference from the other children. The tests rely on the
      // named view reference and the property bag not answering to this interface.
      if (CComQIPtr<IOvSmObjectReference> reference{child}) found = reference;
    }
    // Destroying the array releases its own references; the one held in found keeps the result
    // alive.
    if (children) SafeArrayDestroy(children);
    return found;
  }

  CComPtr<IOvSmSheet> sheet;
};

// Follows the category through its states: no category anywhere, the default one, one of the
// view's own, and the default again after a null put.
TEST_F(SheetView, ANewViewHasItsChildrenAndReportsTheFirstCategoryWithoutStoringIt) {
  CComPtr<IOvSmSheetView> view = newView();
  CComPtr<IOvSmOvDbViewReference> named;
  CComPtr<IOvSmCustomPropertyBag> bag;
  EXPECT_EQ(view->GetNamedView(&named), S_OK);
  EXPECT_EQ(view->GetCustomPropertyBag(&bag), S_OK);
  EXPECT_TRUE(named && bag);
  CComPtr<IOvSmObjectReference> reference = categoryReference(view);
  ASSERT_TRUE(reference);
  CComPtr<IOvSmPersist> target;
  // S_FALSE means the reference exists but has no target.
  EXPECT_EQ(reference->GetReferencedObject(&target), S_FALSE);

  // No category in the sheet set: E_FAIL.
  CComPtr<IOvSmViewCategory> category;
  EXPECT_EQ(view->GetCategory(&category), E_FAIL);
  EXPECT_FALSE(category);
  CComPtr<IOvSmViewCategory> first = newCategory(u"General"), second = newCategory(u"Details");
  ASSERT_EQ(view->GetCategory(&category), S_OK);
  // The default is the category made first, "General", not the latest.
  EXPECT_TRUE(ovsm::sameObject(category, first));
  EXPECT_EQ(reference->GetReferencedObject(&target), S_FALSE);  // not stored

  // The pointer is released before each reuse, since CComPtr expects to be null when its address
  // is taken.
  category.Release();
  ASSERT_EQ(view->SetCategory(second), S_OK);
  ASSERT_EQ(view->GetCategory(&category), S_OK);
  EXPECT_TRUE(ovsm::sameObject(category, second));
  category.Release();
  // A null put is accepted and clears the view's own category, so the next read gives "General"
  // again.
  ASSERT_EQ(view->SetCategory(nullptr), S_OK);
  ASSERT_EQ(view->GetCategory(&category), S_OK);
  EXPECT_TRUE(ovsm::sameObject(category, first));
  EXPECT_EQ(view->GetCategory(nullptr), E_POINTER);
}

TEST_F(SheetView, TheNameIsTheNumberAndTheTitleAndAnEmptyTitleIsAccepted) {
  // A null number or title means the setter is not called, while an empty string is really put. So
  // "3" with "" gives "3" without a trailing space, and null with "" leaves nothing to compose and
  // gives E_UNEXPECTED.
  struct Case {
    const char16_t* number;
    const char16_t* title;
    HRESULT result;
    const char16_t* name;
  } cases[] = {
      {nullptr, u"Front", S_OK, u"Front"},
      {u"3", u"Front", S_OK, u"3 Front"},
      {u"3", u"", S_OK, u"3"},
      {nullptr, u"", E_UNEXPECTED, u""},
      {nullptr, nullptr, E_UNEXPECTED, u""},
  };
  for (const Case& c : cases) {
    // Each case gets a fresh view, so a number or title from an earlier case cannot leak into the
    // name.
    CComPtr<IOvSmSheetView> view = newView();
    if (c.number) { EXPECT_EQ(view->SetNumber(CComBSTR(c.number)), S_OK); }
    if (c.title) { EXPECT_EQ(view->SetTitle(CComBSTR(c.title)), S_OK); }
    CComBSTR name;
    EXPECT_EQ(view->GetName(&name), c.result);
    EXPECT_EQ(text(name), c.name);
    EXPECT_EQ(view->SetName(CComBSTR(u"Other")), S_FALSE);
  }
  CComPtr<IOvSmSheetView> view = newView();
  EXPECT_EQ(view->GetName(nullptr), E_POINTER);
  EXPECT_EQ(view->GetTitle(nullptr), E_POINTER);
  EXPECT_EQ(view->SetNamedView(nullptr), E_INVALIDARG);
  EXPECT_EQ(view->GetNamedView(nullptr), E_POINTER);
}

// The two halves are independent: the puts depend on the database lock, the filter only on its
// arguments.
TEST_F(SheetView, PutsNeedTheLockAndTheFilterReadsAGenericNamedViewAsAViewReference) {
  CComPtr<IOvSmSheetView> view = newView();
  // The view and the category are made before the unlock, so that only the puts below run without
  // the lock.
  CComPtr<IOvSmViewCategory> category = newCategory(u"General");
  ASSERT_EQ(database->Unlock(me, VARIANT_TRUE), S_OK);
  EXPECT_EQ(view->SetTitle(CComBSTR(u"North")), OvSmHResult::E_NOT_LOCKED);
  EXPECT_EQ(view->SetNumber(CComBSTR(u"2")), OvSmHResult::E_NOT_LOCKED);
  EXPECT_EQ(view->SetDesc(CComBSTR(u"d")), OvSmHResult::E_NOT_LOCKED);
  EXPECT_EQ(view->SetCategory(category), OvSmHResult::E_NOT_LOCKED);
  // The property name is matched without regard to case, so "namedview" passes. The last three
  // cases each break one condition: another property, another stored class, no name.
  const FilterCase cases[] = {
      {u"NamedView", CLSID_OvSmNamedOvDbObjectReference, S_OK},
      {u"namedview", CLSID_OvSmNamedOvDbObjectReference, S_OK},
      {u"Layout", CLSID_OvSmNamedOvDbObjectReference, E_FAIL},
      {u"NamedView", CLSID_OvSmOvDbViewReference, E_FAIL},
      {nullptr, CLSID_OvSmNamedOvDbObjectReference, E_FAIL},
  };
  expectFilter(view, cases, CLSID_OvSmOvDbViewReference);
}

TEST_F(SheetView, InitialisedWithAnIdTheViewIsRegisteredUnderIt) {
  const std::u16string id = u"g0BADC0DE-1111-4000-8000-000000000001";
  CComPtr<IOvSmSheetView> view = create<IOvSmSheetView>(CLSID_OvSmSheetView);
  CComQIPtr<IOvSmSheetView_Internal> internal(view);
  // InitNewWithId is reached through the internal interface, which the view must expose in its
  // map.
  ASSERT_TRUE(internal);
  ASSERT_EQ(internal->InitNewWithId(viewsOf(sheet), CComBSTR(id.c_str())), S_OK);
  // The handle is checked from both sides: the view reports it, and the database finds the same
  // object by it.
  EXPECT_EQ(handleOf(view), id);
  CComPtr<IOvSmPersist> found;
  ASSERT_EQ(database->FindObject(CComBSTR(id.c_str()), &found), S_OK);
  EXPECT_TRUE(ovsm::sameObject(found, view));
  CComPtr<IOvSmOvDbViewReference> named;
  EXPECT_EQ(view->GetNamedView(&named), S_OK);  // initialised like a new one
  // Without an ID (null or empty) it gets a new handle.
  for (BSTR none : {static_cast<BSTR>(nullptr), CComBSTR(u"").Detach()}) {
    CComPtr<IOvSmSheetView> other = create<IOvSmSheetView>(CLSID_OvSmSheetView);
    ASSERT_EQ(CComQIPtr<IOvSmSheetView_Internal>(other)->InitNewWithId(viewsOf(sheet), none), S_OK);
    // A generated handle has the same form as the given one: 37 characters, a "g" followed by a 36
    // character GUID text.
    EXPECT_EQ(handleOf(other).size(), id.size());
    EXPECT_NE(handleOf(other), id);
    // The empty string was detached from its wrapper, so it must be freed here. For the null pass
    // SysFreeString does nothing.
    SysFreeString(none);
  }
}

// Both views start complete and are then altered in memory before saving, so the file holds the
// two states that loading must repair.
TEST_F(SheetView, AFileGivesAViewReferenceForAGenericNamedViewAndAnEmptyCategoryReferenceWhenNoneIsStored) {
  CComPtr<IOvSmViewCategory> category = newCategory(u"General");
  CComPtr<IOvSmSheetView> generic = addView(sheet, u"Generic", category);
  CComPtr<IOvSmSheetView> noCategory = addView(sheet, u"Bare", category);
  // "NamedView" written with the generic class, and a view without its
  // "Category".
  CComPtr<IOvSmNamedOvDbObjectReference> genericRef = create<IOvSmNamedOvDbObjectReference>(
      CLSID_OvSmNamedOvDbObjectReference);
  ASSERT_EQ(genericRef->InitNew(generic), S_OK);
  ASSERT_EQ(genericRef->SetName(CComBSTR(u"North")), S_OK);
  // Stored past SetNamedView, which takes only a view reference.
  put(static_cast<COvSmSheetView*>(generic.p), u"NamedView", CComVariant(static_cast<IUnknown*>(genericRef.p)));
  CComBSTR key(u"Category");
  // The property is removed altogether, unlike in the last test, where it stays and holds null.
  // Only a missing one is filled on loading.
  static_cast<COvSmSheetView*>(noCategory.p)->removeProperty(key);
  const std::string stored = saveTree(database);

  // A second database reads the file, so the objects checked below come from the stored text and
  // not from memory.
  CComPtr<IOvSmDatabase> reader = named(u"r.dst");
  ASSERT_EQ(reader->Lock(me), S_OK);
  ASSERT_EQ(loadTree(stored, reader), S_OK);
  // Views are matched by handle, which saving and loading must therefore preserve.
  auto load = [&](IOvSmPersist* original) {
    CComPtr<IOvSmPersist> found;
    EXPECT_EQ(reader->FindObject(CComBSTR(handleOf(original).c_str()), &found), S_OK);
    CComQIPtr<IOvSmSheetView> view(found);
    return CComPtr<IOvSmSheetView>(view.p);
  };
  CComPtr<IOvSmSheetView> readGeneric = load(generic), readBare = load(noCategory);
  ASSERT_TRUE(readGeneric && readBare);
  CComPtr<IOvSmOvDbViewReference> view;
  ASSERT_EQ(readGeneric->GetNamedView(&view), S_OK);
  CComBSTR name;
  ASSERT_EQ(view->GetName(&name), S_OK);
  // The name was written by the generic reference and read by a view reference, so changing the
  // class keeps the data.
  EXPECT_EQ(text(name), u"North");
  GUID kind{};
  EXPECT_EQ(view->GetClassID(&kind), S_OK);
  EXPECT_TRUE(IsEqualCLSID(kind, CLSID_OvSmOvDbViewReference));

  CComPtr<IOvSmObjectReference> made = categoryReference(readBare);
  // This reference was not in the file; onLoaded made it, without a target.
  ASSERT_TRUE(made);
  CComPtr<IOvSmPersist> target;
  EXPECT_EQ(made->GetReferencedObject(&target), S_FALSE);
  reader->Unlock(me, VARIANT_FALSE);
}

// Covers the branch of SetCategory that makes a new reference because ensureChild finds the
// property already present.
TEST_F(SheetView, ACategoryPropertyThatHoldsNothingReportsTheFirstCategoryUntilAPutMakesTheReference) {
  CComPtr<IOvSmViewCategory> first = newCategory(u"General"), second = newCategory(u"Details");
  CComPtr<IOvSmSheetView> view = addView(sheet, u"Empty", second);
  CComVariant nothing;
  // An interface value with a null pointer: the property exists but has no object.
  nothing.vt = VT_UNKNOWN;
  nothing.punkVal = nullptr;
  put(static_cast<COvSmSheetView*>(view.p), u"Category", nothing);
  EXPECT_FALSE(categoryReference(view));
  CComPtr<IOvSmViewCategory> reported;
  ASSERT_EQ(view->GetCategory(&reported), S_OK);
  // The view was made with "Details", but with its reference gone it reports "General", the
  // default.
  EXPECT_TRUE(ovsm::sameObject(reported, first));
  ASSERT_EQ(view->SetCategory(second), S_OK);
  EXPECT_TRUE(categoryReference(view));
  reported.Release();
  ASSERT_EQ(view->GetCategory(&reported), S_OK);
  EXPECT_TRUE(ovsm::sameObject(reported, second));
}

}  // namespace
