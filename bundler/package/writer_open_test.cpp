// How the package writer obtains a drawing: read by the engine, through the
// caller's IDrawingAccess (mode 0, the mode-1 fallback, forced access), held
// in memory by the operation; classes hidden while it is open; a drawing
// without a record.
#include "bundler/package/packagedrawing.h"
#include "bundler/package/writer_fixture.h"
#include "bundler/testing/testing_packagecallback.h"
#include "host/appservices.h"
#include "host/dbdatabase.h"
#include "host/rxregistry.h"
#include "host/rxdictionary.h"
#include "standin/host/db/files/testing_drawing.h"
#include "standin/host/app/testing_hostinfo.h"

namespace {

using bundler::test::PackageCallbackDouble;
using writer_test::WriterTest;

// The host hands back a pointer to the variable, read here as a 16-bit integer. Each call asks the
// host again, so values taken before, during and after a write can be compared.
int16_t allocControl() {
  return *static_cast<int16_t*>(ovdbHostApplicationServices()->vornInternalGetvar(u"rqxalctl"));
}
// Counts how many of the suppressible classes the dictionary holds at this moment. The tests
// expect the full list size while nothing is hidden and 0 while a drawing is open with the classes
// hidden.
int familyInDictionary() {
  int count = 0;
  for (const auto& name : standin::host::test::suppressibleClassNames()) {
    if (ovrxClassDictionary()->has(name.c_str())) ++count;
  }
  return count;
}

// Gives each test one saved drawing, src/a.dwg, already added to the operation, and an empty
// folder out for the targets. The operation's record of it is found under the full path
// T:\src\a.dwg.
class WriterOpen : public WriterTest {
 protected:
  void SetUp() override {
    WriterTest::SetUp();
    makeFolder("out");
    file = addSavedDrawing("src/a.dwg");
    ASSERT_TRUE(file);
  }
  void TearDown() override {
    // The file is released here because the base TearDown ends in CoUninitialize. Left to the
    // member's destructor, the release would come after COM has been shut down.
    file.Release();
    standin::host::test::resetDrawingState();
    WriterTest::TearDown();
  }
  // ASSERT_EQ leaves only this helper when it fails, so the calling test runs on.
  void useCallback(PackageCallbackDouble& callback) { ASSERT_EQ(info->put_PackageCallback(callback.object()), S_OK); }
  std::vector<LONG> modes(const PackageCallbackDouble& callback) {
    std::vector<LONG> out;
    for (const auto& call : callback.openCalls()) out.push_back(call.mode);
    return out;
  }
  LONG packageFlag() {
    // The start value -1 differs from both expected flags, so a getter that writes nothing cannot
    // pass for 0 or 1.
    LONG flag = -1;
    file->GetPackageFlag(&flag);
    return flag;
  }
  CComPtr<ITransmittalFile> file;
};

TEST_F(WriterOpen, TheCallersAccessOpensOnlyWhenAskedForAndFallsBackToMode1) {
  struct Case {
    const char* name;
    bool openDrawing1, force, failMode0, failMode1;
    std::vector<LONG> modes;
    int status;
    bool fallback;
  };
  // The modes column is the exact order of open calls. In the third row mode 0 fails and mode 1
  // answers, giving {0, 1}, status done and one fallback entry. In the last row access is forced,
  // so the failure of mode 0 ends the write with kStatusNotOpened and mode 1 is not tried.
  const Case cases[] = {
      {"neither flag: read by the engine", false, false, false, false, {}, bundler::kStatusDone, false},
      {"mode 0", true, false, false, false, {0}, bundler::kStatusDone, false},
      {"mode 1 after mode 0 failed", true, false, true, false, {0, 1}, bundler::kStatusDone, true},
      {"both failed", true, false, true, true, {0, 1}, bundler::kStatusNotOpened, false},
      {"forced: mode 0", false, true, false, false, {0}, bundler::kStatusDone, false},
      {"forced: mode 0 only", false, true, true, false, {0}, bundler::kStatusNotOpened, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PackageCallbackDouble callback;
    useCallback(callback);
    if (c.failMode0) callback.failOpen(0);
    // The path is spelled in another letter case than the drawing's T:\src\a.dwg, and the row
    // where both modes fail still expects the failure to apply.
    if (c.failMode1) callback.failOpen(1, u"t:\\SRC\\a.dwg");
    ASSERT_EQ(info->put_UseOpenDrawing1(c.openDrawing1 ? 1 : 0), S_OK);
    ASSERT_EQ(operation->SetForceDrawingAccess(c.force ? 1 : 0), S_OK);
    // The list belongs to the operation and outlives a write, so it is emptied for each row to
    // make the count below that row's own.
    op().fallbackOpenedDrawings.clear();
    EXPECT_EQ(write(file, "out/a.dwg"), c.status);
    EXPECT_EQ(modes(callback), c.modes);
    // Opens and closes must balance in the failing rows too: no database stays open, and none is
    // closed that the callback did not hand out.
    EXPECT_EQ(callback.openDatabases(), 0);
    EXPECT_EQ(callback.unknownCloses(), 0);
    EXPECT_EQ(op().fallbackOpenedDrawings.size(), c.fallback ? 1u : 0u);
    // Rows that fail say nothing about out/a.dwg, which an earlier row has already written, so the
    // content is compared only after a successful write.
    if (c.status == bundler::kStatusDone) {
      EXPECT_EQ(packageFlag(), c.fallback ? 1 : 0);
      EXPECT_EQ(content("out/a.dwg"), content("src/a.dwg"));
    }
  }
}

TEST_F(WriterOpen, ACallbackWithoutDrawingAccessLeavesTheReadToTheEngine) {
  PackageCallbackDouble callback(false);
  useCallback(callback);
  ASSERT_EQ(info->put_UseOpenDrawing1(1), S_OK);
  // The reported change and format 3 lead to a save in release 21. The save record checked at the
  // end therefore shows that the engine really opened the drawing, since a drawing without a
  // database would have been copied.
  addHandler()->opened = 1;
  ASSERT_EQ(info->put_SaveFormat(3), S_OK);
  EXPECT_EQ(write(file, "out/a.dwg"), bundler::kStatusDone);
  EXPECT_TRUE(callback.openCalls().empty());
  EXPECT_EQ(standin::host::test::saves().back().release, 21);
}

TEST_F(WriterOpen, ClassesAreHiddenWhileTheDrawingIsOpenOnlyWithBothSettings) {
  const int family = static_cast<int>(standin::host::test::suppressibleClassNames().size());
  // With an empty family the hidden and the visible count would both be 0 and the test would prove
  // nothing.
  ASSERT_GT(family, 0);
  struct Case {
    LONG openDrawing2, allowSuppression;
    bool throughAccess, failSave;
    bool hidden;
  };
  // The columns are UseOpenDrawing2, AllowClassSuppression, opened through the access, failing
  // save, and classes hidden. Hiding needs the first two together. The last two rows check that it
  // also works through the caller's access and is undone after a failed save.
  const Case cases[] = {
      {1, 1, false, false, true}, {1, 0, false, false, false}, {0, 1, false, false, false},
      {1, 1, true, false, true},  {1, 1, false, true, true},
  };
  CComPtr<CComObject<writer_test::DatabaseHandler>> handler = addHandler();
  handler->opened = 1;
  ASSERT_EQ(info->put_SaveFormat(3), S_OK);
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.openDrawing2) + std::to_string(c.allowSuppression) +
                 (c.throughAccess ? " access" : "") + (c.failSave ? " failed save" : ""));
    PackageCallbackDouble callback;
    if (c.throughAccess) useCallback(callback);
    ASSERT_EQ(info->put_UseOpenDrawing1(c.throughAccess ? 1 : 0), S_OK);
    ASSERT_EQ(info->put_UseOpenDrawing2(c.openDrawing2), S_OK);
    ASSERT_EQ(info->put_AllowClassSuppression(c.allowSuppression), S_OK);
    if (c.failSave) standin::host::test::failSavesTo(u"T:\\out\\a.dwg", Vorn::eFileAccessErr, 1);
    const int16_t before = allocControl();
    int seenFamily = -1, seenControl = -1;
    // The handler runs whileOpen only when its call list has exactly one entry. Without this reset
    // the second row would never look at the host and both seen values would stay -1.
    handler->calls.clear();
    // The lambda refers to locals of this round while the handler lives on, so every round must
    // replace it before it writes.
    handler->whileOpen = [&] {
      seenFamily = familyInDictionary();
      seenControl = allocControl();
    };
    EXPECT_EQ(write(file, "out/a.dwg"), c.failSave ? bundler::kStatusSaveR14Failed : bundler::kStatusDone);
    EXPECT_EQ(seenFamily, c.hidden ? 0 : family);
    EXPECT_EQ(seenControl, c.hidden ? 0 : before);
    // Both the dictionary and the control variable must be back to their earlier state once the
    // write returns, whatever its status.
    EXPECT_EQ(familyInDictionary(), family);
    EXPECT_EQ(allocControl(), before);
    EXPECT_EQ(callback.openCalls().size(), c.throughAccess ? 1u : 0u);
    EXPECT_EQ(callback.openDatabases(), 0);
  }
}

