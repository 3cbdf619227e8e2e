// The fixture of the sheet-view and view-category tests: the object model's
// fixture with helpers that make categories, callout blocks and sheet views
// placed by hand (as a synchronisation would place them).
#pragma once

#include <string>
#include <vector>

#include "sheetkit/model/model_fixture.h"
#include "sheetkit/model/sheetviewcache.h"
#include "sheetkit/model/sheetviews.h"

namespace testkit {

// Helpers that return a value check with EXPECT, since the bare return in ASSERT compiles only in
// void functions. A failed step is therefore recorded and the helper goes on, so a null pointer
// may come back to the caller.
class ViewsFixture : public ModelFixture {
 protected:
  void SetUp() override {
    ModelFixture::SetUp();
    // Reset here as well as in TearDown, so that entries left by a test without this fixture do
    // not reach this one.
    ovsm::test::resetSheetViewCache();
  }
  void TearDown() override {
    // Runs before the base's TearDown, in the reverse order of SetUp, while what the base prepared
    // still stands.
    ovsm::test::resetSheetViewCache();
    ModelFixture::TearDown();
  }

  CComPtr<IOvSmViewCategories> categories() {
    CComPtr<IOvSmViewCategories> all;
    EXPECT_EQ(root->GetViewCategories(&all), S_OK);
    return all;
  }
  CComPtr<IOvSmViewCategory> newCategory(const char16_t* name) {
    CComPtr<IOvSmViewCategory> category;
    EXPECT_EQ(categories()->CreateViewCategory(CComBSTR(name), CComBSTR(u""), nullptr, &category), S_OK);
    return category;
  }
  static std::vector<CComPtr<IOvSmViewCategory>> listed(IOvSmViewCategories* all) {
    CComPtr<IOvSmEnumViewCategory> each;
    EXPECT_EQ(all->GetEnumerator(&each), S_OK);
    return items<IOvSmEnumViewCategory, IOvSmViewCategory>(each);
  }
  static std::u16string nameOf(IOvSmComponent* component) {
    CComBSTR name;
    // A null component and a failed GetName both give "?", so a comparison of names shows a
    // mismatch instead of a crash.
    if (!component || FAILED(component->GetName(&name))) return u"?";
    return text(name);
  }
  // A callout block of the sheet set's collection.
  CComPtr<IOvSmOvDbBlockRecordReference> newBlock(const char16_t* name) {
    CComPtr<IOvSmCalloutBlocks> blocks;
    EXPECT_EQ(root->GetCalloutBlocks(&blocks), S_OK);
    CComPtr<IOvSmOvDbBlockRecordReference> block =
        create<IOvSmOvDbBlockRecordReference>(CLSID_OvSmOvDbBlockRecordReference);
    // InitNew comes before the name is set and the block is added, the order addView keeps for
    // views too.
    EXPECT_EQ(block->InitNew(root), S_OK);
    EXPECT_EQ(block->SetName(CComBSTR(name)), S_OK);
    EXPECT_EQ(blocks->Add(block), S_OK);
    return block;
  }
  static std::vector<std::u16string> blockNames(IOvSmCalloutBlocks* blocks) {
    std::vector<std::u16string> names;
    CComPtr<IOvSmEnumOvDbBlockRecordReference> each;
    EXPECT_EQ(blocks->GetEnumerator(&each), S_OK);
    for (const auto& block : items<IOvSmEnumOvDbBlockRecordReference, IOvSmOvDbBlockRecordReference>(each)) {
      // Declared inside the loop so that each GetName fills an empty string; a call that fails
      // cannot leave the previous block's name in the list.
      CComBSTR name;
      block->GetName(&name);
      names.push_back(text(name));
    }
    return names;
  }

  static CComPtr<IOvSmSheetViews> viewsOf(IOvSmSheet* sheet) {
    CComPtr<IOvSmSheetViews> views;
    EXPECT_EQ(sheet->GetSheetViews(&views), S_OK);
    return views;
  }
  // A sheet view titled so, in the category (none: no category of its own),
  // appended to the sheet's views.
  static CComPtr<IOvSmSheetView> addView(IOvSmSheet* sheet, const char16_t* title,
                                         IOvSmViewCategory* category = nullptr) {
    CComPtr<IOvSmSheetViews> views = viewsOf(sheet);
    CComPtr<IOvSmSheetView> view = create<IOvSmSheetView>(CLSID_OvSmSheetView);
    EXPECT_EQ(view->InitNew(views), S_OK);
    EXPECT_EQ(view->SetTitle(CComBSTR(title)), S_OK);
    // Without a category SetCategory is not called at all, so the view keeps what InitNew gave it.
    if (category) { EXPECT_EQ(view->SetCategory(category), S_OK); }
    // addMember is called on the implementation class; static_cast does not check, so the views
    // must really be a COvSmSheetViews.
    EXPECT_EQ(static_cast<COvSmSheetViews*>(views.p)->addMember(view), S_OK);
    return view;
  }
  static std::vector<CComPtr<IOvSmSheetView>> viewList(IOvSmSheet* sheet) {
    CComPtr<IOvSmEnumSheetView> each;
    EXPECT_EQ(viewsOf(sheet)->GetEnumerator(&each), S_OK);
    return items<IOvSmEnumSheetView, IOvSmSheetView>(each);
  }
  static std::vector<std::u16string> titles(const std::vector<CComPtr<IOvSmSheetView>>& views) {
    std::vector<std::u16string> out;
    for (const auto& view : views) {
      CComBSTR title;
      view->GetTitle(&title);
      out.push_back(text(title));
    }
    return out;
  }
  // The titles a category's enumerator gives.
  static std::vector<std::u16string> titlesIn(IOvSmViewCategory* category) {
    // Asks the category and not a sheet, so a test can hold this list against the one viewList
    // gives.
    CComPtr<IOvSmEnumSheetView> each;
    EXPECT_EQ(category->GetSheetViewEnumerator(&each), S_OK);
    return titles(items<IOvSmEnumSheetView, IOvSmSheetView>(each));
  }
};

}  // namespace testkit
