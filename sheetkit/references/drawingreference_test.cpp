// Drawing-object references on real drawings: opening the referenced drawing
// and its failures, the wrapper that holds it, pointing a reference at an
// object of each kind, and finding the object again by name and by handle
// after the drawing was edited. No host object stays open.
#include "sheetkit/references/drawingreference.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "host/dbsymtb.h"
#include "host/dbxrecord.h"
#include "sheetkit/database/database_testkit.h"
#include "sheetkit/database/drawing_testkit.h"
#include "sheetkit/references/drawingdatabase.h"
#include "win/errors.h"

namespace {

using testkit::dwgPath;
using testkit::objectHandle;
using testkit::text;
namespace hosttest = standin::host::test;

// Gives each test a fresh host state and a Plan.dwg with layouts A, B and C, and fails a test that
// leaves a host object open.
class DrawingReference : public testkit::DatabaseFixture {
 protected:
  void SetUp() override {
    DatabaseFixture::SetUp();
    hosttest::resetDrawingState();
    testkit::writeDrawing(u"Plan.dwg", {u"A", u"B", u"C"});
  }
  void TearDown() override {
    // Counted before the reset, which would otherwise hide an object left open by the test.
    EXPECT_EQ(hosttest::openObjectCount(), 0) << "a host object was left open";
    hosttest::resetDrawingState();
    DatabaseFixture::TearDown();
  }

  // Makes a reference of class C seen through interface I; without a file name it stays unset, as
  // needed by tests that let SetOvDbObject fill it.
  template <class C, class I = IOvSmNamedOvDbObjectReference>
  static CComPtr<I> reference(const std::u16string& file = u"") {
    CComPtr<I> made;
    EXPECT_EQ(C::CreateInstance(&made), S_OK);
    if (!file.empty()) {
      EXPECT_EQ(made->SetFileName(CComBSTR(file.c_str())), S_OK);
    }
    return made;
  }
  // The getter's class B is deduced apart from I, because a pointer to an inherited method has the
  // type of the interface that declares it, not of the one it was named through.
  template <class I, class B>
  static std::u16string stored(I* ref, HRESULT (STDMETHODCALLTYPE B::*get)(BSTR*)) {
    CComBSTR value;
    EXPECT_EQ((ref->*get)(&value), S_OK);
    return text(value);
  }
  // Returns the handle text even on failure, so a test can also check that a failed search hands
  // out nothing.
  static std::u16string resolved(IOvSmOvDbObjectReference* ref, IUnknown* drawing, HRESULT expected) {
    CComBSTR handle;
    EXPECT_EQ(ref->ResolveOvDbObject(drawing, &handle), expected);
    return text(handle);
  }
};

// GetOvDbDatabase reports the precise read failure, such as E_DRAWING_ENCRYPTED, while
// ResolveOvDbObject turns that code into E_FAIL. The table therefore calls the former directly.
TEST_F(DrawingReference, OpeningTheDrawingGivesTheHostsReadFailuresAsCodes) {
  struct Case {
    const char16_t* file;
    Vorn::ErrorStatus fault;
    HRESULT expected;
  } cases[] = {
      {u"Plan.dwg", Vorn::eOK, S_OK},
      {u"Missing.dwg", Vorn::eOK, HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND)},
      {u"Plan.dwg", Vorn::ErrorStatus(1203), OvSmHResult::E_DRAWING_ENCRYPTED},
      {u"Plan.dwg", Vorn::ErrorStatus(67), OvSmHResult::E_DRAWING_NOT_OPENED},
      {u"Text.dwg", Vorn::eOK, OvSmHResult::E_DRAWING_NOT_OPENED},  // not a drawing at all
  };
  std::ofstream(testkit::dwgHost("Text.dwg")) << "hello\n";
  // Taken before the first read, so the count after the loop shows whether a wrapper left its
  // drawing behind.
  const int before = hosttest::liveDatabaseCount();
  for (const Case& c : cases) {
    CComPtr<IOvSmOvDbLayoutReference> ref =
        reference<COvSmOvDbLayoutReference, IOvSmOvDbLayoutReference>(dwgPath(c.file));
    // Set in each round, with eOK meaning no fault; a missing file and a text file must fail
    // without help.
    hosttest::failNextRead(c.fault);
    CComPtr<IOvSmOvDbDatabase> wrapper;
    EXPECT_EQ(ref->GetOvDbDatabase(&wrapper), c.expected) << testkit::utf8(c.file);
    EXPECT_EQ(wrapper != nullptr, SUCCEEDED(c.expected));
    OvDbDatabase* drawing = nullptr;
    if (wrapper) {
      EXPECT_EQ(wrapper->GetOvDbDatabase(&drawing), S_OK);
      const WCHAR* read = nullptr;
      drawing->getFilename(read);
      EXPECT_EQ(OmString(read).compareNoCase(OmString(dwgPath(c.file).c_str())), 0);
    }
    // Clears a fault the read may not have used up, so it can't spill into the next case.
    hosttest::failNextRead(Vorn::eOK);
  }
  EXPECT_EQ(hosttest::liveDatabaseCount(), before) << "a released wrapper deletes its drawing";
  // The null pointer is refused before the file name is looked at; this reference has none.
  EXPECT_EQ(reference<COvSmOvDbLayoutReference>()->GetOvDbDatabase(nullptr), E_POINTER);
}

