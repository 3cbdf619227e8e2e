// The repath walk over the packaged data file: references whose drawings
// were added point into the package, others stay, the handlers hear before
// and after, and the current directory comes back whatever its length.
#include "bundler/sheets/sheetset_fixture.h"
#include "win/fileapi.h"

namespace {

using sheets_test::RecordingOperation;
using sheets_test::text;

// Includes a small plan, copies its data file to T:\pkg as the package step would, and runs the
// repath walk on that second file under a lock scope. The inclusion has to come first, since it
// fills the handle map the walk reads, and the scope has to end before the results can be read
// back from disk. The remaining tests cover the walk without a copy, suppressed notices and an
// unlock that fails at the end of the scope.
class PackagedRepath : public sheets_test::SheetSetTest {
 protected:
  CComPtr<IOvSmSheetSet> writePlan() { return smallPlan(u"T:\\dwg\\c.dwg"); }
  // The layout files of the sheets below the node, then the label block's.
  static std::vector<std::string> references(IOvSmSheetSet* root) {
    std::vector<std::string> out;
    collect(root, out);
    CComPtr<IOvSmOvDbBlockRecordReference> label;
    root->GetDefLabelBlk(&label);
    CComBSTR name;
    if (label) label->GetFileName(&name);
    // Exactly one entry for the label block closes the list, an empty one when there is none, so
    // the expected lists keep their length.
    out.push_back(sheets_test::u8(text(name)));
    return out;
  }
  // A void helper with an out parameter, because ASSERT macros return without a value and can't be
  // used in a function that returns the list.
  static void collect(IOvSmSubset* node, std::vector<std::string>& out) {
    CComPtr<IOvSmEnumComponent> all;
    ASSERT_EQ(node->GetComponentEnumerator(&all), S_OK);
    for (CComPtr<IOvSmComponent> c; all->Next(&c) == S_OK; c.Release()) {
      CComPtr<IOvSmSheet> sheet;
      CComPtr<IOvSmSubset> subset;
      if (SUCCEEDED(c->QueryInterface(&sheet)) && sheet) {
        CComPtr<IOvSmOvDbLayoutReference> layout;
        sheet->GetLayout(&layout);
        CComBSTR name;
        layout->GetFileName(&name);
        out.push_back(sheets_test::u8(text(name)));
      } else if (SUCCEEDED(c->QueryInterface(&subset)) && subset) {
        collect(subset, out);
      }
    }
  }