TEST_F(WriterOpen, ADrawingHeldInMemoryIsProcessedButNeitherSavedNorCopied) {
  OvDbDatabase held(false, true);
  ASSERT_EQ(held.readDwgFile(u"T:\\src\\a.dwg"), Vorn::eOK);
  // The record gets the address of a local variable, so the writer may work on this database but
  // must not delete it.
  op().filesByName.at(u"T:\\src\\a.dwg")->database = &held;
  CComPtr<CComObject<writer_test::DatabaseHandler>> handler = addHandler();
  // A reported change with format 6 would otherwise lead to a save, so the missing target and the
  // unchanged save count come from the database being held in memory.
  handler->opened = 1;
  ASSERT_EQ(info->put_SaveFormat(6), S_OK);
  const size_t savesBefore = standin::host::test::saves().size();
  EXPECT_EQ(write(file, "out/a.dwg"), bundler::kStatusDone);
  EXPECT_FALSE(exists("out/a.dwg"));
  EXPECT_EQ(standin::host::test::saves().size(), savesBefore);
  EXPECT_EQ(handler->calls, (std::vector<std::string>{"opened", "ready", "final"}));
}

TEST_F(WriterOpen, HandlersAndTheDrawingCallbackGetTheDrawingsAutomationDatabase) {
  OvDbDatabase held(false, true);
  ASSERT_EQ(held.readDwgFile(u"T:\\src\\a.dwg"), Vorn::eOK);
  op().filesByName.at(u"T:\\src\\a.dwg")->database = &held;
  CComPtr<CComObject<writer_test::DatabaseHandler>> handler = addHandler();
  CComObject<writer_test::DatabaseHandler>* raw = nullptr;
  ASSERT_EQ(CComObject<writer_test::DatabaseHandler>::CreateInstance(&raw), S_OK);
  // CreateInstance returns an object with a reference count of zero, and this pointer takes the
  // first reference.
  CComPtr<CComObject<writer_test::DatabaseHandler>> callback(raw);
  ASSERT_EQ(operation->SetDrawingCallback(callback, 1), S_OK);
  EXPECT_EQ(write(file, "out/a.dwg"), bundler::kStatusDone);
  // One entry for each of the three rounds, all pointing at the held database. The drawing
  // callback is asked in the ready round only and so has a single entry.
  EXPECT_EQ(handler->databases, (std::vector<OvDbDatabase*>{&held, &held, &held}));
  EXPECT_EQ(callback->calls, std::vector<std::string>{"ready"});
  EXPECT_EQ(callback->databases, std::vector<OvDbDatabase*>{&held});
  // Read by the engine: the database the writer opened for the file.
  op().filesByName.at(u"T:\\src\\a.dwg")->database = nullptr;
  // The second write is compared by file name and not by pointer, because the writer's own
  // database is closed by the time the checks run. The names were recorded during the calls.
  handler->databaseFiles.clear();
  callback->databaseFiles.clear();
  EXPECT_EQ(write(file, "out/a.dwg"), bundler::kStatusDone);
  EXPECT_EQ(handler->databaseFiles, std::vector<std::string>(3, "T:\\src\\a.dwg"));
  EXPECT_EQ(callback->databaseFiles, std::vector<std::string>{"T:\\src\\a.dwg"});
  ASSERT_EQ(operation->SetDrawingCallback(callback, 0), S_OK);
}