TEST_F(DrawingReference, AWrapperReadsOneDrawingAtMostOnce) {
  testkit::writeDrawing(u"Other.dwg", {u"X"});
  CComPtr<IOvSmOvDbDatabase> wrapper;
  ASSERT_EQ(CoCreateInstance(CLSID_OvSmOvDbDatabase, nullptr, CLSCTX_INPROC_SERVER, IID_PPV_ARGS(&wrapper)), S_OK);
  // A non-null start value, so the check below proves that a failed call clears the pointer.
  OvDbDatabase* drawing = reinterpret_cast<OvDbDatabase*>(1);
  EXPECT_EQ(wrapper->GetOvDbDatabase(&drawing), E_POINTER);
  EXPECT_EQ(drawing, nullptr);
  CComPtr<IUnknown> automation;
  EXPECT_EQ(wrapper->GetAutomationDatabase(&automation), E_INVALIDARG);
  EXPECT_EQ(wrapper->GetAutomationDatabase(nullptr), E_POINTER);

  CComQIPtr<IOvSmOvDbDatabaseReader> reader(wrapper);
  ASSERT_TRUE(reader);
  // Refused paths don't use up the single read: the open of Plan.dwg that follows still succeeds.
  EXPECT_EQ(reader->openDrawing(u""), E_POINTER);
  EXPECT_EQ(reader->openDrawing(nullptr), E_POINTER);
  ASSERT_EQ(reader->openDrawing(dwgPath(u"Plan.dwg").c_str()), S_OK);
  EXPECT_EQ(reader->openDrawing(dwgPath(u"Other.dwg").c_str()), E_FAIL);
  ASSERT_EQ(wrapper->GetOvDbDatabase(&drawing), S_OK);
  // Layout B exists in Plan.dwg and not in Other.dwg, which holds X alone, so finding it tells
  // which drawing was kept.
  EXPECT_FALSE(testkit::layoutId(drawing, u"B").isNull()) << "the first drawing is kept";
  ASSERT_EQ(wrapper->GetAutomationDatabase(&automation), S_OK);
  CComQIPtr<IVornBaseDatabase> base(automation);
  OvDbDatabase* behind = nullptr;
  ASSERT_TRUE(base);
  EXPECT_EQ(base->GetDatabase(&behind), S_OK);
  // The automation database leads back to the very drawing the wrapper holds, not to a second
  // copy.
  EXPECT_EQ(behind, drawing);
}

