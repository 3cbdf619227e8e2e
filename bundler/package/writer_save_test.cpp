// The package writer's saves: security kept only by the newest release,
// failed saves with their statuses, refused saves, flagged drawings.
#include "bundler/package/writer_fixture.h"
#include "bundler/testing/testing_checkcomponent.h"
#include "host/dbdatabase.h"
#include "host/dbsecurity.h"
#include "host/dbsymtb.h"
#include "standin/host/db/files/testing_drawing.h"
#include "standin/host/app/testing_hostinfo.h"
#include "standin/win/kernel32/files/testing_files.h"
#include "win/fileapi.h"

namespace {

using writer_test::texts;
using writer_test::WriterTest;

class WriterSave : public WriterTest {
 protected:
  void SetUp() override {
    WriterTest::SetUp();
    makeFolder("out");
  }
  void TearDown() override {
    standin::host::test::resetDrawingState();
    WriterTest::TearDown();
  }
  // No entity is put on the layer, which makes it something a purge can remove. The layer and its
  // table are both open for writing and have to be closed before the drawing is saved.
  static void addUnusedLayer(OvDbDatabase& db) {
    OvDbLayerTable* layers = nullptr;
    ASSERT_EQ(db.getSymbolTable(layers, OvDb::kForWrite), Vorn::eOK);
    auto* layer = new OvDbLayerTableRecord();
    layer->setName(u"Unused");
    EXPECT_EQ(layers->add(layer), Vorn::eOK);
    layer->close();
    layers->close();
  }
  // Saved in release 31 because the security is expected to survive only in that release, so the
  // source must be in it to have any.
  CComPtr<ITransmittalFile> addSecuredDrawing(const std::string& relative) {
    makeParent(relative);
    OvDbDatabase database;
    OvSecurityParams security;
    security.ulFlags = SECURITYPARAMS_SIGN_DATA;
    EXPECT_EQ(database.saveAs(windowsPath(relative).c_str(), false, OvDb::kDwgVersion31, &security), Vorn::eOK);
    return addDrawing(windowsPath(relative)).file;
  }
};

TEST_F(WriterSave, OnlyTheNewestReleaseKeepsSecurityEveryOlderOneListsIt) {
  struct Case {
    LONG saveFormat;
    bool kept;
  };
  CComPtr<ITransmittalFile> file = addSecuredDrawing("src/s.dwg");
  // The source is already in release 31, so without a reported change format 6 would copy it and
  // leave no save to inspect.
  addHandler()->opened = 1;
  for (const Case& c : {Case{3, false}, Case{2, false}, Case{1, false}, Case{4, false}, Case{5, false},
                        Case{6, true}}) {
    SCOPED_TRACE(c.saveFormat);
    ASSERT_EQ(info->put_SaveFormat(c.saveFormat), S_OK);
    // The list grows with each write; emptied here, it shows whether this one save dropped the
    // security.
    op().securityDroppedPaths.clear();
    const std::string target = "out/s" + std::to_string(c.saveFormat) + ".dwg";
    EXPECT_EQ(write(file, target), bundler::kStatusDone);
    // Checked twice: that the writer handed the security to the save, and below that the saved
    // file really contains it.
    EXPECT_EQ(standin::host::test::saves().back().securityPassed, c.kept);
    OvDbDatabase saved(false, true);
    ASSERT_EQ(saved.readDwgFile(windowsPath(target).c_str()), Vorn::eOK);
    OvSecurityParams* security = saved.cloneSecurityParams();
    EXPECT_EQ(security != nullptr, c.kept);
    // The clone belongs to the caller and is given back here. In the five older releases it is
    // null, and the call is made all the same.
    OvDbDatabase::disposeSecurityParams(security);
    EXPECT_EQ(texts(op().securityDroppedPaths),
              c.kept ? std::vector<std::string>{} : std::vector<std::string>{"T:\\src\\s.dwg"});
  }
}

TEST_F(WriterSave, AFailedSaveAnswersItsReleaseStatusAfterTheCleanUp) {
  struct Case {
    LONG saveFormat;
    int status;
  };
  CComPtr<ITransmittalFile> file = addSecuredDrawing("src/f.dwg");
  addHandler()->opened = 1;
  for (const Case& c : {Case{3, bundler::kStatusSaveR14Failed}, Case{2, bundler::kStatusSave2000Failed},
                        Case{1, bundler::kStatusSave2004Failed}, Case{4, bundler::kStatusSave2007Failed},
                        Case{5, bundler::kStatusSave2010Failed}, Case{6, bundler::kStatusSave2013Failed}}) {
    SCOPED_TRACE(c.saveFormat);
    ASSERT_EQ(info->put_SaveFormat(c.saveFormat), S_OK);
    // Set up anew in each round, so that every format meets its own failure and answers with its
    // own status.
    standin::host::test::failSavesTo(u"T:\\out\\f.dwg", Vorn::eFileAccessErr, 1);
    EXPECT_EQ(write(file, "out/f.dwg"), c.status);
    EXPECT_FALSE(exists("out/f.dwg"));
  }
  // An ordinary file access error is not a refused save, so the list of rejected paths stays
  // empty.
  EXPECT_TRUE(op().saveRejectedPaths.empty());
  // Everything the writer opened was given back.
  EXPECT_EQ(standin::host::test::openObjectCount(), 0);
}

TEST_F(WriterSave, APackageListsADrawingWhoseSaveFailedAsFailedNotPackaged) {
  CComPtr<ITransmittalFile> file = addSavedDrawing("src/f.dwg");
  ASSERT_EQ(info->put_DestinationFolder(CComBSTR(u"T:\\out\\")), S_OK);
  ASSERT_EQ(info->put_SaveFormat(3), S_OK);
  ASSERT_EQ(info->put_UseOpenDrawing2(1), S_OK);
  // This path is the destination folder joined with the drawing's name, which is where the package
  // will try to save it.
  standin::host::test::failSavesTo(u"T:\\out\\f.dwg", Vorn::eFileAccessErr, 1);
  // One failed file does not fail the package: the call still answers S_OK, and the failure shows
  // only in the operation's lists.
  EXPECT_EQ(operation->createPackage(), S_OK);
  EXPECT_EQ(op().failedFiles, std::vector<ITransmittalFile*>{file.p});
  EXPECT_TRUE(op().packagedDrawings.empty());
  EXPECT_FALSE(exists("out/f.dwg"));
}

TEST_F(WriterSave, ASharingViolationIs15AndARefusedSaveIs20WithTheTargetDeleted) {
  CComPtr<ITransmittalFile> file = addSavedDrawing("src/r.dwg");
  addHandler()->opened = 1;
  ASSERT_EQ(info->put_SaveFormat(3), S_OK);
  {
    // Held elsewhere: writable, but the save may not replace it.
    put("out/r.dwg", "held");
    // The holder shares reading and writing but not deletion. The target can therefore still be
    // opened for writing, while replacing or deleting it gives a sharing violation.
    standin::win::test::FileHeldElsewhere holder(u"T:\\out\\r.dwg", GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE);
    ASSERT_TRUE(holder.opened());
    EXPECT_EQ(write(file, "out/r.dwg"), bundler::kStatusInUse);
    holder.end();
    EXPECT_EQ(content("out/r.dwg"), "held");
  }

  put("out/r.dwg", "old");
  // This error, unlike eFileAccessErr, is taken as a refusal: the old target is deleted and the
  // source path is listed. The single entry expected also shows that the sharing violation above
  // listed nothing.
  standin::host::test::failSavesTo(u"T:\\out\\r.dwg", static_cast<Vorn::ErrorStatus>(20087), 1);
  EXPECT_EQ(write(file, "out/r.dwg"), bundler::kStatusSaveRejected);
  EXPECT_FALSE(exists("out/r.dwg"));
  EXPECT_EQ(texts(op().saveRejectedPaths), std::vector<std::string>{"T:\\src\\r.dwg"});
}

TEST_F(WriterSave, FlaggedDrawingsAreRefusedOrListedOrHaveTheirDataTransferred) {
  bundler::test::CheckComponentDouble check;
  CComPtr<ITransmittalFile> file = addSavedDrawing("src/g.dwg");
  check.flag(u"T:\\src\\g.dwg");
  check.setData(u"T:\\src\\g.dwg", u"checked");
  addHandler()->opened = 1;
  // The four writes go through the outcomes in turn: refused while flagged files are not accepted,
  // listed when saved in an old release, data carried over in a newer one, and a failed transfer.
  ASSERT_EQ(info->put_SaveFormat(3), S_OK);
  EXPECT_EQ(write(file, "out/refused.dwg"), bundler::kStatusFlaggedRefused);
  EXPECT_FALSE(exists("out/refused.dwg"));

  ASSERT_EQ(info->put_AcceptFlaggedFiles(1), S_OK);
  EXPECT_EQ(write(file, "out/r14.dwg"), bundler::kStatusDone);
  EXPECT_EQ(texts(op().flaggedOldFormatPaths), std::vector<std::string>{"T:\\src\\g.dwg"});
  // Format 3 saves in release 21, which does not get the data, so the component is not asked to
  // write.
  EXPECT_TRUE(check.written().empty());

  ASSERT_EQ(info->put_SaveFormat(5), S_OK);
  EXPECT_EQ(write(file, "out/2010.dwg"), bundler::kStatusDone);
  EXPECT_EQ(texts(check.written()), std::vector<std::string>{"T:\\out\\2010.dwg"});
  std::u16string carried;
  EXPECT_TRUE(check.dataOf(u"T:\\out\\2010.dwg", carried));
  EXPECT_EQ(standin::toUtf8(carried), "checked");
  EXPECT_TRUE(op().flaggedTransferFailedPaths.empty());

  check.failWrite(true);
  ASSERT_EQ(info->put_SaveFormat(6), S_OK);
  // The drawing itself was saved, so a failed transfer leaves the status at done and only lists
  // the source path.
  EXPECT_EQ(write(file, "out/2013.dwg"), bundler::kStatusDone);
  EXPECT_EQ(texts(op().flaggedTransferFailedPaths), std::vector<std::string>{"T:\\src\\g.dwg"});
  // The one entry is still that of the format 3 write; the two newer formats added none.
  EXPECT_EQ(op().flaggedOldFormatPaths.size(), 1u);
}

TEST_F(WriterSave, ADrawingIsReSavedInItsReleaseOnlyWhenSomethingChangedIt) {
  struct Case {
    const char* name;
    std::function<void()> arrange;
    bool saved;
  };
  // Each row changes one thing against the same starting state, and only that may cause the save.
  // In the last row the handler would report a change, but with notifications off it is not asked,
  // so the drawing is copied.
  const Case cases[] = {
      {"nothing", [] {}, false},
      {"a handler when opened", [this] { addHandler()->opened = 1; }, true},
      {"a handler when ready", [this] { addHandler()->ready = 1; }, true},
      {"a handler at last", [this] { addHandler()->final = 1; }, true},
      {"another save fidelity", [this] { info->put_SaveFidelity(0); }, true},
      {"a purge", [this] { info->put_PurgeDrawings(1); }, true},
      {"notifications off",
       [this] {
         addHandler()->opened = 1;
         op().put_SuppressNotifications(1);
       },
       false},
  };
  int round = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The handler list is shared by the whole process and the settings outlast a write. Without
    // this reset the handler of an earlier row would still report a change, and later rows would
    // be saved for the wrong reason.
    bundler::databaseHandlers().clear();
    op().put_SuppressNotifications(0);
    info->put_SaveFidelity(1);
    info->put_PurgeDrawings(0);
    const std::string name = "m" + std::to_string(++round) + ".dwg";
    // A layer nothing is on: something to purge.
    CComPtr<ITransmittalFile> file = addSavedDrawing("src/" + name, [](OvDbDatabase& db) {
      addUnusedLayer(db);
    });
    // Runs after the reset, which would undo it, and before the write that is to see it.
    c.arrange();
    const size_t savesBefore = standin::host::test::saves().size();
    EXPECT_EQ(write(file, "out/" + name), bundler::kStatusDone);
    EXPECT_EQ(standin::host::test::saves().size() - savesBefore, c.saved ? 1u : 0u);
  }
}

}  // namespace
