// The upgrade of data files written before the format had a version: named
// drawing-object references without a handle are looked up in their
// drawings, each drawing read once, "0" where nothing is found. The
// references and drawings are real.
#include <gtest/gtest.h>

#include <fstream>
#include <regex>

#include "host/dbsymtb.h"
#include "sheetkit/database/database_testkit.h"
#include "sheetkit/database/drawing_testkit.h"
#include "sheetkit/model/sheetset.h"
#include "sheetkit/references/drawingreference.h"
#include "standin/win/kernel32/files/testing_files.h"
#include "win/errors.h"

namespace {

using testkit::dwgPath;
using testkit::objectHandle;
using testkit::text;
namespace hosttest = standin::host::test;

// Prepares One.dwg with a block and a layout whose handles are known. Tests attach references to
// the sheet set with addReference, let a database load the file, and read with handleAt what the
// load made of them.
class Upgrade : public testkit::DatabaseFixture {
 protected:
  void SetUp() override {
    DatabaseFixture::SetUp();
    hosttest::resetDrawingState();
    testkit::writeDrawing(u"One.dwg", {u"Layout1"});
    auto drawing = testkit::readDrawing(dwgPath(u"One.dwg"));
    // The expected handles are read from the drawing before it is saved. They hold for the file as
    // well, because a drawing keeps its objects' handles when it is saved.
    title = objectHandle(hosttest::addBlock(drawing.get(), u"Title"));
    layout1 = objectHandle(testkit::layoutId(drawing.get(), u"Layout1"));
    // The block exists only in memory until this save, and the upgrade reads the drawing from
    // disk.
    ASSERT_EQ(drawing->saveAs(dwgPath(u"One.dwg").c_str()), Vorn::eOK);
  }
  void TearDown() override {
    EXPECT_EQ(hosttest::openObjectCount(), 0) << "a host object was left open";
    // A test may leave failing opens behind, as the one with 1000 of them does, and later tests
    // need to read their drawings.
    standin::win::test::resetFileFaults();
    hosttest::resetDrawingState();
    DatabaseFixture::TearDown();
  }

  // Stores a new reference of class C, a layout or a block record, as a custom property of the
  // sheet set. A null handle leaves the handle unset, which is the state that the upgrade looks
  // for. The database has to be locked by the caller.
  template <class C>
  static void addReference(IOvSmDatabase* database, const char16_t* property, const char16_t* file,
                           const char16_t* name, const char16_t* handle) {
    CComPtr<IOvSmSheetSet> root = sheetSet(database);
    CComPtr<IOvSmNamedOvDbObjectReference> reference;
    ASSERT_EQ(C::CreateInstance(&reference), S_OK);
    ASSERT_EQ(reference->InitNew(root), S_OK);
    ASSERT_EQ(reference->SetFileName(CComBSTR(file)), S_OK);
    ASSERT_EQ(reference->SetName(CComBSTR(name)), S_OK);
    if (handle) {
      ASSERT_EQ(reference->SetOvDbHandle(CComBSTR(handle)), S_OK);
    }
    // The property slot and the exchange of its object are reached through the implementing class,
    // not through the interface.
    auto* set = static_cast<COvSmSheetSet*>(root.p);
    IUnknown* object = reference;
    ASSERT_EQ(set->exchangeObject(true, &object, set->propertyValue(CComBSTR(property), true, nullptr)), S_OK);
  }
  // Gives an empty string both for a missing property and for a reference that never got a handle.
  // That differs from "0", which the upgrade stores after a search without result.
  static std::u16string handleAt(IOvSmDatabase* database, const char16_t* property) {
    auto* set = static_cast<COvSmSheetSet*>(sheetSet(database).p);
    VARIANT* slot = set->propertyValue(CComBSTR(property), false, nullptr);
    CComQIPtr<IOvSmNamedOvDbObjectReference> reference(slot ? ovsm::heldObject(slot) : nullptr);
    CComBSTR handle;
    if (reference) reference->GetOvDbHandle(&handle);
    return text(handle);
  }
  // A data file as an older writer left it: no version.
  void writeOldFile(IUnknown* me) {
    CComPtr<IOvSmDatabase> source = named(u"old.dst");
    ASSERT_EQ(source->Lock(me), S_OK);
    ASSERT_EQ(source->InitNew(nullptr), S_OK);
    addReference<COvSmOvDbBlockRecordReference>(source, u"A", u"D:\\Dwg\\One.dwg", u"Title", nullptr);
    // The same drawing in other letter case, so that recognising a drawing already read must not
    // depend on how its path is spelled.
    addReference<COvSmOvDbLayoutReference>(source, u"B", u"d:\\dwg\\one.DWG", u"Layout1", nullptr);
    addReference<COvSmOvDbLayoutReference>(source, u"C", u"D:\\Dwg\\One.dwg", u"Gone", nullptr);
    addReference<COvSmOvDbBlockRecordReference>(source, u"D", u"D:\\Dwg\\Missing.dwg", u"Title", nullptr);
    // The handle 7F is deliberately not the layout's real one, so an upgrade that looked it up
    // again would be noticed.
    addReference<COvSmOvDbLayoutReference>(source, u"E", u"D:\\Dwg\\One.dwg", u"Layout1", u"7F");
    ASSERT_EQ(source->Unlock(me, VARIANT_TRUE), S_OK);
    // The current writer adds a version, so the file is unscrambled, the version property is cut
    // out, and the plain text is written back. The tests then load it in that form.
    std::string plain = ovsm::datafile::unscrambled(testkit::readFile(host("old.dst")));
    plain = std::regex_replace(plain, std::regex("<OvSmProp propname=\"DbVersion\"[^>]*>[^<]*</OvSmProp>"), "");
    // Guards the pattern above: if the property were written differently and not matched, the file
    // would count as current and nothing would be upgraded.
    ASSERT_EQ(plain.find("DbVersion"), std::string::npos);
    std::ofstream(host("old.dst"), std::ios::binary | std::ios::trunc) << plain;
  }