TEST_F(DrawingReference, ALayoutReferenceTakesOnlyLayoutsAndStoresFileHandleAndName) {
  auto drawing = testkit::readDrawing(dwgPath(u"Plan.dwg"));
  OvDbObjectId modelSpace;
  {
    OvDbBlockTable* blocks = nullptr;
    ASSERT_EQ(drawing->getBlockTable(blocks, OvDb::kForRead), Vorn::eOK);
    ASSERT_EQ(blocks->getAt(OVDB_MODEL_SPACE, modelSpace), Vorn::eOK);
    // Closed by hand, since the fixture counts open host objects at the end.
    blocks->close();
  }
  CComPtr<IOvSmOvDbLayoutReference> ref = reference<COvSmOvDbLayoutReference, IOvSmOvDbLayoutReference>();
  // Model space is a block table record, so a layout reference refuses it. The three empty strings
  // that follow show that the refusal came before anything was stored.
  EXPECT_EQ(ref->SetOvDbObject(testkit::automationOf(modelSpace)), E_INVALIDARG);
  EXPECT_EQ(stored(ref.p, &IOvSmOvDbLayoutReference::GetFileName), u"");
  EXPECT_EQ(stored(ref.p, &IOvSmOvDbLayoutReference::GetName), u"");
  EXPECT_EQ(stored(ref.p, &IOvSmOvDbLayoutReference::GetOvDbHandle), u"");

  const OvDbObjectId b = testkit::layoutId(drawing.get(), u"B");
  ASSERT_EQ(ref->SetOvDbObject(testkit::automationOf(b)), S_OK);
  // Paths are compared without case, as the host may give the file name in another case than the
  // test.
  EXPECT_EQ(OmString(stored(ref.p, &IOvSmOvDbLayoutReference::GetFileName).c_str())
                .compareNoCase(OmString(dwgPath(u"Plan.dwg").c_str())),
            0);
  EXPECT_EQ(stored(ref.p, &IOvSmOvDbLayoutReference::GetOvDbHandle), objectHandle(b));
  EXPECT_EQ(stored(ref.p, &IOvSmOvDbLayoutReference::GetName), u"B");
  CComBSTR owner;
  // A layout reference takes its owner from the drawing, so there is no owner handle to read or
  // set.
  EXPECT_EQ(ref->GetOwnerOvDbHandle(&owner), E_NOTIMPL);
  EXPECT_EQ(ref->SetOwnerOvDbHandle(CComBSTR(u"1F")), E_NOTIMPL);

  EXPECT_EQ(ref->SetOvDbObject(nullptr), E_POINTER);
  // The reference is a COM object but offers no IVornBaseObject, which gives E_FAIL instead of the
  // E_INVALIDARG of a drawing object of the wrong kind.
  EXPECT_EQ(ref->SetOvDbObject(static_cast<IUnknown*>(ref.p)), E_FAIL) << "not a drawing object";
}

TEST_F(DrawingReference, EachKindTakesItsOwnObjects) {
  auto drawing = testkit::readDrawing(dwgPath(u"Plan.dwg"));
  const OvDbObjectId view = hosttest::addNamedView(drawing.get(), u"North");
  const OvDbObjectId block = hosttest::addBlock(drawing.get(), u"Title");
  const OvDbObjectId layout = testkit::layoutId(drawing.get(), u"A");
  // The view and block exist only in memory until now; saving lets the later search, which reads
  // the file, find them.
  ASSERT_EQ(drawing->saveAs(dwgPath(u"Plan.dwg").c_str()), Vorn::eOK);
  struct Case {
    CComPtr<IOvSmNamedOvDbObjectReference> ref;
    OvDbObjectId taken;
    const char16_t* name;
  } cases[] = {
      {reference<COvSmOvDbViewReference>(), view, u"North"},
      {reference<COvSmOvDbBlockRecordReference>(), block, u"Title"},
      {reference<COvSmOvDbLayoutReference>(), layout, u"A"},
  };
  for (const Case& c : cases) {
    // Tries three objects on three references, nine pairs in all, of which the three matching ones
    // succeed.
    for (const OvDbObjectId& other : {view, block, layout}) {
      const HRESULT expected = other == c.taken ? S_OK : E_INVALIDARG;
      EXPECT_EQ(c.ref->SetOvDbObject(testkit::automationOf(other)), expected) << testkit::utf8(c.name);
    }
    // The block reference is offered the view before its own object and the layout after it, so
    // this also shows that a later refusal doesn't overwrite the stored name.
    EXPECT_EQ(stored(c.ref.p, &IOvSmNamedOvDbObjectReference::GetName), c.name);
    // A null drawing makes the reference read the saved file, and handles survive the save, so the
    // one from memory still matches.
    EXPECT_EQ(resolved(c.ref, nullptr, S_OK), objectHandle(c.taken)) << "found again in the saved drawing";
    CComBSTR owner;
    EXPECT_EQ(c.ref->GetOwnerOvDbHandle(&owner), E_NOTIMPL);
  }
}

