// Including sheets, selection sets and whole sheet sets through the real
// sheet-set manager: the temporary copy, what is added and in which order,
// the references kept by handle, cancelling, replacing and releasing the
// copy, and bad arguments.
#include "bundler/sheets/sheetsetinclusion.h"

#include "bundler/sheets/sheetset_fixture.h"
#include "com/safearray.h"
#include "standin/win/kernel32/files/testing_files.h"
#include "win/errors.h"
#include "win/fileapi.h"

namespace {

using sheets_test::Added;
using sheets_test::RecordingOperation;
using sheets_test::text;

class Inclusion : public sheets_test::SheetSetTest {
 protected:
  void SetUp() override {
    sheets_test::SheetSetTest::SetUp();
    // These are the eight drawings writePlan refers to; a drawing newly named there belongs in
    // this list too.
    drawings({u"T:\\dwg\\a.dwg", u"T:\\dwg\\b.dwg", u"T:\\dwg\\c.dwg", u"T:\\dwg\\callout.dwg",
              u"T:\\dwg\\setups.dwg", u"T:\\dwg\\template.dwt", u"T:\\dwg\\sub.dwt", u"T:\\dwg\\label.dwg"});
  }

  // "Plan.dst": sheets A (a.dwg), a subset S with sheet C (c.dwg) and its
  // template, sheet N without layout, sheet B (b.dwg); a callout block, the
  // page-setup drawing, the template and the label block.
  CComPtr<IOvSmSheetSet> writePlan(const std::u16string& path = u"T:\\sets\\Plan.dst") {
    CComPtr<IOvSmSheetSet> root;
    CComPtr<IOvSmDatabase> database = createDataFile(path, root);
    if (!root) return root;
    addSheet(root, u"A", u"T:\\dwg\\a.dwg");
    CComPtr<IOvSmSubset> subset = addSubset(root, u"S");
    addSheet(subset, u"C", u"T:\\dwg\\c.dwg");
    // The subset's template is set before the sheet set's own, yet the expected list has
    // template.dwt before sub.dwt: the order follows the walk from the root down, not the order of
    // writing.
    subset->SetDefDwtLayout(layoutIn(subset, u"T:\\dwg\\sub.dwt"));
    // A sheet with a null layout names no drawing, so N is missing from every expected list
    // although it is walked between C and B.
    addSheet(root, u"N", nullptr);
    addSheet(root, u"B", u"T:\\dwg\\b.dwg");
    CComPtr<IOvSmCalloutBlocks> blocks;
    EXPECT_EQ(root->GetCalloutBlocks(&blocks), S_OK);
    blocks->Add(blockIn(blocks, u"T:\\dwg\\callout.dwg"));
    CComPtr<IOvSmFileReference> setups = create<IOvSmFileReference>(CLSID_OvSmFileReference, root);
    setups->SetFileName(CComBSTR(u"T:\\dwg\\setups.dwg"));
    root->SetAltPageSetups(setups);
    root->SetDefDwtLayout(layoutIn(root, u"T:\\dwg\\template.dwt"));
    root->SetDefLabelBlk(blockIn(root, u"T:\\dwg\\label.dwg"));
    commit(database);
    return root;
  }
  static std::vector<CComPtr<IOvSmSheet>> sheetsOf(IOvSmSubset* node) {
    std::vector<CComPtr<IOvSmSheet>> out;
    CComPtr<IOvSmEnumComponent> all;
    EXPECT_EQ(node->GetComponentEnumerator(&all), S_OK);
    for (CComPtr<IOvSmComponent> c; all->Next(&c) == S_OK; c.Release()) {
      CComPtr<IOvSmSheet> sheet;
      // Only direct children are looked at, and a subset fails the query for a sheet. For the plan
      // this gives A, N, B at indexes 0 to 2; C, inside S, is left out.
      if (SUCCEEDED(c->QueryInterface(&sheet)) && sheet) out.push_back(sheet);
    }
    return out;
  }
  // An array of the sheets' object ids.
  static SAFEARRAY* idsOf(const std::vector<CComPtr<IOvSmSheet>>& sheets) {
    SAFEARRAY* array = SafeArrayCreateVector(VT_UNKNOWN, 0, static_cast<ULONG>(sheets.size()));
    for (LONG i = 0; i < static_cast<LONG>(sheets.size()); ++i) {
      CComPtr<IOvSmObjectId> id;
      EXPECT_EQ(sheets[i]->GetObjectId(&id), S_OK);
      // Putting an element takes a reference of its own, so the local id may go at the end of the
      // pass; SafeArrayDestroy in the caller gives the array's references back.
      EXPECT_EQ(SafeArrayPutElement(array, &i, id.p), S_OK);
    }
    return array;
  }

