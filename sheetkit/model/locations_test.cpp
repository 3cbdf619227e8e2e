// Project point locations and their collection, and the publish options.
#include <gtest/gtest.h>

#include "sheetkit/model/collections.h"
#include "sheetkit/model/model_fixture.h"
#include "sheetkit/model/projectpointlocation.h"
#include "sheetkit/model/publishoptions.h"
#include "standin/com/testing.h"

namespace {

using testkit::text;

// Tests project point locations and publish options through their interfaces, on the sheet set the
// model fixture provides. The helpers fetch the collection or the options anew for each use, so a
// check sees what the tree holds and not a pointer kept by the test. Persistence is checked by
// saving the tree and loading it into a second database. That reader comes back locked, and the
// tests that use it unlock it when done. Editing needs the lock, so the tests that give it up do
// so after their other edits.
class Locations : public testkit::ModelFixture {
 protected:
  // The collection is not on IOvSmSheetSet, so the helper queries for the internal interface. It
  // takes the set as an argument because reread trees have a root of their own.
  CComPtr<IOvSmProjectPointLocations> locations(IOvSmSheetSet* set) {
    CComQIPtr<IOvSmSheetSet_Internal> inside(set);
    CComPtr<IOvSmProjectPointLocations> held;
    EXPECT_EQ(inside->GetProjectPointLocations(&held), S_OK);
    return held;
  }
  // Works on the fixture's root. `expected` lets a caller ask for S_FALSE, the answer for a name
  // that is already there.
  CComPtr<IOvSmProjectPointLocation> add(const char16_t* name, const char16_t* url = u"ftp://host",
                                         HRESULT expected = S_OK) {
    CComPtr<IOvSmProjectPointLocation> location;
    EXPECT_EQ(locations(root)->AddNewLocation(name, url, u"in", u"ann", u"pw", &location), expected);
    return location;
  }
  // Takes the getter as a member pointer, so one helper serves all five texts. The CComBSTR is new
  // for each call and frees what the getter allocated.
  static std::u16string textOf(IOvSmProjectPointLocation* location,
                               HRESULT (STDMETHODCALLTYPE IOvSmProjectPointLocation::*get)(BSTR*)) {
    CComBSTR value;
    EXPECT_EQ((location->*get)(&value), S_OK);
    return text(value);
  }
  // A reader database with the saved tree, locked.
  CComPtr<IOvSmDatabase> reread() {
    // The reader is locked before loading and stays locked on return, so the caller has to unlock
    // it.
    CComPtr<IOvSmDatabase> reader = named(u"reader.dst");
    EXPECT_EQ(reader->Lock(me), S_OK);
    EXPECT_EQ(loadTree(saveTree(database), reader), S_OK);
    return reader;
  }
};

using TextGetter = HRESULT (STDMETHODCALLTYPE IOvSmProjectPointLocation::*)(BSTR*);
// Lets a test walk through all five texts of a location in one loop.
constexpr TextGetter kTexts[] = {&IOvSmProjectPointLocation::GetName, &IOvSmProjectPointLocation::GetURL,
                                 &IOvSmProjectPointLocation::GetFolder, &IOvSmProjectPointLocation::GetUsername,
                                 &IOvSmProjectPointLocation::GetPassword};

TEST_F(Locations, ANewLocationHasEmptyTextsAndTypeZero) {
  CComPtr<IOvSmProjectPointLocation> location =
      create<IOvSmProjectPointLocation>(CLSID_OvSmProjectPointLocation);
  for (TextGetter get : kTexts) EXPECT_EQ(textOf(location, get), u"");
  CComQIPtr<IOvSmProjectPointLocation2> more(location);
  // Starts at -1 so that a getter which wrote nothing could not pass for the expected 0.
  LONG type = -1;
  EXPECT_EQ(more->GetResourceType(&type), S_OK);
  EXPECT_EQ(type, 0);
  EXPECT_EQ(more->SetResourceType(-7), S_OK);
  EXPECT_EQ(more->GetResourceType(&type), S_OK);
  EXPECT_EQ(type, -7);
  EXPECT_EQ(location->GetPassword(nullptr), E_POINTER);
}

TEST_F(Locations, NamesAreFoundCaseSensitivelyAndAnExistingNameIsGivenBack) {
  CComPtr<IOvSmProjectPointLocation> found;
  EXPECT_EQ(locations(root)->GetLocation(u"Site", &found), E_FAIL);
  EXPECT_FALSE(found);
  CComPtr<IOvSmProjectPointLocation> site = add(u"Site", u"ftp://one");
  CComPtr<IOvSmProjectPointLocation> again = add(u"Site", u"ftp://two", S_FALSE);
  EXPECT_TRUE(ovsm::sameObject(again, site));
  EXPECT_EQ(textOf(site, &IOvSmProjectPointLocation::GetURL), u"ftp://one");
  EXPECT_EQ(locations(root)->GetLocation(u"site", &found), E_FAIL);
  CComPtr<IOvSmProjectPointLocation> lower = add(u"site");
  EXPECT_FALSE(ovsm::sameObject(lower, site));
  CComPtr<IOvSmEnumProjectPointLocation> all;
  ASSERT_EQ(locations(root)->GetEnumerator(&all), S_OK);
  EXPECT_EQ((items<IOvSmEnumProjectPointLocation, IOvSmProjectPointLocation>(all).size()), 2u);
  // Removal: a member once, then not a member.
  EXPECT_EQ(locations(root)->RemoveLocation(lower), S_OK);
  // `lower` still holds a reference, so the object is alive here although the collection has let
  // it go.
  EXPECT_EQ(locations(root)->RemoveLocation(lower), S_FALSE);
  EXPECT_EQ(locations(root)->RemoveLocation(nullptr), E_POINTER);
}

TEST_F(Locations, NameUrlAndFolderAreRequiredAndTheLockIsNeeded) {
  CComPtr<IOvSmProjectPointLocation> out;
  // The row that succeeds must stay last, because the user name is read from `out` after the loop.
  // It also shows that the failed rows named `n` added nothing: had one done so, this add would
  // give S_FALSE and not S_OK.
  struct Case {
    const OLECHAR *name, *url, *folder, *user, *password;
    HRESULT result;
  } cases[] = {{nullptr, u"u", u"f", u"a", u"p", E_POINTER}, {u"n", nullptr, u"f", u"a", u"p", E_POINTER},
               {u"n", u"u", nullptr, u"a", u"p", E_POINTER}, {u"n", u"u", u"f", nullptr, nullptr, S_OK}};
  for (const Case& c : cases) {
    // Taking the address of a CComPtr that still holds an object would lose that reference, so it
    // is emptied first.
    out.Release();
    EXPECT_EQ(locations(root)->AddNewLocation(c.name, c.url, c.folder, c.user, c.password, &out), c.result);
  }
  EXPECT_EQ(textOf(out, &IOvSmProjectPointLocation::GetUsername), u"");
  EXPECT_EQ(locations(root)->AddNewLocation(u"x", u"u", u"f", nullptr, nullptr, nullptr), E_POINTER);
  ASSERT_EQ(database->Unlock(me, VARIANT_TRUE), S_OK);
  out.Release();
  EXPECT_EQ(locations(root)->AddNewLocation(u"Late", u"u", u"f", nullptr, nullptr, &out), OvSmHResult::E_NOT_LOCKED);
  EXPECT_FALSE(out);
  CComPtr<IOvSmProjectPointLocation> late;
  // E_FAIL means the name is not there, so the refused add left no entry behind. It also shows
  // that a lookup is not refused for want of the lock.
  EXPECT_EQ(locations(root)->GetLocation(u"Late", &late), E_FAIL);
}

TEST_F(Locations, TextsComeBackExactlyAndANumberUnderATextNameIsAMismatch) {
  // Mixes markup characters, a quote and letters beyond ASCII, which a saved text has to escape or
  // encode to come back whole.
  const std::u16string password = u"<p&w\"ö✓>";
  CComPtr<IOvSmProjectPointLocation> site;
  ASSERT_EQ(locations(root)->AddNewLocation(u"Site", u"https://h/a?b&c", u"Ordner ä", u"ann", password.c_str(), &site),
            S_OK);
  CComQIPtr<IOvSmProjectPointLocation2>(site)->SetResourceType(123456);
  // The other number format covers both the save and the load, and 123456 must still come back as
  // the same number. It is reset right after, before an ASSERT can end the test and leave it on
  // for others.
  standin::com::test::setNumberFormat(u',', u'.');
  CComPtr<IOvSmDatabase> reader = reread();
  standin::com::test::resetNumberFormat();
  CComPtr<IOvSmProjectPointLocation> back;
  ASSERT_EQ(locations(sheetSet(reader))->GetLocation(u"Site", &back), S_OK);
  EXPECT_EQ(textOf(back, &IOvSmProjectPointLocation::GetPassword), password);
  EXPECT_EQ(textOf(back, &IOvSmProjectPointLocation::GetURL), u"https://h/a?b&c");
  EXPECT_EQ(textOf(back, &IOvSmProjectPointLocation::GetFolder), u"Ordner ä");
  LONG type = 0;
  EXPECT_EQ(CComQIPtr<IOvSmProjectPointLocation2>(back)->GetResourceType(&type), S_OK);
  EXPECT_EQ(type, 123456);
  // Writes a number straight into the property, past SetURL, which takes text only. The getter
  // must report the mismatch and not give the text 42.
  put(static_cast<COvSmProjectPointLocation*>(back.p), u"URL", CComVariant(static_cast<LONG>(42)));
  CComBSTR url;
  EXPECT_EQ(back->GetURL(&url), DISP_E_TYPEMISMATCH);
  reader->Unlock(me, VARIANT_FALSE);
}

// Builds on Locations to reuse reread.
class PublishOptions : public Locations {
 protected:
  CComPtr<IOvSmPublishOptions> options(IOvSmSheetSet* set) {
    CComPtr<IOvSmPublishOptions> held;
    EXPECT_EQ(set->GetPublishOptions(&held), S_OK);
    return held;
  }
};

using ShortGetter = HRESULT (STDMETHODCALLTYPE IOvSmPublishOptions::*)(SHORT*);
using ShortSetter = HRESULT (STDMETHODCALLTYPE IOvSmPublishOptions::*)(SHORT);
// One SHORT option with its accessors and the value it has in new options; `name` only labels a
// failed check.
struct ShortProperty {
  const char* name;
  ShortGetter get;
  ShortSetter set;
  SHORT initial;
};
// A new SHORT option belongs in this table: both the default test and the read-back test run over
// it.
constexpr ShortProperty kShorts[] = {
    {"DwfType", &IOvSmPublishOptions::GetDwfType, &IOvSmPublishOptions::SetDwfType, -1},
    {"PromptForName", &IOvSmPublishOptions::GetPromptForName, &IOvSmPublishOptions::SetPromptForName, -1},
    {"UsePassword", &IOvSmPublishOptions::GetUsePassword, &IOvSmPublishOptions::SetUsePassword, 0},
    {"PromptForPassword", &IOvSmPublishOptions::GetPromptForPassword, &IOvSmPublishOptions::SetPromptForPassword, 0},
    {"LayerInfo", &IOvSmPublishOptions::GetLayerInfo, &IOvSmPublishOptions::SetLayerInfo, -1},
    {"IncludeSheetSetData", &IOvSmPublishOptions::GetIncludeSheetSetData,
     &IOvSmPublishOptions::SetIncludeSheetSetData, 0},
    {"IncludeSheetData", &IOvSmPublishOptions::GetIncludeSheetData, &IOvSmPublishOptions::SetIncludeSheetData, 0},
};

TEST_F(PublishOptions, NewOptionsHaveTheirDefaultsAndThreeEmptyChildren) {
  CComPtr<IOvSmPublishOptions> held = options(root);
  for (const ShortProperty& p : kShorts) {
    // 99 is no option's default, so a getter that wrote nothing is caught.
    SHORT value = 99;
    EXPECT_EQ((held->*p.get)(&value), S_OK) << p.name;
    EXPECT_EQ(value, p.initial) << p.name;
  }
  LONG format = 0;
  EXPECT_EQ(held->GetQuilletFormat(&format), S_OK);
  EXPECT_EQ(format, 2);
  CComPtr<IOvSmFileReference> folder;
  CComPtr<IOvSmCustomPropertyBag> data, sections;
  EXPECT_EQ(held->GetDefaultOutputdir(&folder), S_OK);
  EXPECT_EQ(held->GetUnrecognizedData(&data), S_OK);
  EXPECT_EQ(held->GetUnrecognizedSections(&sections), S_OK);
  // The two bags must be separate objects, or data put in one would show up in the other.
  EXPECT_TRUE(folder && data && sections && !ovsm::sameObject(data, sections));
  GUID clsid{};
  folder->GetClassID(&clsid);
  EXPECT_TRUE(IsEqualGUID(clsid, CLSID_OvSmSimpleFileReference));
  // One pointer for the three interface ids.
  CComQIPtr<IOvSmPublishOptions2> two(held);
  CComQIPtr<IOvSmPublishOptions3> three(held);
  // Compares the raw pointers and not just the object identity: a query must give the very same
  // interface pointer.
  EXPECT_EQ(static_cast<IUnknown*>(two.p), static_cast<IUnknown*>(held.p));
  EXPECT_EQ(static_cast<IUnknown*>(three.p), static_cast<IUnknown*>(held.p));
  // Emptied, the folder stays empty until the object is made again.
  EXPECT_EQ(held->SetDefaultOutputdir(nullptr), S_OK);
  // Emptied so that the null check below sees what the getter wrote and not the earlier folder.
  folder.Release();
  EXPECT_EQ(held->GetDefaultOutputdir(&folder), S_FALSE);
  EXPECT_FALSE(folder);
}

TEST_F(PublishOptions, ValuesReadBackAndAZeroFormatReadsAsTwo) {
  // Formats 5 and 0 each go through a full save and load; the second round writes over the options
  // left by the first.
  for (LONG stored : {5L, 0L}) {
    CComPtr<IOvSmPublishOptions> held = options(root);
    // The value always differs from the default: DwfType goes from -1 to 7, UsePassword from 0 to
    // -1. An option lost in saving would read as its default and fail.
    for (const ShortProperty& p : kShorts) EXPECT_EQ((held->*p.set)(static_cast<SHORT>(p.initial == 0 ? -1 : 7)), S_OK);
    ASSERT_EQ(held->SetQuilletFormat(stored), S_OK);
    CComPtr<IOvSmDatabase> reader = reread();
    CComPtr<IOvSmPublishOptions> back = options(sheetSet(reader));
    for (const ShortProperty& p : kShorts) {
      SHORT value = 0;
      EXPECT_EQ((back->*p.get)(&value), S_OK);
      EXPECT_EQ(value, p.initial == 0 ? -1 : 7) << p.name;
    }
    LONG format = -1;
    EXPECT_EQ(back->GetQuilletFormat(&format), S_OK);
    // 5 reads back as 5, but 0 reads as 2.
    EXPECT_EQ(format, stored == 0 ? 2 : stored);
    reader->Unlock(me, VARIANT_FALSE);
  }
}

// The rows show that the property name matches in any letter case. The class on offer must be the
// full file reference, for which the simple one is expected; offering the simple class itself
// fails, as do another name and a null name.
TEST_F(PublishOptions, TheFilterMakesTheOutputFolderASimpleReferenceOnly) {
  const FilterCase cases[] = {{u"DefaultOutputdir", CLSID_OvSmFileReference, S_OK},
                               {u"defaultoutputdir", CLSID_OvSmFileReference, S_OK},
                               {u"Other", CLSID_OvSmFileReference, E_FAIL},
                               {u"DefaultOutputdir", CLSID_OvSmSimpleFileReference, E_FAIL},
                               {nullptr, CLSID_OvSmFileReference, E_FAIL}};
  expectFilter(options(root), cases, CLSID_OvSmSimpleFileReference);
  // Comes last because the setter check needs the lock gone; fetching the options still works
  // without it.
  ASSERT_EQ(database->Unlock(me, VARIANT_TRUE), S_OK);
  EXPECT_EQ(options(root)->SetLayerInfo(0), OvSmHResult::E_NOT_LOCKED);
}

}  // namespace