TEST_F(DrawingReference, AGenericNamedReferenceKeepsTheDictionaryKeyAndItsOwner) {
  auto drawing = testkit::readDrawing(dwgPath(u"Plan.dwg"));
  OvDbObjectId entry;
  {
    OvDbDictionary* names = nullptr;
    ASSERT_EQ(drawing->getNamedObjectsDictionary(names, OvDb::kForWrite), Vorn::eOK);
    // An xrecord has no name of its own, so the reference has to take its dictionary key.
    auto* record = new OvDbXrecord;
    ASSERT_EQ(names->setAt(u"Stamp", record, entry), Vorn::eOK);
    // setAt leaves the new record open, so both it and the dictionary are closed before the save.
    record->close();
    names->close();
  }
  ASSERT_EQ(drawing->saveAs(dwgPath(u"Plan.dwg").c_str()), Vorn::eOK);

  CComPtr<IOvSmNamedOvDbObjectReference> named = reference<COvSmNamedOvDbObjectReference>();
  ASSERT_EQ(named->SetOvDbObject(testkit::automationOf(entry)), S_OK);
  EXPECT_EQ(stored(named.p, &IOvSmNamedOvDbObjectReference::GetName), u"Stamp");
  // The generic reference stores its owner, here the named objects dictionary, and needs it later
  // to look up the name.
  EXPECT_EQ(stored(named.p, &IOvSmNamedOvDbObjectReference::GetOwnerOvDbHandle),
            objectHandle(drawing->namedObjectsDictionaryId()));
  // Searched first in the open drawing, then in the saved file; both must give the same handle.
  EXPECT_EQ(resolved(named, testkit::automationOf(drawing.get()), S_OK), objectHandle(entry));
  EXPECT_EQ(resolved(named, nullptr, S_OK), objectHandle(entry));

  // The plain reference keeps the handle only and finds the object by it.
  CComPtr<IOvSmOvDbObjectReference> plain = reference<COvSmOvDbObjectReference, IOvSmOvDbObjectReference>();
  ASSERT_EQ(plain->SetOvDbObject(testkit::automationOf(entry)), S_OK);
  EXPECT_EQ(stored(plain.p, &IOvSmOvDbObjectReference::GetOvDbHandle), objectHandle(entry));
  EXPECT_EQ(resolved(plain, nullptr, S_OK), objectHandle(entry));
  // The plain reference answers a null out pointer with E_FAIL, while the named ones answer with
  // E_POINTER.
  EXPECT_EQ(plain->ResolveOvDbObject(nullptr, nullptr), E_FAIL);
  // A handle no object in the drawing has: the file still opens, so the failure is the missing
  // object and not the drawing.
  ASSERT_EQ(plain->SetOvDbHandle(CComBSTR(u"FFFF")), S_OK);
  EXPECT_EQ(resolved(plain, nullptr, OvSmHResult::E_DRAWING_OBJECT_MISSING), u"");
}

