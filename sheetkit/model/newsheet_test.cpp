// New sheets: a sheet with a new drawing made from the template layout in
// the folder for new sheets, both found up the tree; refused names; the
// failures of each step; a sheet imported for an existing layout.
#include "sheetkit/model/newsheet.h"

#include <gtest/gtest.h>

#include "sheetkit/database/drawing_testkit.h"
#include "sheetkit/database/sheetlink.h"
#include "sheetkit/database/smresult.h"
#include "sheetkit/model/model_fixture.h"

namespace {

using testkit::dwgHost;
using testkit::dwgPath;
using testkit::ModelFixture;
namespace hosttest = standin::host::test;

// Every test starts with a drawing folder that holds just two entries: Template.dwg with the
// layouts A, B and C, and the empty folder Out. The file counts in the tests rest on this.
class NewSheets : public ModelFixture {
 protected:
  void SetUp() override {
    ModelFixture::SetUp();
    // Clears what an interrupted run may have left behind, as a stray drawing would upset the
    // counts.
    std::filesystem::remove_all(testkit::drawingFolder());
    testkit::writeDrawing(u"Template.dwg", {u"A", u"B", u"C"});
    std::filesystem::create_directories(dwgHost("Out"));
  }
  void TearDown() override {
    hosttest::resetDrawingState();
    std::filesystem::remove_all(testkit::drawingFolder());
    ModelFixture::TearDown();
  }
  // Builds a reference owned by the given object. A null name or handle is left unset, which is
  // how the tests get references with a name only, a handle only, or neither.
  CComPtr<IOvSmOvDbLayoutReference> layoutReference(IOvSmPersist* owner, const std::u16string& file,
                                                    const char16_t* name, const char16_t* handle = nullptr) {
    auto layout = create<IOvSmOvDbLayoutReference>(CLSID_OvSmOvDbLayoutReference);
    EXPECT_EQ(layout->InitNew(owner), S_OK);
    EXPECT_EQ(layout->SetFileName(CComBSTR(file.c_str())), S_OK);
    if (name) { EXPECT_EQ(layout->SetName(CComBSTR(name)), S_OK); }
    if (handle) { EXPECT_EQ(layout->SetOvDbHandle(CComBSTR(handle)), S_OK); }
    return layout;
  }
  // An ASSERT that fails in this helper returns from the helper only; the calling test goes on.
  void setTemplate(IOvSmSubset* node, const std::u16string& file, const char16_t* name) {
    ASSERT_EQ(node->SetDefDwtLayout(layoutReference(node, file, name)), S_OK);
  }
  void setLocation(IOvSmSubset* node, const std::u16string& folder) {
    auto location = create<IOvSmFileReference>(CLSID_OvSmFileReference);
    ASSERT_EQ(location->InitNew(node), S_OK);
    ASSERT_EQ(location->SetFileName(CComBSTR(folder.c_str())), S_OK);
    ASSERT_EQ(node->SetNewSheetLocation(location), S_OK);
  }
  // Takes the getter as a member pointer, so that one helper reads either the name or the handle
  // of a reference.
  static std::u16string textOf(HRESULT (STDMETHODCALLTYPE IOvSmNamedOvDbObjectReference::*get)(BSTR*),
                               IOvSmNamedOvDbObjectReference* reference) {
    CComBSTR value;
    EXPECT_EQ((reference->*get)(&value), S_OK);
    return testkit::text(value);
  }
  // Counts the direct entries of the folder: a subfolder counts as one and its content is not
  // looked at.
  static size_t filesIn(const std::string& folder) {
    return static_cast<size_t>(std::distance(std::filesystem::directory_iterator(folder), {}));
  }
};

TEST_F(NewSheets, ADrawingMadeFromTheTemplateFoundUpTheTree) {
  // The usable template and the folder are both set on the root alone, so the sheet added to the
  // subset below has to find them one level up.
  setTemplate(root, dwgPath(u"Template.dwg"), u"B");
  setLocation(root, dwgPath(u"Out"));
  CComPtr<IOvSmSubset> subset = addSubset(root, u"Part");
  // A template naming a drawing without a layout is passed over too.
  setTemplate(subset, dwgPath(u"Template.dwg"), nullptr);

  CComPtr<IOvSmSheet> sheet;
  ASSERT_EQ(subset->AddNewSheet(CComBSTR(u"Sheet 1"), CComBSTR(u"First"), &sheet), S_OK);
  ASSERT_TRUE(sheet);
  const std::u16string file = dwgPath(u"Out\\Sheet 1.dwg");
  auto drawing = testkit::readDrawing(file);
  OvDbObjectId layoutId = testkit::layoutId(drawing.get(), u"Sheet 1");
  // The layout of the new drawing bears the sheet's name. The template's B is gone under its old
  // name, and A and C, which the sheet does not use, are not carried over.
  for (const char16_t* gone : {u"A", u"B", u"C"}) {
    OvDbObjectId id;
    EXPECT_NE(ovdbDictionaryGetAt(drawing->layoutDictionaryId(), gone, id), Vorn::eOK) << u8(gone);
  }
  OvString linked;
  // The new drawing itself records which sheet set it belongs to, as the path of the data file.
  EXPECT_TRUE(ovsm::readSheetSetLink(drawing.get(), linked, nullptr));
  EXPECT_EQ(std::u16string(linked.kwszPtr()), path(u"Plan A.dst"));

  CComPtr<IOvSmOvDbLayoutReference> layout;
  ASSERT_EQ(sheet->GetLayout(&layout), S_OK);
  CComBSTR stored;
  ASSERT_EQ(layout->GetFileName(&stored), S_OK);
  EXPECT_EQ(testkit::text(stored), file);
  EXPECT_EQ(textOf(&IOvSmNamedOvDbObjectReference::GetName, layout), u"Sheet 1");
  // The handle must be the one the layout has in the new drawing, so it is compared with the id
  // looked up there and not with the template's.
  EXPECT_EQ(textOf(&IOvSmNamedOvDbObjectReference::GetOvDbHandle, layout), testkit::objectHandle(layoutId));
  CComBSTR description, number;
  sheet->GetDesc(&description);
  sheet->GetNumber(&number);
  EXPECT_EQ(testkit::text(description), u"First");
  // AddNewSheet takes a name and a description but no number, so the number starts out empty.
  EXPECT_EQ(testkit::text(number), u"");
  // Owned by the subset, not listed until inserted.
  EXPECT_TRUE(ovsm::sameObject(ownerOf(sheet), subset));
  EXPECT_TRUE(names(subset).empty());

  // The same name again replaces the drawing and keeps the old one beside it.
  CComPtr<IOvSmSheet> again;
  ASSERT_EQ(subset->AddNewSheet(CComBSTR(u"Sheet 1"), CComBSTR(u"Second"), &again), S_OK);
  EXPECT_TRUE(std::filesystem::exists(dwgHost("Out/Sheet 1.bak")));
  EXPECT_EQ(hosttest::openObjectCount(), 0);
}

TEST_F(NewSheets, NamesThatAreNotOneFileNameAreRefusedBeforeAnythingIsMade) {
  setTemplate(root, dwgPath(u"Template.dwg"), u"B");
  setLocation(root, dwgPath(u"Out"));
  // Besides the forbidden characters, the list covers device names in either case, with an
  // extension (nul.txt), with a trailing space (aux ) and with a superscript digit in place of 1,
  // 2 or 3.
  const char16_t* names[] = {u"",      u"a\\b", u"..\\up", u"a/b", u"C:x",  u"a*b",  u"a?b",  u"a\"b", u"a<b",
                             u"a>b",   u"a|b",  u"a\tb",   u"CON", u"nul.txt", u"com1", u"LPT9", u"aux ",
                             u"COM\u00B9", u"com\u00B2.dwg", u"LPT\u00B3"};
  for (const char16_t* name : names) {
    CComPtr<IOvSmSheet> sheet;
    EXPECT_EQ(root->AddNewSheet(CComBSTR(name), CComBSTR(u""), &sheet), E_INVALIDARG) << u8(name);
    EXPECT_EQ(sheet, nullptr);
  }
  CComPtr<IOvSmSheet> sheet;
  // Null pointers give E_POINTER, while the empty name in the list above gives E_INVALIDARG.
  EXPECT_EQ(root->AddNewSheet(nullptr, nullptr, &sheet), E_POINTER);
  EXPECT_EQ(filesIn(dwgHost("Out")), 0u);
  EXPECT_EQ(filesIn(testkit::drawingFolder()), 2u);  // the template and Out
  // Names that are one file name each.
  for (const char16_t* name : {u"COM10", u"Console", u"a.b"})
    EXPECT_TRUE(ovsm::isSingleFileName(name)) << u8(name);
}

TEST_F(NewSheets, EachStepsFailureHasItsCode) {
  // The file exists but holds plain text, so the template is found and fails only when it is read
  // as a drawing.
  putHostFile(dwgHost("Text.dwg"), "not a drawing");
  // Each case breaks one step and gives the other steps valid input, so the expected code belongs
  // to the broken step.
  struct Case {
    const char16_t* what;
    std::u16string templateFile;
    std::u16string location;  // empty: none
    bool failSave;
    HRESULT result;
    const char16_t* refusedKey = nullptr;  // a dictionary entry that cannot be added
  } cases[] = {
      // Every node has a location; none names a folder up to the sheet set.
      {u"no location named", dwgPath(u"Template.dwg"), u"", false, OvSmHResult::E_NEW_SHEET_LOCATION},
      {u"location not found", dwgPath(u"Template.dwg"), u"D:\\Nowhere", false, OvSmHResult::E_NEW_SHEET_LOCATION},
      {u"template unreadable", dwgPath(u"Text.dwg"), dwgPath(u"Out"), false, OvSmHResult::E_TEMPLATE_UNREADABLE},
      {u"save fails", dwgPath(u"Template.dwg"), dwgPath(u"Out"), true, OvSmHResult::E_NEW_SHEET_NOT_SAVED},
      {u"no link dictionary", dwgPath(u"Template.dwg"), dwgPath(u"Out"), false, E_FAIL, u"OvSheetSetData"},
  };
  for (const Case& c : cases) {
    // A new subset for each case keeps the template and folder of one case out of the next. The
    // root gets neither, so the search up the tree finds nothing there to fall back on.
    CComPtr<IOvSmSubset> node = addSubset(root, c.what);
    setTemplate(node, c.templateFile, u"B");
    if (!c.location.empty()) setLocation(node, c.location);
    // The failures are armed last, just before the call under test, because each one hits the next
    // matching operation.
    if (c.failSave) hosttest::failNextSave(Vorn::eFileAccessErr);
    if (c.refusedKey) hosttest::failNextSetAt(c.refusedKey, Vorn::eOutOfMemory);
    CComPtr<IOvSmSheet> sheet;
    EXPECT_EQ(node->AddNewSheet(CComBSTR(u"Sheet 1"), CComBSTR(u""), &sheet), c.result) << u8(c.what);
    EXPECT_EQ(sheet, nullptr);
    // The drawing state is shared by all cases, so it is put back before the next one runs.
    hosttest::resetDrawingState();
    ASSERT_EQ(root->RemoveSubset(node), S_OK);
  }
  // A node outside any database.
  CComPtr<IOvSmSubset> loose = create<IOvSmSubset>(CLSID_OvSmSubset);
  CComPtr<IOvSmSheet> sheet;
  EXPECT_EQ(loose->AddNewSheet(CComBSTR(u"Sheet 1"), CComBSTR(u""), &sheet), E_POINTER);
  // No failure leaves a file in Out, not even those that come at the save or at the link
  // dictionary.
  EXPECT_EQ(filesIn(dwgHost("Out")), 0u);
  EXPECT_EQ(hosttest::openObjectCount(), 0);
}

TEST_F(NewSheets, AnImportedLayoutNamedByHandleIsTitledFromTheDrawing) {
  auto drawing = testkit::readDrawing(dwgPath(u"Template.dwg"));
  // The reference gets the handle of layout C and no name, so the title can only come from the
  // drawing.
  const std::u16string handle = testkit::objectHandle(testkit::layoutId(drawing.get(), u"C"));
  CComPtr<IOvSmOvDbLayoutReference> layout = layoutReference(root, dwgPath(u"Template.dwg"), nullptr, handle.c_str());
  CComPtr<IOvSmSheet> sheet;
  ASSERT_EQ(root->ImportSheet(layout, &sheet), S_OK);
  ASSERT_TRUE(sheet);
  CComBSTR title;
  sheet->GetTitle(&title);
  EXPECT_EQ(testkit::text(title), u"C");
  // The import completes the caller's own reference: the name found through the handle is now set
  // in it.
  EXPECT_EQ(textOf(&IOvSmNamedOvDbObjectReference::GetName, layout), u"C");
  // As with a new sheet, the imported one is not listed in the node until the caller inserts it.
  EXPECT_TRUE(names(root).empty());

  // With neither name nor handle there is nothing to look the layout up by.
  CComPtr<IOvSmOvDbLayoutReference> bare = layoutReference(root, dwgPath(u"Template.dwg"), nullptr);
  CComPtr<IOvSmSheet> refused;
  EXPECT_EQ(root->ImportSheet(bare, &refused), E_INVALIDARG);
  EXPECT_EQ(refused, nullptr);
  EXPECT_EQ(root->ImportSheet(layout, nullptr), E_POINTER);
  EXPECT_EQ(hosttest::openObjectCount(), 0);
}

}  // namespace
