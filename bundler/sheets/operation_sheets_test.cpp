// Sheet sets through the transmittal operation's own slots: records made by
// drawing processing, a second sheet set over a reset graph, the copy gone
// with the operation, bad arguments at the COM boundary; and the package's
// target folders over the operation's graph.
#include "bundler/operation/operation_fixture.h"
#include "bundler/operation/transmittaloperation.h"
#include "bundler/repath/targetfolders.h"
#include "bundler/sheets/sheetset_fixture.h"
#include "win/fileapi.h"

namespace {

using sheets_test::text;

// The operation fixture is set up first and the sheet-set manager over it; teardown runs the other
// way, so the manager and its databases are let go before the operation's own fixture is.
class OperationSheets : public sheets_test::SheetSetTestOf<operation_test::OperationTest> {
 protected:
  // Gives a saved, unlocked Plan.dst with sheet A on a.dwg, sheet S1 on b.dwg one level down in
  // subset S, and label.dwg as the label block. The subset makes the walk recurse.
  CComPtr<IOvSmSheetSet> writePlan() { return smallPlan(u"T:\\dwg\\b.dwg"); }
};

TEST_F(OperationSheets, ASheetSetIsAddedThroughTheOperation) {
  CComPtr<IOvSmSheetSet> plan = writePlan();
  ASSERT_TRUE(plan);
  const std::string before = content("sets/Plan.dst");
  CComPtr<IOvSmSheetSet> copy;
  // The 1 asks for the sheet-set files too, which brings in the data file and the label block
  // besides the two sheets' drawings.
  ASSERT_EQ(operation->AddSheetSet(plan, 1, &copy), S_OK);
  ASSERT_TRUE(copy);
  // The data file is recorded while the copy is made, the drawings during the walk, and the label
  // block after it.
  EXPECT_EQ(files(), (std::vector<std::string>{"18 T:\\sets\\Plan.dst", "0 T:\\dwg\\a.dwg", "0 T:\\dwg\\b.dwg",
                                               "0 T:\\dwg\\label.dwg"}));
  // The label block hangs below the data file.
  EXPECT_EQ(dependencies(fileNamed("T:\\sets\\Plan.dst")), std::vector<std::string>{"0 T:\\dwg\\label.dwg"});
  // The sheet set is read from the source, but its bytes must stay as they were.
  EXPECT_EQ(content("sets/Plan.dst"), before);

  // A second sheet set: the graph starts again; the drawings keep their
  // names from the first call and are not recorded again, the data file is.
  CComPtr<IOvSmSheetSet> second;
  ASSERT_EQ(operation->AddSheetSet(plan, 1, &second), S_OK);
  // The second call makes its copy in a new temporary folder, so the two names differ although
  // both end in Plan.dst.
  EXPECT_NE(fileOf(second), fileOf(copy));
  const std::vector<std::string> after = files();
  EXPECT_EQ(std::count(after.begin(), after.end(), "18 T:\\sets\\Plan.dst"), 1);

  // The operation's release deletes the copy and its folder.
  const std::u16string copyFile = fileOf(second);
  // Both paths are taken now, because the data file's name can be asked for only while the sheet
  // set is still held.
  const std::u16string folder = copyFile.substr(0, copyFile.rfind(u'\\'));
  copy.Release();
  second.Release();
  graph.Release();
  info.Release();
  // The operation goes last, after the other pointers, so that this release can be the final one
  // and run its cleanup.
  operation.Release();
  EXPECT_EQ(GetFileAttributesW(copyFile.c_str()), INVALID_FILE_ATTRIBUTES);
  // RemoveDirectoryW takes only an empty folder, so this also shows that nothing else was left
  // beside the copy.
  EXPECT_EQ(GetFileAttributesW(folder.c_str()), INVALID_FILE_ATTRIBUTES);
}

// A sheet progress sink that cancels once it was told one path.
class CancellingSink : public CComObjectRootEx<CComSingleThreadModel>, public IDispatchImpl<ITransmittalProgressSink> {
 public:
  using ComMap = ::ComMap<ITransmittalProgressSink>;
  // Answers 0 until SetPath has been called, then 1. The walk asks before a sheet and reports its
  // path afterwards, so the first sheet passes and the next is stopped.
  HRESULT STDMETHODCALLTYPE QueryCancel(LONG* cancel) override {
    *cancel = paths.empty() ? 0 : 1;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE SetPath(BSTR path) override {
    paths.push_back(operation_test::text8(path));
    return S_OK;
  }
  std::vector<std::string> paths;
};

TEST_F(OperationSheets, TheOperationsSheetProgressSinkCanCancel) {
  CComPtr<IOvSmSheetSet> plan = writePlan();
  CComObject<CancellingSink>* sink = nullptr;
  ASSERT_EQ(CComObject<CancellingSink>::CreateInstance(&sink), S_OK);
  // CreateInstance hands out an object with no reference yet. This pointer takes the first one and
  // keeps the sink alive, while the raw pointer stays usable for reading its paths.
  CComPtr<ITransmittalProgressSink> held(sink);
  ASSERT_EQ(operation->SetSheetProgressSink(held, 1), S_OK);
  CComPtr<IOvSmSheetSet> copy;
  // A cancel is no failure, so the slot still returns S_OK. The 0 leaves out the data file and
  // label block, so only the walk decides the list: a.dwg is added, then the walk into subset S
  // stops before b.dwg.
  ASSERT_EQ(operation->AddSheetSet(plan, 0, &copy), S_OK);
  EXPECT_EQ(sink->paths, std::vector<std::string>{"T:\\dwg\\a.dwg"});
  EXPECT_EQ(files(), std::vector<std::string>{"0 T:\\dwg\\a.dwg"});
}

// Records the repath notices with the data file's name.
class RepathHandler : public CComObjectRootEx<CComSingleThreadModel>,
                      public IDispatchImpl<ITransmittalSheetSetNotification> {
 public:
  using ComMap = ::ComMap<ITransmittalSheetSetNotification>;
  HRESULT STDMETHODCALLTYPE BeforeRepath(IUnknown*, BSTR dataFile, ITransmittalOperation*) override {
    notices.push_back("before " + operation_test::text8(dataFile));
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE AfterRepath(IUnknown*, BSTR dataFile, ITransmittalOperation*) override {
    notices.push_back("after " + operation_test::text8(dataFile));
    return S_OK;
  }
  std::vector<std::string> notices;
};

TEST_F(OperationSheets, ThePackagedDataFilePointsAtTheRecordsPackagePaths) {
  CComPtr<IOvSmSheetSet> plan = writePlan();
  ASSERT_EQ(info->put_DestinationFolder(CComBSTR(u"T:\\pkg")), S_OK);
  CComObject<RepathHandler>* handler = nullptr;
  ASSERT_EQ(CComObject<RepathHandler>::CreateInstance(&handler), S_OK);
  CComPtr<ITransmittalSheetSetNotification> held(handler);
  // The handler is registered before the repath, which is when its two notices are expected.
  ASSERT_EQ(operation->AddSheetSetHandler(held), S_OK);
  CComPtr<IOvSmSheetSet> copy;
  ASSERT_EQ(operation->AddSheetSet(plan, 1, &copy), S_OK);
  // Puts the data file into the package by hand. Its label block still names T:\dwg\label.dwg at
  // this point.
  ASSERT_TRUE(CopyFileW(u"T:\\sets\\Plan.dst", u"T:\\pkg\\Plan.dst", FALSE));
  CComPtr<IOvSmDatabase> packaged;
  ASSERT_EQ(manager->OpenDatabase(CComBSTR(u"T:\\pkg\\Plan.dst"), VARIANT_TRUE, &packaged), S_OK);
  CComPtr<IOvSmSheetSet> packagedSet;
  ASSERT_EQ(packaged->GetSheetSet(&packagedSet), S_OK);
  // The sheet-set object is a member of the class and not part of the interface, hence the cast.
  auto* object = static_cast<bundler::CTransmittalOperation*>(operation.p);
  ASSERT_TRUE(object->sheetSets);
  {
    // The lock is taken before the repath changes the sheet set, and the inner block ends the
    // scope before the result is read back.
    bundler::SheetSetLockScope scope(packaged);
    ASSERT_EQ(scope.lock(), S_OK);
    object->sheetSets->repathPackagedSheetSet(packagedSet, fileNamed("T:\\sets\\Plan.dst"));
    scope.countChange();
  }
  EXPECT_EQ(handler->notices, (std::vector<std::string>{"before T:\\sets\\Plan.dst", "after T:\\sets\\Plan.dst"}));
  CComPtr<IOvSmOvDbBlockRecordReference> label;
  ASSERT_EQ(packagedSet->GetDefLabelBlk(&label), S_OK);
  CComBSTR name;
  ASSERT_EQ(label->GetFileName(&name), S_OK);
  // The label block moved from T:\dwg to the destination T:\pkg and kept its file name.
  EXPECT_EQ(operation_test::text8(name), "T:\\pkg\\label.dwg");
  // The handler list is reached through a free function, not the operation, so it is emptied here
  // to keep this handler out of later tests.
  bundler::sheetSetHandlers().clear();
}

// A null argument gives E_POINTER; an object that lacks the needed interface gives E_INVALIDARG.
TEST_F(OperationSheets, SlotsRefuseBadArgumentsWithoutThrowing) {
  CComPtr<IOvSmSheetSet> plan = writePlan();
  CComPtr<IOvSmSheetSet> copy;
  EXPECT_EQ(operation->AddSheets(nullptr, 0, &copy), E_POINTER);
  EXPECT_EQ(operation->AddSheetSet(nullptr, 0, &copy), E_POINTER);
  EXPECT_EQ(operation->AddSheetSet(plan, 0, nullptr), E_POINTER);
  EXPECT_EQ(operation->AddSheetSelectionSet(nullptr, 0, &copy), E_POINTER);
  // The plan is a sheet set and not a selection set, so the interface query fails.
  EXPECT_EQ(operation->AddSheetSelectionSet(plan, 0, &copy), E_INVALIDARG);
  EXPECT_EQ(operation->AddSheetSet(operation, 0, &copy), E_INVALIDARG);
  // The refusals come before a copy is made, so the out pointer stays null.
  EXPECT_FALSE(copy);
}

TEST_F(OperationSheets, TargetFoldersAreMadeBelowTheDestinationOnly) {
  makeFolder("p/sub");
  saveDrawing(u"T:\\p\\sub\\b.dwg");
  // The reference to b.dwg lets adding a.dwg alone bring both drawings into the graph.
  saveDrawing(u"T:\\p\\a.dwg", [](OvDbDatabase& db) { standin::host::test::addXref(&db, u"B", u"T:\\p\\sub\\b.dwg"); });
  ASSERT_EQ(info->put_KeepFolderStructure(1), S_OK);
  ASSERT_EQ(info->put_RootFolder(CComBSTR(u"T:\\p\\")), S_OK);
  ASSERT_EQ(addDrawing(u"T:\\p\\a.dwg").result, S_OK);
  CComPtr<ITransmittalFile> xref = fileNamed("T:\\p\\sub\\b.dwg");
  ASSERT_TRUE(xref);
  // With the root T:\p\, b.dwg keeps its folder "sub", which lands at T:\pkg\out\sub. The folder
  // "out" does not exist yet and is made on the way.
  EXPECT_EQ(bundler::createTargetFolders(u"T:\\pkg\\out", graph), 0);
  EXPECT_TRUE(exists("pkg/out/sub"));
  // A client's target path out of the package is skipped.
  ASSERT_EQ(xref->SetTargetPath(CComBSTR(u"..\\..\\escaped")), S_OK);
  EXPECT_EQ(bundler::createTargetFolders(u"T:\\pkg\\out", graph), 0);
  EXPECT_FALSE(exists("escaped"));
  EXPECT_FALSE(exists("pkg/escaped"));
  // No destination: 9; a folder below a file: 8.
  EXPECT_EQ(bundler::createTargetFolders(u"", graph), 9);
  // A plain file sits where a parent folder would be needed.
  put("pkg/file");
  EXPECT_EQ(bundler::createTargetFolders(u"T:\\pkg\\file\\out", graph), 8);
}

}  // namespace
