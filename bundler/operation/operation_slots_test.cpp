// The operation's COM slots other than adding drawings: handler lists,
// sinks, report notes, file lists, flags, the package status mapping and
// bad arguments.
#include <gtest/gtest.h>

#include "bundler/operation/operation_fixture.h"
#include "bundler/operation/statustohresult.h"
#include "bundler/operation/transmittaloperation.h"
#include "com/safearray.h"

using namespace operation_test;

namespace {

using OperationSlots = OperationTest;

TEST_F(OperationSlots, HandlersAreListedPerAddAndTheFirstEqualEntryIsRemoved) {
  auto handler = newHandler();
  auto other = newHandler();
  EXPECT_EQ(operation->RemoveAddFileHandler(handler), S_OK);  // never added
  EXPECT_EQ(bundler::addFileHandlers().size(), 0u);
  EXPECT_EQ(operation->AddAddFileHandler(handler), S_OK);
  EXPECT_EQ(operation->AddAddFileHandler(handler), S_OK);
  EXPECT_EQ(operation->AddAddFileHandler(other), S_OK);
  // Only one of the two equal entries goes: taking both would leave handler->calls empty below,
  // taking none would log the file twice.
  EXPECT_EQ(operation->RemoveAddFileHandler(handler), S_OK);
  EXPECT_EQ(bundler::addFileHandlers().size(), 2u);

  put("a.txt");
  CComPtr<ITransmittalFile> file;
  LONG status = -1;
  ASSERT_EQ(operation->AddFile(CComBSTR(u"T:\\a.txt"), nullptr, 1, &file, &status), S_OK);
  EXPECT_EQ(status, kFileAdded);
  // The remaining entry of the first handler, then the other one.
  EXPECT_EQ(handler->calls, (std::vector<std::string>{"begin", "file:T:\\a.txt"}));
  EXPECT_EQ(other->calls, (std::vector<std::string>{"begin", "file:T:\\a.txt"}));

  // A handler added through one operation is called by every operation.
  CComPtr<ITransmittalOperation> second;
  ASSERT_EQ(bundler::createModuleObject(CLSID_TransmittalOperation, ITransmittalOperation::iid(),
                                        reinterpret_cast<void**>(&second)),
            S_OK);
  // Emptied before its address is passed again, since writing over a held pointer would leak its
  // reference.
  file.Release();
  ASSERT_EQ(second->AddFile(CComBSTR(u"T:\\a.txt"), nullptr, 1, &file, &status), S_OK);
  // The second operation sends its own begin and its own file call, so other logs two more: 2 + 2
  // = 4.
  EXPECT_EQ(other->calls.size(), 4u);

  EXPECT_EQ(operation->AddAddFileHandler(nullptr), E_POINTER);
  EXPECT_EQ(operation->RemoveDatabaseHandler(nullptr), E_POINTER);
  EXPECT_EQ(operation->AddSheetSetHandler(nullptr), E_POINTER);
}

TEST_F(OperationSlots, BeginAddFilesOnceAndNothingWhileNotificationsAreSuppressed) {
  auto handler = newHandler();
  operation->AddAddFileHandler(handler);
  CComQIPtr<IRelocateDrawing3> relocate(operation);
  ASSERT_TRUE(relocate);
  relocate->put_SuppressNotifications(1);
  put("a.txt");
  put("b.txt");
  CComPtr<ITransmittalFile> file;
  LONG status = -1;
  // This first add is silent, yet it does not use up the begin call: that one comes with b.txt,
  // and a.txt is not announced later.
  operation->AddFile(CComBSTR(u"T:\\a.txt"), nullptr, 1, &file, &status);
  EXPECT_TRUE(handler->calls.empty());
  relocate->put_SuppressNotifications(0);
  file.Release();
  operation->AddFile(CComBSTR(u"T:\\b.txt"), nullptr, 1, &file, &status);
  file.Release();
  operation->AddFile(CComBSTR(u"T:\\missing.txt"), nullptr, 1, &file, &status);
  // A missing file is not announced.
  EXPECT_EQ(handler->calls, (std::vector<std::string>{"begin", "file:T:\\b.txt"}));
}

TEST_F(OperationSlots, AFileAddedByAHandlerIsDeliveredByTheRunningLoop) {
  auto handler = newHandler();
  // While a.txt is being delivered the handler adds b.txt. That name has no script of its own, so
  // the chain ends after it.
  handler->scripts["T:\\a.txt"] = {{"T:\\b.txt", 14}};
  operation->AddAddFileHandler(handler);
  put("a.txt");
  put("b.txt");
  CComPtr<ITransmittalFile> file;
  LONG status = -1;
  operation->AddFile(CComBSTR(u"T:\\a.txt"), nullptr, 1, &file, &status);
  EXPECT_EQ(handler->calls, (std::vector<std::string>{"begin", "file:T:\\a.txt", "file:T:\\b.txt"}));
  // The nested AddFile reports kFileAdded at once, and the single begin above shows that it does
  // not start a new round.
  EXPECT_EQ(handler->statuses, (std::vector<LONG>{kFileAdded}));
  EXPECT_EQ(files(), (std::vector<std::string>{"14 T:\\a.txt", "14 T:\\b.txt"}));
}

TEST_F(OperationSlots, TheSheetProgressSinkAttachesOnceAndDetachesOnlyItself) {
  CComPtr<ITransmittalProgressSink> sink = newSink(), other = newSink();
  EXPECT_EQ(operation->SetSheetProgressSink(nullptr, 1), E_POINTER);
  EXPECT_EQ(operation->SetSheetProgressSink(sink, 1), S_OK);
  // One sink at a time: while sink is attached a second is refused, and only the attached one can
  // be detached. After that, detaching it again finds nothing and is refused too.
  EXPECT_EQ(operation->SetSheetProgressSink(other, 1), E_INVALIDARG);
  EXPECT_EQ(operation->SetSheetProgressSink(other, 0), E_INVALIDARG);
  EXPECT_EQ(operation->SetSheetProgressSink(sink, 0), S_OK);
  EXPECT_EQ(operation->SetSheetProgressSink(sink, 0), E_INVALIDARG);
}

TEST_F(OperationSlots, ReportNotesFollowTheReportAndTurnIntoHtml) {
  LONG index = -1;
  // An index of -1 starts a new note and gives back its number; an existing index appends to that
  // note.
  EXPECT_EQ(operation->AppendReportNote(CComBSTR(u"first\r\nline"), -1, &index), S_OK);
  EXPECT_EQ(index, 0);
  EXPECT_EQ(operation->AppendReportNote(CComBSTR(u"\tmore"), 0, nullptr), S_OK);
  // Only note 0 exists here, so index 1 is out of range until the next call has added a second
  // note.
  EXPECT_EQ(operation->AppendReportNote(CComBSTR(u"x"), 1, &index), E_INVALIDARG);
  EXPECT_EQ(operation->AppendReportNote(CComBSTR(u"second"), -1, &index), S_OK);
  EXPECT_EQ(index, 1);
  CComBSTR plain, html;
  ASSERT_EQ(operation->GetReport(&plain), S_OK);
  // Each note is led by a line break, while "\tmore" joins note 0 directly. Only the tail is
  // compared, because the report proper stands before the notes.
  const std::string notes = "\r\nfirst\r\nline\tmore\r\nsecond";
  // Checked first, since a shorter report would make the size subtraction wrap around in substr.
  ASSERT_GE(text8(plain).size(), notes.size());
  EXPECT_EQ(text8(plain).substr(text8(plain).size() - notes.size()), notes);
  ASSERT_EQ(operation->GetReportEx(0, 1, &html), S_OK);
  // A CR LF pair becomes one break tag and the tab eight non-breaking spaces. The whole text is
  // compared, as these arguments leave out the report proper.
  EXPECT_EQ(text8(html), "<BR />first<BR />line&nbsp&nbsp&nbsp&nbsp&nbsp&nbsp&nbsp&nbspmore<BR />second");
  EXPECT_EQ(operation->GetReport(nullptr), E_POINTER);
}

TEST_F(OperationSlots, FileListsAreArraysOfCountedFilesAndIndexSevenGivesNull) {
  put("a.txt");
  Added added;
  ASSERT_EQ(operation->AddFile(CComBSTR(u"T:\\a.txt"), nullptr, 1, &added.file, &added.status), S_OK);
  // The list is filled by hand through the concrete class, so index 5 has one entry even though
  // the file exists.
  auto* object = static_cast<bundler::CTransmittalOperation*>(operation.p);
  object->missingFiles.push_back(added.file);

  SAFEARRAY* array = nullptr;
  ASSERT_EQ(operation->GetFileList(5, &array), S_OK);
  ASSERT_NE(array, nullptr);
  VARTYPE type = VT_EMPTY;
  SafeArrayGetVartype(array, &type);
  EXPECT_EQ(type, VT_UNKNOWN);
  LONG lower = -1, upper = -1;
  SafeArrayGetLBound(array, 1, &lower);
  SafeArrayGetUBound(array, 1, &upper);
  EXPECT_EQ(lower, 0);
  EXPECT_EQ(upper, 0);
  IUnknown* element = nullptr;
  LONG at = 0;
  ASSERT_EQ(SafeArrayGetElement(array, &at, &element), S_OK);
  EXPECT_EQ(element, static_cast<IUnknown*>(added.file.p));
  // SafeArrayGetElement adds a reference to the interface it copies out, so the test has to give
  // it back before it counts.
  element->Release();
  // The array's own reference goes with it.
  added.file.p->AddRef();
  // An AddRef and Release pair leaves the count as it was and returns it. If it reads 4 while the
  // array is alive, SafeArrayDestroy must bring it to 3 by releasing its element.
  const ULONG before = added.file.p->Release();
  SafeArrayDestroy(array);
  added.file.p->AddRef();
  EXPECT_EQ(added.file.p->Release(), before - 1);
  object->missingFiles.clear();

  for (LONG index : {0, 6}) {
    // A non-null start value shows that the call writes null even when it answers S_FALSE.
    array = reinterpret_cast<SAFEARRAY*>(0x1);
    EXPECT_EQ(operation->GetFileList(index, &array), S_FALSE) << index;  // empty list
    EXPECT_EQ(array, nullptr);
  }
  array = reinterpret_cast<SAFEARRAY*>(0x1);  // garbage in the caller's value
  EXPECT_EQ(operation->GetFileList(7, &array), S_FALSE);
  EXPECT_EQ(array, nullptr);
  EXPECT_EQ(operation->GetFileList(0, nullptr), E_POINTER);
}

TEST_F(OperationSlots, RelocationFlagsAnswerUnderThreeIdsAndStartAsOne) {
  // Each id must give an interface that serves the whole of IRelocateDrawing3, because the same
  // pointer type calls the PDF getter through all three.
  for (const IID& iid : {IID_IRelocateDrawing, IID_IRelocateDrawing2, IID_IRelocateDrawing3}) {
    CComPtr<IRelocateDrawing3> relocate;
    ASSERT_EQ(operation->QueryInterface(iid, reinterpret_cast<void**>(&relocate)), S_OK);
    LONG value = -1;
    relocate->get_SuppressNotifications(&value);
    EXPECT_EQ(value, 0);
    for (auto get : {&IRelocateDrawing3::get_RepathXrefs, &IRelocateDrawing3::get_RepathImages,
                     &IRelocateDrawing3::get_RepathDgnUnderlays, &IRelocateDrawing3::get_RepathDwfUnderlays,
                     &IRelocateDrawing3::get_RepathDataLinks, &IRelocateDrawing3::get_RepathPdfUnderlays}) {
      value = -1;
      EXPECT_EQ((relocate.p->*get)(&value), S_OK);
      EXPECT_EQ(value, 1);
    }
    EXPECT_EQ(relocate->get_RepathXrefs(nullptr), E_POINTER);
  }
  CComPtr<IRelocateDrawing3> relocate;
  operation->QueryInterface(IID_IRelocateDrawing3, reinterpret_cast<void**>(&relocate));
  // A non-zero value is stored as 1: 7 goes in and 1 comes out.
  relocate->put_RepathImages(7);
  LONG value = -1;
  relocate->get_RepathImages(&value);
  EXPECT_EQ(value, 1);
  relocate->put_RepathImages(0);
  relocate->get_RepathImages(&value);
  EXPECT_EQ(value, 0);
}

TEST_F(OperationSlots, AnObjectThatIsNoAutomationDatabaseIsRefused) {
  CComPtr<IRelocateDrawing3> relocate;
  operation->QueryInterface(IID_IRelocateDrawing3, reinterpret_cast<void**>(&relocate));
  EXPECT_EQ(relocate->AddDrawingDatabase(nullptr), E_POINTER);
  // A live object of the wrong type gets a different result from a null pointer.
  EXPECT_EQ(relocate->AddDrawingDatabase(info), E_INVALIDARG);
}

TEST_F(OperationSlots, GettersRefuseNullOutPointers) {
  EXPECT_EQ(operation->GetTransmittalInfo(nullptr), E_POINTER);
  EXPECT_EQ(operation->GetFilesGraph(nullptr), E_POINTER);
  EXPECT_EQ(operation->TransmittalInfo(nullptr), E_POINTER);
  EXPECT_EQ(operation->FilesGraph(nullptr), E_POINTER);
  EXPECT_EQ(operation->GetFullReport(nullptr), E_POINTER);
  EXPECT_EQ(operation->GetSaveWarnings(nullptr), E_POINTER);
  CComPtr<ITransmittalInfo> again;
  ASSERT_EQ(operation->TransmittalInfo(&again), S_OK);
  // Both getter forms hand out the same object, not a copy.
  EXPECT_EQ(again.p, info.p);
}

TEST_F(OperationSlots, SaveWarningsListEachRejectedPathOnALine) {
  auto* object = static_cast<bundler::CTransmittalOperation*>(operation.p);
  // Set directly, so no save has to run; in the text the last path ends with a line feed as well.
  object->saveRejectedPaths = {u"T:\\a.dwg", u"T:\\b.dwg"};
  CComBSTR text;
  ASSERT_EQ(operation->GetSaveWarnings(&text), S_OK);
  EXPECT_EQ(text8(text), "T:\\a.dwg\nT:\\b.dwg\n");
}

TEST(PackageStatus, StatusesMapToTheirHresults) {
  // Several statuses share a result; the loop after this table covers numbers that have no row
  // here and expects E_FAIL for them.
  const std::pair<int, HRESULT> table[] = {
      {0, S_OK},          {18, S_OK},           {20, S_OK},
      {22, S_OK},         {1000, S_OK},         {1, E_INVALIDARG},
      {2, E_FAIL},        {21, E_FAIL},         {5, E_ABORT},
      {6, STG_E_PATHNOTFOUND}, {9, STG_E_PATHNOTFOUND}, {7, STG_E_MEDIUMFULL},
      {8, E_ACCESSDENIED}, {10, STG_E_ACCESSDENIED}, {11, STG_E_ACCESSDENIED}};
  for (const auto& [status, result] : table) EXPECT_EQ(bundler::statusToHresult(status), result) << status;
  for (int status : {3, 4, 12, 13, 14, 15, 16, 17, 19}) EXPECT_EQ(bundler::statusToHresult(status), E_FAIL) << status;
}

}  // namespace