TEST_F(WriterOpen, ADrawingWithoutARecordOrFoundButNotLoaded) {
  op().filesByName.at(u"T:\\src\\a.dwg")->foundNotLoaded = true;
  // If the handler were asked, its answer and format 3 would lead to a save in release 21. The
  // identical content shows that it was not.
  addHandler()->opened = 1;
  ASSERT_EQ(info->put_SaveFormat(3), S_OK);
  // No database: copied as it is, no handler asked.
  EXPECT_EQ(write(file, "out/a.dwg"), bundler::kStatusDone);
  EXPECT_EQ(content("out/a.dwg"), content("src/a.dwg"));
  op().filesByName.erase(u"T:\\src\\a.dwg");
  // The new target name matters: out/a.dwg exists from the write above, so only another name can
  // show that nothing was written.
  EXPECT_EQ(write(file, "out/b.dwg"), bundler::kStatusNotOpened);
  EXPECT_FALSE(exists("out/b.dwg"));
}

TEST_F(WriterOpen, HandlersAreAskedInOrderAndTheLastRoundStopsAtTheFirstYes) {
  CComPtr<CComObject<writer_test::DatabaseHandler>> first = addHandler();
  CComPtr<CComObject<writer_test::DatabaseHandler>> second = addHandler();
  // Only the last round of the first handler answers yes. The second handler is therefore still
  // asked in the first two rounds but gets no final call.
  first->final = 1;
  EXPECT_EQ(write(file, "out/a.dwg"), bundler::kStatusDone);
  EXPECT_EQ(first->calls, (std::vector<std::string>{"opened", "ready", "final"}));
  EXPECT_EQ(second->calls, (std::vector<std::string>{"opened", "ready"}));
}