// Each edit is made to the file after the reference was set, then searched for both in the file
// and in an open drawing. The name finds an unchanged or recreated layout, the handle a renamed
// one, and neither a deleted one.
TEST_F(DrawingReference, ALayoutIsFollowedByNameFirstAndByHandleSecond) {
  enum Edit { None, Recreated, Renamed, Deleted };
  struct Case {
    Edit edit;
    HRESULT expected;
  } cases[] = {{None, S_OK}, {Recreated, S_OK}, {Renamed, S_OK}, {Deleted, OvSmHResult::E_DRAWING_OBJECT_MISSING}};
  for (const Case& c : cases) {
    // Written anew in each round, so one edit doesn't carry over into the next.
    testkit::writeDrawing(u"Plan.dwg", {u"A", u"B", u"C"});
    auto before = testkit::readDrawing(dwgPath(u"Plan.dwg"));
    const std::u16string original = objectHandle(testkit::layoutId(before.get(), u"B"));
    CComPtr<IOvSmNamedOvDbObjectReference> ref = reference<COvSmOvDbLayoutReference>();
    ASSERT_EQ(ref->SetOvDbObject(testkit::automationOf(testkit::layoutId(before.get(), u"B"))), S_OK);
    // The drawing is let go before its file is edited; the reference keeps only text.
    before.reset();

    if (c.edit == Recreated) testkit::eraseLayout(u"Plan.dwg", u"B", true);
    if (c.edit == Renamed) testkit::renameLayout(u"Plan.dwg", u"B", u"Bee");
    if (c.edit == Deleted) testkit::eraseLayout(u"Plan.dwg", u"B", false);
    auto after = testkit::readDrawing(dwgPath(u"Plan.dwg"));
    // Stays empty for Deleted, matching the null handle of a failed search.
    std::u16string expected;
    if (c.edit == None || c.edit == Renamed) expected = original;
    if (c.edit == Recreated) expected = objectHandle(testkit::layoutId(after.get(), u"B"));
    EXPECT_EQ(resolved(ref, nullptr, c.expected), expected) << c.edit;
    EXPECT_EQ(resolved(ref, testkit::automationOf(after.get()), c.expected), expected) << c.edit;
    if (c.edit == Recreated) {
      // Without a new handle the Recreated case would pass by handle too and prove nothing about
      // the name.
      EXPECT_NE(expected, original);
    }
    // The search returns the new handle but doesn't store it, so a recreated layout is found by
    // name again next time.
    EXPECT_EQ(stored(ref.p, &IOvSmNamedOvDbObjectReference::GetOvDbHandle), original) << "resolving changes nothing";
  }
}

TEST_F(DrawingReference, AnotherOpenDrawingIsNotTheReferencedFile) {
  // Other.dwg has a layout B as well, so a search by name alone would succeed; the file comparison
  // must refuse it first.
  testkit::writeDrawing(u"Other.dwg", {u"B"});
  auto plan = testkit::readDrawing(dwgPath(u"Plan.dwg"));
  auto other = testkit::readDrawing(dwgPath(u"Other.dwg"));
  CComPtr<IOvSmNamedOvDbObjectReference> ref = reference<COvSmOvDbLayoutReference>();
  ASSERT_EQ(ref->SetOvDbObject(testkit::automationOf(testkit::layoutId(plan.get(), u"B"))), S_OK);
  EXPECT_EQ(resolved(ref, testkit::automationOf(other.get()), OvSmHResult::E_DRAWING_NOT_FOUND), u"");
  EXPECT_EQ(resolved(ref, static_cast<IUnknown*>(ref.p), E_FAIL), u"") << "not an automation database";
  EXPECT_EQ(ref->ResolveOvDbObject(nullptr, nullptr), E_POINTER);
  // Only the file name changes; name and handle still fit Plan.dwg, so the code comes from the
  // file that isn't there.
  ASSERT_EQ(ref->SetFileName(CComBSTR(dwgPath(u"Gone.dwg").c_str())), S_OK);
  EXPECT_EQ(resolved(ref, nullptr, HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND)), u"");
}