  RecordingOperation operation;
};

TEST_F(PackagedRepath, AddedDrawingsArePointedIntoThePackage) {
  CComPtr<IOvSmSheetSet> plan = writePlan();
  ASSERT_TRUE(plan);
  bundler::SheetSetInclusion inclusion(operation, nullptr);
  CComPtr<IOvSmSheetSet> copy;
  // Without the sheet set's own files: the label block's handle is never recorded.
  ASSERT_EQ(inclusion.addSheetSet(plan, 0, &copy), S_OK);
  // A plain file copy keeps the object handles, so those recorded from the temporary copy are
  // found again in this file.
  ASSERT_TRUE(CopyFileW(u"T:\\sets\\Plan.dst", u"T:\\pkg\\Plan.dst", FALSE));

  // A current directory longer than 259 characters comes back whole.
  const std::string longName(120, 'd');
  makeFolder(longName + "/" + longName + "/x");
  const std::u16string longFolder =
      u"T:\\" + standin::fromUtf8(longName) + u"\\" + standin::fromUtf8(longName) + u"\\x";
  ASSERT_TRUE(SetCurrentDirectoryW(longFolder.c_str()));

  CComPtr<IOvSmDatabase> packaged;
  ASSERT_EQ(manager->OpenDatabase(CComBSTR(u"T:\\pkg\\Plan.dst"), VARIANT_TRUE, &packaged), S_OK);
  CComPtr<IOvSmSheetSet> packagedSet;
  ASSERT_EQ(packaged->GetSheetSet(&packagedSet), S_OK);
  // This record only serves the notices, which show its path; the walk itself doesn't use it.
  CComPtr<IUnknown> dataFile = sheets_test::Record::make(u"T:\\pkg\\Plan.dst");
  {
    bundler::SheetSetLockScope scope(packaged);
    ASSERT_EQ(scope.lock(), S_OK);
    inclusion.repathPackagedSheetSet(packagedSet, dataFile);
    // Without a counted change the scope would unlock without committing, and the reopened file
    // below would still name the old paths.
    scope.countChange();
  }
  WCHAR current[1024] = {};
  GetCurrentDirectoryW(1024, current);
  EXPECT_EQ(std::u16string(current), longFolder);
  SetCurrentDirectoryW(u"T:\\");

  // The label block stays at T:\dwg: with flag 0 its handle isn't in the map, so its lookup gives
  // E_FAIL, which the walk ignores.
  EXPECT_EQ(references(packagedSet),
            (std::vector<std::string>{"T:\\pkg\\a.dwg", "T:\\pkg\\c.dwg", "T:\\dwg\\label.dwg"}));
  EXPECT_EQ(operation.notices, (std::vector<std::string>{"Before T:\\pkg\\Plan.dst", "After T:\\pkg\\Plan.dst"}));
  // The before notice already runs in the destination folder, although the process was in the long
  // one when the walk was called.
  EXPECT_EQ(operation.directoriesAtNotice.front(), "T:\\pkg");
  // Committed to the packaged file; the caller's and the copy's are untouched.
  LONG status = -1;
  packaged->GetLockStatus(&status);
  EXPECT_EQ(status, 0);
  packagedSet.Release();
  // Closing and opening again makes the second comparison read what was written to the file, not
  // what the open database still holds in memory.
  ASSERT_EQ(manager->CloseDatabase(packaged), S_OK);
  packaged.Release();
  ASSERT_EQ(manager->OpenDatabase(CComBSTR(u"T:\\pkg\\Plan.dst"), VARIANT_TRUE, &packaged), S_OK);
  ASSERT_EQ(packaged->GetSheetSet(&packagedSet), S_OK);
  EXPECT_EQ(references(packagedSet),
            (std::vector<std::string>{"T:\\pkg\\a.dwg", "T:\\pkg\\c.dwg", "T:\\dwg\\label.dwg"}));
  EXPECT_EQ(references(plan), (std::vector<std::string>{"T:\\dwg\\a.dwg", "T:\\dwg\\c.dwg", "T:\\dwg\\label.dwg"}));
}

TEST_F(PackagedRepath, SuppressedNotificationsAndNoCopyLeaveThingsAlone) {
  CComPtr<IOvSmSheetSet> plan = writePlan();
  bundler::SheetSetInclusion inclusion(operation, nullptr);
  // No copy yet: the walk does nothing.
  inclusion.repathPackagedSheetSet(plan, nullptr);
  EXPECT_TRUE(operation.notices.empty());
  CComPtr<IOvSmSheetSet> copy;
  ASSERT_EQ(inclusion.addSheetSet(plan, 0, &copy), S_OK);
  operation.suppress = true;
  CComPtr<IOvSmDatabase> database;
  plan->GetDatabase(&database);
  // The caller's own plan stands in for the packaged file here. No change is counted, so the scope
  // unlocks it without writing the new paths to its file.
  bundler::SheetSetLockScope scope(database);
  ASSERT_EQ(scope.lock(), S_OK);
  inclusion.repathPackagedSheetSet(plan, nullptr);
  EXPECT_TRUE(operation.notices.empty());
}

TEST_F(PackagedRepath, TheLockScopeThrowsAFailingUnlock) {
  CComPtr<IOvSmSheetSet> plan = writePlan();
  CComPtr<IOvSmDatabase> database;
  ASSERT_EQ(plan->GetDatabase(&database), S_OK);
  auto unlockedBehindItsBack = [&] {
    // The scope still believes it holds the lock after the direct unlock below, so its destructor
    // unlocks a second time at the end of the lambda, and that call fails.
    bundler::SheetSetLockScope scope(database);
    ASSERT_EQ(scope.lock(), S_OK);
    // The scope's own holder is needed, since the database was locked with that identity.
    ASSERT_EQ(database->Unlock(scope.holder(), VARIANT_FALSE), 0x40201);  // reloaded
  };
  EXPECT_THROW(unlockedBehindItsBack(), HRESULT);
  LONG status = -1;
  database->GetLockStatus(&status);
  // The failed second unlock leaves the database unlocked, not in some half-locked state.
  EXPECT_EQ(status, 0);
}

}  // namespace