TEST_F(WriterOpen, FieldEvaluationDecidesWhetherAReportedChangeCounts) {
  // A drawing whose fields are evaluated when packaged: the handler's change
  // counts only when the drawing's modification state says so.
  saveDrawing(u"T:\\src\\fields.dwg", [](OvDbDatabase& db) { db.setFieldEvaluationFlags(8); });
  CComPtr<ITransmittalFile> fields = addDrawing(u"T:\\src\\fields.dwg").file;
  addHandler()->opened = 1;
  // Taken after both drawings were saved by the setup, so that only the writer's saves count. The
  // first write must add none and the second exactly one.
  const size_t savesBefore = standin::host::test::saves().size();
  EXPECT_EQ(write(fields, "out/fields.dwg"), bundler::kStatusDone);
  ASSERT_FALSE(standin::host::test::fieldEvaluations().empty());
  EXPECT_EQ(standin::host::test::fieldEvaluations().back().context, 8);
  EXPECT_EQ(standin::host::test::saves().size(), savesBefore);
  EXPECT_EQ(content("out/fields.dwg"), content("src/fields.dwg"));
  // Without the flag the handler's change makes the save.
  EXPECT_EQ(write(file, "out/a.dwg"), bundler::kStatusDone);
  EXPECT_EQ(standin::host::test::saves().size(), savesBefore + 1);
}

TEST_F(WriterOpen, OpeningAndClosingARecordDirectly) {
  const int family = static_cast<int>(standin::host::test::suppressibleClassNames().size());
  bundler::PackageDrawing record;
  // Starts as true, so the false expected below proves that the open sets it itself.
  bool fallbackUsed = true;
  // Without settings AllowClassSuppression counts as set.
  EXPECT_EQ(bundler::openPackageDrawing(record, u"T:\\src\\a.dwg", false, false, true, nullptr, fallbackUsed), 0);
  EXPECT_FALSE(fallbackUsed);
  ASSERT_NE(record.database, nullptr);
  EXPECT_FALSE(record.openedThroughAccess);
  EXPECT_EQ(record.suppressor.hiddenCount(), family);
  bundler::closePackageDrawing(record);
  EXPECT_EQ(record.database, nullptr);
  EXPECT_EQ(familyInDictionary(), family);
  // The first close has cleared the database pointer, and closing the same record again must do no
  // harm.
  bundler::closePackageDrawing(record);

  // A failed open answers the engine's error, not a writer status, and leaves the record without a
  // database.
  bundler::PackageDrawing missing;
  EXPECT_EQ(bundler::openPackageDrawing(missing, u"T:\\src\\gone.dwg", false, false, false, nullptr, fallbackUsed),
            Vorn::eFileNotFound);
  EXPECT_EQ(missing.database, nullptr);
}

}  // namespace
