// Sheets and subsets: the composed name, the checks of title and layout, the
// do-not-plot flag in the file, the layout filter and the inherited publish
// override.
#include <gtest/gtest.h>

#include "sheetkit/model/model_fixture.h"
#include "sheetkit/model/sheet.h"

namespace {

using testkit::text;

// The tests work under the fixture's sheet set `root`, in a database locked for `me`; some unlock
// it at the end to see the setters refuse.
class Sheet : public testkit::ModelFixture {};

TEST_F(Sheet, TheNameIsTheNumberAndTheTitle) {
  // The space appears only between two non-empty parts, so "A-101" and "Plan" give "A-101 Plan"
  // while an empty number leaves just "Cover". With both parts missing GetName fails and the name
  // is empty.
  struct Case {
    const char16_t* number;
    const char16_t* title;
    HRESULT result;
    const char16_t* name;
  } cases[] = {
      {u"A-101", u"Plan", S_OK, u"A-101 Plan"},
      {u"1", nullptr, S_OK, u"1"},
      {u"", u"Cover", S_OK, u"Cover"},
      {nullptr, nullptr, E_UNEXPECTED, u""},
  };
  for (const Case& c : cases) {
    CComPtr<IOvSmSheet> sheet = newSheet(root, c.number, c.title);
    CComBSTR name;
    EXPECT_EQ(sheet->GetName(&name), c.result);
    EXPECT_EQ(text(name), c.name);
    // S_FALSE alone would not prove that nothing changed, so the name is read a second time.
    EXPECT_EQ(sheet->SetName(CComBSTR(u"Other")), S_FALSE);
    CComBSTR again;
    sheet->GetName(&again);
    EXPECT_EQ(text(again), c.name);
  }
}

TEST_F(Sheet, ANewSheetHasItsChildrenAndRefusesAnEmptyTitleOrNoLayout) {
  // Made without number and title, so the children found below do not depend on either.
  CComPtr<IOvSmSheet> sheet = newSheet(root, nullptr, nullptr);
  CComPtr<IOvSmOvDbLayoutReference> layout;
  CComPtr<IOvSmSheetViews> views;
  CComPtr<IOvSmCustomPropertyBag> bag;
  EXPECT_EQ(sheet->GetLayout(&layout), S_OK);
  EXPECT_EQ(sheet->GetSheetViews(&views), S_OK);
  EXPECT_EQ(sheet->GetCustomPropertyBag(&bag), S_OK);
  EXPECT_TRUE(layout && views && bag);
  EXPECT_EQ(sheet->SetTitle(CComBSTR(u"")), E_INVALIDARG);
  EXPECT_EQ(sheet->SetTitle(nullptr), E_INVALIDARG);
  EXPECT_EQ(sheet->SetLayout(nullptr), E_INVALIDARG);
  // The number may be emptied, unlike the title above.
  EXPECT_EQ(sheet->SetNumber(CComBSTR(u"")), S_OK);
  EXPECT_EQ(sheet->GetName(nullptr), E_POINTER);
  EXPECT_EQ(sheet->GetNumber(nullptr), E_POINTER);
  CComQIPtr<IOvSmSheet2> more(sheet);
  ASSERT_TRUE(more);
  EXPECT_EQ(more->SetRevisionDate(CComBSTR(u"next week")), S_OK);
  CComBSTR date;
  EXPECT_EQ(more->GetRevisionDate(&date), S_OK);
  EXPECT_EQ(text(date), u"next week");
  // Without the lock the same kind of setter that worked before must return E_NOT_LOCKED, on both
  // sheet interfaces.
  ASSERT_EQ(database->Unlock(me, VARIANT_TRUE), S_OK);
  EXPECT_EQ(sheet->SetNumber(CComBSTR(u"2")), OvSmHResult::E_NOT_LOCKED);
  EXPECT_EQ(more->SetCategory(CComBSTR(u"c")), OvSmHResult::E_NOT_LOCKED);
}

TEST_F(Sheet, DoNotPlotIsWrittenOnlyWhenTrueAndAStoredNameIsKept) {
  CComPtr<IOvSmSheet> yes = addSheet(root, u"1", nullptr), no = addSheet(root, u"2", nullptr);
  EXPECT_EQ(yes->SetDoNotPlot(VARIANT_TRUE), S_OK);
  EXPECT_EQ(no->SetDoNotPlot(VARIANT_FALSE), S_OK);
  // Put straight into the property store, because SetName would ignore it.
  put(static_cast<COvSmSheet*>(yes.p), u"Name", CComVariant(u"Kept name"));
  const std::string plain = ovsm::datafile::unscrambled(saveTree(database));
  // VARIANT_TRUE is -1, and vt 2 is the 16-bit integer type VT_I2, so the flag is expected as a
  // short and not as a boolean.
  const std::string written = "propname=\"DoNotPlot\" vt=\"2\">-1<";
  ASSERT_NE(plain.find(written), std::string::npos) << plain;
  // The second search starts one character after the first hit; finding nothing shows that the
  // sheet set to false wrote no such entry.
  EXPECT_EQ(plain.find(written, plain.find(written) + 1), std::string::npos);
  EXPECT_NE(plain.find(">Kept name<"), std::string::npos);
  // Read back, the flag and the stored name are there.
  CComPtr<IOvSmDatabase> reader = named(u"r.dst");
  ASSERT_EQ(reader->Lock(me), S_OK);
  // The tree goes into a second database, so what is checked below comes from the saved data and
  // not from the objects in memory.
  ASSERT_EQ(loadTree(saveTree(database), reader), S_OK);
  CComPtr<IOvSmPersist> found;
  // Found by the handle of the original sheet, which must therefore survive saving and loading.
  ASSERT_EQ(reader->FindObject(CComBSTR(handleOf(yes).c_str()), &found), S_OK);
  CComQIPtr<IOvSmSheet> back(found);
  VARIANT_BOOL flag = VARIANT_FALSE;
  EXPECT_EQ(back->GetDoNotPlot(&flag), S_OK);
  EXPECT_EQ(flag, VARIANT_TRUE);
  // Saved once more from the reader: the stored name must outlast a full round trip even though
  // GetName composes its own.
  const std::string again = ovsm::datafile::unscrambled(saveTree(reader));
  EXPECT_NE(again.find(">Kept name<"), std::string::npos);
  reader->Unlock(me, VARIANT_FALSE);
}

TEST_F(Sheet, TheFilterReadsAGeneralLayoutAsALayoutReference) {
  // The property name matches in either case. Another property, another stored class or a null
  // name is refused, which shows that name and class must both fit.
  const FilterCase cases[] = {{u"Layout", CLSID_OvSmNamedOvDbObjectReference, S_OK},
                               {u"LAYOUT", CLSID_OvSmNamedOvDbObjectReference, S_OK},
                               {u"DefDwtLayout", CLSID_OvSmNamedOvDbObjectReference, E_FAIL},
                               {u"Layout", CLSID_OvSmFileReference, E_FAIL},
                               {nullptr, CLSID_OvSmNamedOvDbObjectReference, E_FAIL}};
  expectFilter(newSheet(root, u"1", nullptr), cases, CLSID_OvSmOvDbLayoutReference);
}

class Subset : public testkit::ModelFixture {};

TEST_F(Subset, ThePublishOverrideIsInheritedWhileItsOwnIsNotSet) {
  CComPtr<IOvSmSubset> top = addSubset(root, u"Top");
  CComPtr<IOvSmSubset> below = addSubset(top, u"Below");
  CComQIPtr<IOvSmSubset2> upper(top), lower(below);
  ASSERT_TRUE(upper && lower);
  // Preset to the opposite of the expected value, so a getter that writes nothing is noticed.
  VARIANT_BOOL flag = VARIANT_TRUE;
  EXPECT_EQ(upper->GetOverrideSheetPublish(&flag), S_OK);
  EXPECT_EQ(flag, VARIANT_FALSE);
  ASSERT_EQ(upper->SetOverrideSheetPublish(VARIANT_TRUE), S_OK);
  // The lower subset's own value is false, yet it must report true: a false does not shield it
  // from the subset above.
  ASSERT_EQ(lower->SetOverrideSheetPublish(VARIANT_FALSE), S_OK);
  EXPECT_EQ(lower->GetOverrideSheetPublish(&flag), S_OK);
  EXPECT_EQ(flag, VARIANT_TRUE);
  // Not initialised: false, with the failure of finding its owner.
  CComPtr<IOvSmSubset> fresh = create<IOvSmSubset>(CLSID_OvSmSubset);
  CComQIPtr<IOvSmSubset2> loose(fresh);
  // Preset to true again, to show that the failing call still resets the result to false.
  flag = VARIANT_TRUE;
  EXPECT_EQ(loose->GetOverrideSheetPublish(&flag), E_POINTER);
  EXPECT_EQ(flag, VARIANT_FALSE);
  EXPECT_EQ(loose->GetOverrideSheetPublish(nullptr), E_POINTER);
  ASSERT_EQ(database->Unlock(me, VARIANT_TRUE), S_OK);
  // Changing the override needs the lock as well.
  EXPECT_EQ(upper->SetOverrideSheetPublish(VARIANT_FALSE), OvSmHResult::E_NOT_LOCKED);
}

}  // namespace
