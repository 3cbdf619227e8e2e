// The package step's last part: the packaged copy of a sheet-set data file
// opened through the manager, locked and pointed at the package, and what a
// failing database call leaves behind.
#include "bundler/package/package_fixture.h"
#include "bundler/sheets/sheetset_fixture.h"
#include "bundler/testing/testing_sheetsetdatabase.h"

namespace {

using sheets_test::text;

class PackageSheets : public sheets_test::SheetSetTestOf<package_test::PackageTest> {
 protected:
  // The plan added through the operation with its files, packaged to T:\pkg.
  void addPlan() {
    CComPtr<IOvSmSheetSet> plan = smallPlan(u"T:\\dwg\\b.dwg");
    ASSERT_TRUE(plan);
    CComPtr<IOvSmSheetSet> copy;
    ASSERT_EQ(operation->AddSheetSet(plan, 1, &copy), S_OK);
    setDestination(u"T:\\pkg\\");
  }
  // The label block's file name in the packaged data file (the manager
  // keeps no database nobody holds, so this reads it from disk again).
  std::string packagedLabel() {
    CComPtr<IOvSmDatabase> packaged;
    if (FAILED(manager->OpenDatabase(CComBSTR(u"T:\\pkg\\Plan.dst"), VARIANT_FALSE, &packaged)) || !packaged) {
      return "not open";
    }
    CComPtr<IOvSmSheetSet> sheetSet;
    packaged->GetSheetSet(&sheetSet);
    CComPtr<IOvSmOvDbBlockRecordReference> label;
    if (!sheetSet || FAILED(sheetSet->GetDefLabelBlk(&label)) || !label) return "no label";
    CComBSTR name;
    label->GetFileName(&name);
    return package_test::text8(name);
  }
};

TEST_F(PackageSheets, ThePackagedDataFileIsRewrittenToNamePackageFiles) {
  addPlan();
  EXPECT_EQ(operation->createPackage(), S_OK);
  EXPECT_EQ(packagedLabel(), "T:\\pkg\\label.dwg");
  EXPECT_TRUE(exists("pkg/label.dwg"));
  EXPECT_EQ(names(op().packagedFiles), std::vector<std::string>{"Plan.dst"});
}

TEST_F(PackageSheets, FailingLockOrUnlockLeaveThePackageStanding) {
  struct Case {
    const char* name;
    HRESULT lock, unlock;
    std::vector<bool> unlocks;
  };
  const Case cases[] = {
      // Nothing was locked, so nothing is unlocked; the copy stays as copied.
      {"lock", E_FAIL, S_OK, {}},
      // The one committing unlock fails and is not tried again.
      {"unlock", S_OK, E_ACCESSDENIED, {true}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TearDown();
    SetUp();
    bundler::test::FailingSheetSetDatabases databases;
    ASSERT_TRUE(databases.installed());
    addPlan();
    const std::string source = content("sets/Plan.dst");
    databases.failLock(c.lock);
    databases.failUnlock(c.unlock);

    EXPECT_EQ(operation->createPackage(), S_OK);
    EXPECT_EQ(databases.lockCalls(), 1);
    EXPECT_EQ(databases.unlockCommits(), c.unlocks);
    // Nothing was saved: the packaged data file is as it was copied.
    EXPECT_EQ(content("pkg/Plan.dst"), source);
    EXPECT_EQ(packagedLabel(), "T:\\dwg\\label.dwg");
    EXPECT_TRUE(exists("pkg/label.dwg"));
    databases.failUnlock(S_OK);
  }
}

TEST_F(PackageSheets, ACopyDatabaseThatCannotNameItsFileStopsThePackage) {
  bundler::test::FailingSheetSetDatabases databases;
  ASSERT_TRUE(databases.installed());
  addPlan();
  databases.failGetFileName(E_FAIL);
  EXPECT_EQ(operation->createPackage(), STG_E_PATHNOTFOUND);
  EXPECT_FALSE(exists("pkg/Plan.dst"));
  EXPECT_EQ(databases.lockCalls(), 0);
  databases.failGetFileName(S_OK);
}

}  // namespace

namespace {

TEST_F(PackageSheets, APackagedCopyThatCannotBeOpenedIsTheResult) {
  addPlan();
  // The manager holds a database of that file already: opening it again
  // with fail-when-loaded is refused, and that refusal is returned.
  ASSERT_TRUE(CopyFileW(u"T:\\sets\\Plan.dst", u"T:\\pkg\\Plan.dst", FALSE));
  CComPtr<IOvSmDatabase> held;
  ASSERT_EQ(manager->OpenDatabase(CComBSTR(u"T:\\pkg\\Plan.dst"), VARIANT_TRUE, &held), S_OK);
  EXPECT_EQ(operation->createPackage(), E_INVALIDARG);
  EXPECT_EQ(names(op().packagedFiles), std::vector<std::string>{"Plan.dst"});
}

}  // namespace