  RecordingOperation operation;
};

// Sheet drawings go through addDrawing, which is given neither kind nor referencing record, hence
// -1 and the empty name. C stands between A and B because the subset is walked where it occurs.
const std::vector<Added> kSheetsInOrder = {
    {"T:\\dwg\\a.dwg", -1, ""}, {"T:\\dwg\\c.dwg", -1, ""}, {"T:\\dwg\\b.dwg", -1, ""}};

TEST_F(Inclusion, AWholeSheetSetAddsItsSheetsThenItsOwnFiles) {
  CComPtr<IOvSmSheetSet> plan = writePlan();
  ASSERT_TRUE(plan);
  const std::string before = content("sets/Plan.dst");
  // Copying a file carries its read-only attribute along, so this makes the copy start out
  // read-only unless the inclusion clears the attribute.
  makeReadOnly("sets/Plan.dst");
  bundler::SheetSetInclusion inclusion(operation, nullptr);
  CComPtr<IOvSmSheetSet> copy;
  ASSERT_EQ(inclusion.addSheetSet(plan, 1, &copy), S_OK);
  ASSERT_TRUE(copy);
  // The copy of a read-only data file is writable.
  EXPECT_EQ(GetFileAttributesW(fileOf(copy).c_str()) & FILE_ATTRIBUTE_READONLY, 0u);
  EXPECT_EQ(copy.p, inclusion.copySheetSet());
  const std::u16string copyFile = fileOf(copy);
  EXPECT_NE(copyFile, u"T:\\sets\\Plan.dst");
  // A temporary name takes three characters of its prefix ("ARC_SS").
  EXPECT_NE(copyFile.find(u"\\ARC"), std::u16string::npos) << u8(copyFile);
  // The data file precedes the sheets because its record is what the five later entries name as
  // their referencing file. With three sheets and five own references the list has nine entries;
  // the data file is no reference and so has no handle, which leaves eight in the map.
  std::vector<Added> expected = {{"T:\\sets\\Plan.dst", 18, ""}};
  expected.insert(expected.end(), kSheetsInOrder.begin(), kSheetsInOrder.end());
  const std::vector<Added> own = {{"T:\\dwg\\callout.dwg", 0, "T:\\sets\\Plan.dst"},
                                  {"T:\\dwg\\setups.dwg", 0, "T:\\sets\\Plan.dst"},
                                  {"T:\\dwg\\template.dwt", 0, "T:\\sets\\Plan.dst"},
                                  {"T:\\dwg\\sub.dwt", 0, "T:\\sets\\Plan.dst"},
                                  {"T:\\dwg\\label.dwg", 0, "T:\\sets\\Plan.dst"}};
  expected.insert(expected.end(), own.begin(), own.end());
  EXPECT_EQ(operation.added, expected);
  // Three sheets and five references of the sheet set kept by handle.
  EXPECT_EQ(inclusion.sheetHandleFiles().size(), 8u);
  // Byte for byte the same as before the call: the walk worked on the copy and left the caller's
  // file alone.
  EXPECT_EQ(content("sets/Plan.dst"), before);
  // Released: the copy and its folder are gone.
  const std::u16string folder = copyFile.substr(0, copyFile.rfind(u'\\'));
  // The file and folder names were taken as strings beforehand, since the copy can't be asked for
  // them after this.
  copy.Release();
  inclusion.release();
  EXPECT_EQ(GetFileAttributesW(copyFile.c_str()), INVALID_FILE_ATTRIBUTES);
  EXPECT_EQ(GetFileAttributesW(folder.c_str()), INVALID_FILE_ATTRIBUTES);
}

TEST_F(Inclusion, WithoutTheIncludeFlagOnlySheetsAreAdded) {
  CComPtr<IOvSmSheetSet> plan = writePlan();
  bundler::SheetSetInclusion inclusion(operation, nullptr);
  CComPtr<IOvSmSheetSet> copy;
  ASSERT_EQ(inclusion.addSheetSet(plan, 0, &copy), S_OK);
  // Flag 0 leaves out the data file's own entry as well as the five references, so the list begins
  // with a.dwg.
  EXPECT_EQ(operation.added, kSheetsInOrder);
}

TEST_F(Inclusion, SheetsOfASecondSheetSetAreRefused) {
  CComPtr<IOvSmSheetSet> plan = writePlan();
  CComPtr<IOvSmSheetSet> other;
  CComPtr<IOvSmDatabase> otherDatabase = createDataFile(u"T:\\sets\\Other.dst", other);
  addSheet(other, u"X", u"T:\\dwg\\c.dwg");
  commit(otherDatabase);
  std::vector<CComPtr<IOvSmSheet>> sheets = sheetsOf(plan);  // A, N, B
  // The foreign sheet goes last, so that the call has already added sheets of the plan when it
  // meets X.
  sheets.push_back(sheetsOf(other).front());
  SAFEARRAY* array = idsOf(sheets);
  bundler::SheetSetInclusion inclusion(operation, nullptr);
  CComPtr<IOvSmSheetSet> copy;
  // What was added before the failure stays added: the data file, a.dwg and b.dwg. The sheet set's
  // own files never come although the flag is 1, because the call ends at X.
  EXPECT_EQ(inclusion.addSheets(array, 1, &copy), E_INVALIDARG);
  // The data file and the first set's sheets; nothing of the second set.
  EXPECT_EQ(operation.added, (std::vector<Added>{{"T:\\sets\\Plan.dst", 18, ""},
                                                 {"T:\\dwg\\a.dwg", -1, ""},
                                                 {"T:\\dwg\\b.dwg", -1, ""}}));
  SafeArrayDestroy(array);
}

TEST_F(Inclusion, ASetCancelValueEndsTheWalkWithSuccess) {
  CComPtr<IOvSmSheetSet> plan = writePlan();
  struct CancelAfterFirst : bundler::SheetProgress {
    std::vector<std::string> paths;
    // False until the first path is announced, true from then on: a.dwg is announced and still
    // added, and the walk stops before c.dwg.
    bool cancelled() override { return !paths.empty(); }
    void adding(const std::u16string& path) override { paths.push_back(sheets_test::u8(path)); }
  } progress;
  bundler::SheetSetInclusion inclusion(operation, nullptr);
  inclusion.setProgress(&progress);
  CComPtr<IOvSmSheetSet> copy;
  // Cancelling is no failure for the caller: the slot returns S_OK and hands out the copy, with
  // just the part of the sheets that was reached.
  ASSERT_EQ(inclusion.addSheetSet(plan, 0, &copy), S_OK);
  EXPECT_EQ(progress.paths, std::vector<std::string>{"T:\\dwg\\a.dwg"});
  EXPECT_EQ(operation.added, std::vector<Added>{kSheetsInOrder.front()});
}

TEST_F(Inclusion, ASecondSheetSetResetsTheGraphAndReplacesTheCopy) {
  CComPtr<IOvSmSheetSet> plan = writePlan();
  bundler::SheetSetInclusion inclusion(operation, nullptr);
  CComPtr<IOvSmSheetSet> first;
  ASSERT_EQ(inclusion.addSheetSet(plan, 1, &first), S_OK);
  const std::u16string firstFile = fileOf(first);
  first.Release();
  CComPtr<IOvSmSheetSet> second;
  // The same source again still means a new copy, because addSheetSet replaces the copy on each
  // call. The first call had nothing to reset, so one reset is counted for the two.
  ASSERT_EQ(inclusion.addSheetSet(plan, 1, &second), S_OK);
  EXPECT_EQ(operation.resets, 1);
  EXPECT_NE(fileOf(second), firstFile);
  // The replaced copy went as at release.
  EXPECT_EQ(GetFileAttributesW(firstFile.c_str()), INVALID_FILE_ATTRIBUTES);
  // The data file is recorded again; the drawings keep their first records.
  EXPECT_EQ(operation.added.front(), (Added{"T:\\sets\\Plan.dst", 18, ""}));
  // Still eight, not sixteen: the entries of the replaced copy don't add up with those of the new
  // one.
  EXPECT_EQ(inclusion.sheetHandleFiles().size(), 8u);
}

TEST_F(Inclusion, ASelectionSetOfTheSameSheetSetWalksItsMembers) {
  CComPtr<IOvSmSheetSet> plan = writePlan();
  CComPtr<IOvSmDatabase> database;
  ASSERT_EQ(plan->GetDatabase(&database), S_OK);
  // The plan was committed when it was written, so adding a selection set to it takes a new lock.
  ASSERT_EQ(database->Lock(holder()), S_OK);
  CComPtr<IOvSmSheetSelSets> sets;
  ASSERT_EQ(plan->GetSheetSelSets(&sets), S_OK);
  CComPtr<IOvSmSheetSelSet> selection;
  ASSERT_EQ(sets->Add(CComBSTR(u"Sel"), CComBSTR(u""), &selection), S_OK);
  const std::vector<CComPtr<IOvSmSheet>> sheets = sheetsOf(plan);  // A, N, B
  // Index 2 is B. The loop below then adds the subset S, so the selection holds B and S, but
  // neither A nor C directly.
  ASSERT_EQ(selection->Add(sheets[2]), S_OK);
  CComPtr<IOvSmEnumComponent> all;
  ASSERT_EQ(plan->GetComponentEnumerator(&all), S_OK);
  for (CComPtr<IOvSmComponent> c; all->Next(&c) == S_OK; c.Release()) {
    CComPtr<IOvSmSubset> subset;
    if (SUCCEEDED(c->QueryInterface(&subset)) && subset) {
      ASSERT_EQ(selection->Add(c), S_OK);
    }
  }
  // The inclusion copies the data file from disk, so the selection set must be written there
  // before a slot is called.
  commit(database);

  bundler::SheetSetInclusion inclusion(operation, nullptr);
  CComPtr<IOvSmSheetSet> copy;
  SAFEARRAY* first = idsOf({sheets[0]});
  ASSERT_EQ(inclusion.addSheets(first, 0, &copy), S_OK);
  SafeArrayDestroy(first);
  CComPtr<IOvSmSheetSet> again;
  // Another slot for the same sheet set goes on with the existing copy and doesn't start over:
  // a.dwg from the first call stays in the list, then come B and, through the subset member, C.
  ASSERT_EQ(inclusion.addSheetSelectionSet(selection, 0, &again), S_OK);
  EXPECT_EQ(again.p, copy.p);  // the same copy serves
  EXPECT_EQ(operation.added, (std::vector<Added>{{"T:\\dwg\\a.dwg", -1, ""},
                                                 {"T:\\dwg\\b.dwg", -1, ""},
                                                 {"T:\\dwg\\c.dwg", -1, ""}}));

  // A selection set of another sheet set is refused.
  CComPtr<IOvSmSheetSet> other;
  CComPtr<IOvSmDatabase> otherDatabase = createDataFile(u"T:\\sets\\Other.dst", other);
  CComPtr<IOvSmSheetSelSets> otherSets;
  ASSERT_EQ(other->GetSheetSelSets(&otherSets), S_OK);
  CComPtr<IOvSmSheetSelSet> foreign;
  ASSERT_EQ(otherSets->Add(CComBSTR(u"X"), CComBSTR(u""), &foreign), S_OK);
  commit(otherDatabase);
  again.Release();
  // The foreign selection set has no members, so it is refused for its sheet set alone and not for
  // a sheet met in the walk.
  EXPECT_EQ(inclusion.addSheetSelectionSet(foreign, 0, &again), E_INVALIDARG);
}

TEST_F(Inclusion, ACopyThatFailsIsListedAndEndsTheCall) {
  CComPtr<IOvSmSheetSet> plan = writePlan();
  // The pattern matches Plan.dst only below a folder beginning with ARC, the temporary one, so the
  // source in T:\sets can still be opened and it is the copying that fails.
  standin::win::test::failOpens(u"*\\ARC*\\Plan.dst", 1, ERROR_ACCESS_DENIED);
  bundler::SheetSetInclusion inclusion(operation, nullptr);
  CComPtr<IOvSmSheetSet> copy;
  // The slot answers E_UNEXPECTED and doesn't pass on the file error; the path that couldn't be
  // copied is reported through addNotCopiedPath.
  EXPECT_EQ(inclusion.addSheetSet(plan, 0, &copy), E_UNEXPECTED);
  EXPECT_FALSE(copy);
  ASSERT_EQ(operation.notCopied.size(), 1u);
  EXPECT_NE(operation.notCopied[0].find("\\Plan.dst"), std::string::npos);
  EXPECT_TRUE(operation.added.empty());
  standin::win::test::resetFileFaults();
}

TEST_F(Inclusion, BadArguments) {
  CComPtr<IOvSmSheetSet> plan = writePlan();
  bundler::SheetSetInclusion inclusion(operation, nullptr);
  CComPtr<IOvSmSheetSet> copy;
  EXPECT_EQ(inclusion.addSheetSet(nullptr, 0, &copy), E_POINTER);
  EXPECT_EQ(inclusion.addSheetSet(plan, 0, nullptr), E_POINTER);
  EXPECT_EQ(inclusion.addSheetSelectionSet(nullptr, 0, &copy), E_POINTER);
  EXPECT_EQ(inclusion.addSheets(nullptr, 0, &copy), E_POINTER);
  // A sheet set is no selection set; a sheet is no sheet set.
  EXPECT_EQ(inclusion.addSheetSelectionSet(plan, 0, &copy), E_INVALIDARG);
  EXPECT_EQ(inclusion.addSheetSet(sheetsOf(plan).front(), 0, &copy), E_INVALIDARG);
  // An array element that is no object id.
  SAFEARRAY* array = SafeArrayCreateVector(VT_UNKNOWN, 0, 1);
  LONG index = 0;
  SafeArrayPutElement(array, &index, plan.p);
  // A wrong array element gives E_POINTER, unlike a wrong argument of the other two slots, which
  // gives E_INVALIDARG.
  EXPECT_EQ(inclusion.addSheets(array, 0, &copy), E_POINTER);
  SafeArrayDestroy(array);
  EXPECT_TRUE(operation.added.empty());
}

}  // namespace