TEST_F(DrawingReference, WithSeparateDataFilesAnEqualRelativeFormKeepsTheStoredForms) {
  // The data file and the drawing on the share \\OTHER\s, mapped as Y:.
  std::filesystem::create_directories(SheetMachine::otherShare() + "/Sets");
  std::filesystem::create_directories(SheetMachine::otherShare() + "/Dwg");
  ASSERT_EQ(hosttest::writeDrawing(u"Y:\\Dwg\\Plan.dwg", {u"B"}), Vorn::eOK);
  CComPtr<IUnknown> me = holder();
  CComPtr<IOvSmDatabase> database = createDatabase();
  ASSERT_EQ(database->SetFileName(CComBSTR(u"Y:\\Sets\\Set.dst")), S_OK);
  // The database is locked before it is set up and changed, and stays locked until the end of the
  // test.
  ASSERT_EQ(database->Lock(me), S_OK);
  ASSERT_EQ(database->InitNew(nullptr), S_OK);
  CComPtr<INameValueMap_Internal> map;
  ASSERT_EQ(
      ovsm::createModuleObject(CLSID_NameValueMap, iid_of<INameValueMap_Internal>(), reinterpret_cast<void**>(&map)),
      S_OK);
  // The same drawing reached through its share instead of the mapped drive.
  auto shared = testkit::readDrawing(u"\\\\OTHER\\s\\Dwg\\Plan.dwg");
  const OvDbObjectId b = testkit::layoutId(shared.get(), u"B");
  std::u16string rewritten;
  // Runs the same steps with the flag on and off, so the flag alone explains the different stored
  // names.
  for (const bool separate : {true, false}) {
    ASSERT_EQ(internal(database)->SetDataFileMap(separate ? VARIANT_TRUE : VARIANT_FALSE, map), S_OK);
    CComPtr<IOvSmNamedOvDbObjectReference> ref = reference<COvSmOvDbLayoutReference>();
    // Ties the reference to a sheet set of the database, through which SetOvDbObject finds the
    // separate data files flag.
    ASSERT_EQ(ref->InitNew(sheetSet(database)), S_OK);
    ASSERT_EQ(ref->SetFileName(CComBSTR(u"Y:\\Dwg\\Plan.dwg")), S_OK);
    CComQIPtr<IOvSmFileReference_Internal> forms(ref);
    // A placeholder handle, so the later check proves that the handle is rewritten even when the
    // file name is kept.
    ASSERT_EQ(ref->SetOvDbHandle(CComBSTR(u"1")), S_OK);
    ASSERT_EQ(ref->SetOvDbObject(testkit::automationOf(b)), S_OK);
    const std::u16string stored_ = stored(forms.p, &IOvSmFileReference_Internal::GetStoredFileName);
    if (separate)
      EXPECT_EQ(stored_, u"Y:\\Dwg\\Plan.dwg") << "the stored forms are kept";
    else
      rewritten = stored_;
    EXPECT_EQ(stored(ref.p, &IOvSmNamedOvDbObjectReference::GetOvDbHandle), objectHandle(b));
    // Detaches the reference from its sheet set before the next round and before the database is
    // released.
    ASSERT_EQ(ref->SetOwner(nullptr), S_OK);
  }
  EXPECT_EQ(OmString(rewritten.c_str()).compareNoCase(OmString(u"\\\\OTHER\\s\\Dwg\\Plan.dwg")), 0)
      << "without separate files every form is rewritten";
  EXPECT_TRUE(SUCCEEDED(database->Unlock(me, VARIANT_FALSE)));
  // Released before its directories are removed from the share.
  database.Release();
  std::filesystem::remove_all(SheetMachine::otherShare() + "/Sets");
  std::filesystem::remove_all(SheetMachine::otherShare() + "/Dwg");
}

}  // namespace