  std::u16string title, layout1;
};

TEST_F(Upgrade, NamedReferencesWithoutHandlesGetThemFromTheirDrawings) {
  CComPtr<IUnknown> me = holder();
  writeOldFile(me);
  // Taken before the load, so that the comparison further down shows only databases that the
  // upgrade itself opened and did not close.
  const int databases = hosttest::liveDatabaseCount();
  CComPtr<IOvSmDatabase> database = opened(u"old.dst");
  EXPECT_EQ(handleAt(database, u"A"), title);
  EXPECT_EQ(handleAt(database, u"B"), layout1);
  // Two ways to find nothing: for C the drawing exists but has no layout of that name, for D the
  // drawing itself is missing.
  EXPECT_EQ(handleAt(database, u"C"), u"0");
  EXPECT_EQ(handleAt(database, u"D"), u"0");
  EXPECT_EQ(handleAt(database, u"E"), u"7F");  // had one: left alone
  // The upgrade fills in handles but gives the loaded database no version.
  EXPECT_EQ(version(database), u"");
  EXPECT_EQ(hosttest::liveDatabaseCount(), databases) << "the drawings read are closed again";

  // A file with a version is not upgraded.
  CComPtr<IOvSmDatabase> again = written(u"new.dst", me);
  ASSERT_EQ(again->Lock(me), S_OK);
  addReference<COvSmOvDbLayoutReference>(again, u"A", u"D:\\Dwg\\One.dwg", u"Layout1", nullptr);
  ASSERT_EQ(again->Unlock(me, VARIANT_TRUE), S_OK);
  // With every open of the drawing failing, an upgrade would leave "0". The empty handle below
  // therefore shows that no lookup was even tried.
  standin::win::test::failOpens(u"*\\One.dwg", 1000, ERROR_SHARING_VIOLATION);
  EXPECT_EQ(handleAt(opened(u"new.dst"), u"A"), u"");
}

TEST_F(Upgrade, EachDrawingIsReadOnceForAllItsReferences) {
  CComPtr<IUnknown> me = holder();
  writeOldFile(me);
  // Only the first read of the drawing fails: had any later reference read
  // it again, it would have found its object.
  standin::win::test::failOpens(u"*\\One.dwg", 1, ERROR_SHARING_VIOLATION);
  CComPtr<IOvSmDatabase> database = opened(u"old.dst");
  // A takes the one failed read, and B gets "0" from the remembered failure although its layout
  // exists and the drawing could be opened by now.
  EXPECT_EQ(handleAt(database, u"A"), u"0");
  EXPECT_EQ(handleAt(database, u"B"), u"0");
  EXPECT_EQ(handleAt(database, u"E"), u"7F");
}

TEST_F(Upgrade, TheDrawingHandlesOfADrawingObjectAreTheReferencesNamingIt) {
  CComPtr<IUnknown> me = holder();
  CComPtr<IOvSmDatabase> database = written(u"h.dst", me);
  ASSERT_EQ(database->Lock(me), S_OK);
  // A matches by name and B, whose name is wrong, by its handle. C names a block of the same
  // drawing and D a layout of the same name in another drawing, so both must stay out.
  addReference<COvSmOvDbLayoutReference>(database, u"A", u"D:\\Dwg\\One.dwg", u"Layout1", nullptr);
  addReference<COvSmOvDbLayoutReference>(database, u"B", u"D:\\Dwg\\One.dwg", u"Renamed", layout1.c_str());
  addReference<COvSmOvDbBlockRecordReference>(database, u"C", u"D:\\Dwg\\One.dwg", u"Title", nullptr);
  addReference<COvSmOvDbLayoutReference>(database, u"D", u"D:\\Dwg\\Missing.dwg", u"Layout1", nullptr);
  ASSERT_EQ(database->Unlock(me, VARIANT_TRUE), S_OK);

  auto drawing = testkit::readDrawing(dwgPath(u"One.dwg"));
  // A pointer that is neither null nor valid shows that the call itself sets the result; it is
  // never followed.
  SAFEARRAY* references = reinterpret_cast<SAFEARRAY*>(1);
  ASSERT_EQ(database->GetDrawingObjectHandles(testkit::automationOf(testkit::layoutId(drawing.get(), u"Layout1")),
                                              &references),
            S_OK);
  ASSERT_NE(references, nullptr);
  std::set<std::u16string> names;
  for (LONG i = 0; i < static_cast<LONG>(references->rgsabound[0].cElements); ++i) {
    CComPtr<IUnknown> item;
    // The element comes with a reference of its own. It is received in the smart pointer's raw
    // member, which releases it at the end of each round.
    ASSERT_EQ(SafeArrayGetElement(references, &i, &item.p), S_OK);
    CComQIPtr<IOvSmNamedOvDbObjectReference> named(item);
    ASSERT_TRUE(named);
    CComBSTR name;
    named->GetName(&name);
    names.insert(text(name));
  }
  SafeArrayDestroy(references);
  // A set is compared because the order of the references in the array is not part of what is
  // promised.
  EXPECT_EQ(names, (std::set<std::u16string>{u"Layout1", u"Renamed"}));

  // An object that no reference names.
  testkit::writeDrawing(u"Two.dwg", {u"Other"});
  auto other = testkit::readDrawing(dwgPath(u"Two.dwg"));
  // Set to the invalid pointer again, so that the null checked below must come from the call that
  // found nothing.
  references = reinterpret_cast<SAFEARRAY*>(1);
  EXPECT_EQ(
      database->GetDrawingObjectHandles(testkit::automationOf(testkit::layoutId(other.get(), u"Other")), &references),
      S_FALSE);
  EXPECT_EQ(references, nullptr);
  // The database is a valid object but not a drawing object, so it fails differently from a null
  // argument.
  EXPECT_EQ(database->GetDrawingObjectHandles(static_cast<IUnknown*>(database.p), &references), E_FAIL);
  EXPECT_EQ(database->GetDrawingObjectHandles(nullptr, &references), E_POINTER);
  EXPECT_EQ(database->GetDrawingObjectHandles(static_cast<IUnknown*>(database.p), nullptr), E_POINTER);
}

}  // namespace
