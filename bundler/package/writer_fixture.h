// Fixture of the package writer tests: an operation of the module with its
// files added through the slots, and the writer called on its records.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "bundler/operation/operation_fixture.h"
#include "bundler/paths/checkcomponent.h"
#include "com/objbase.h"
#include "host/dbauto.h"
#include "host/dbdatabase.h"
#include "bundler/operation/transmittaloperation.h"
#include "bundler/package/packagewriter.h"

namespace writer_test {

// Paths as UTF-8, for comparisons that print.
inline std::vector<std::string> texts(const std::vector<std::u16string>& paths) {
  std::vector<std::string> out;
  for (const auto& path : paths) out.push_back(standin::toUtf8(path));
  return out;
}

// A database handler that records its calls ("opened", "ready", "final"),
// answers from a table per slot and may look at the host while a drawing
// is open.
class DatabaseHandler : public CComObjectRootEx<CComSingleThreadModel>,
                        public IDispatchImpl<ITransmittalDatabaseNotificationHandler> {
 public:
  using ComMap = ::ComMap<ITransmittalDatabaseNotificationHandler,
                          ComEntryIid<IID_IDispatch, ITransmittalDatabaseNotificationHandler>>;
  HRESULT STDMETHODCALLTYPE DatabaseOpened(IDispatch* database, ITransmittalFile*, ITransmittalOperation*,
                                           LONG* changed) override {
    return answer("opened", database, opened, changed);
  }
  HRESULT STDMETHODCALLTYPE DatabaseReady(IDispatch* database, ITransmittalFile*, ITransmittalOperation*,
                                          LONG* changed) override {
    return answer("ready", database, ready, changed);
  }
  HRESULT STDMETHODCALLTYPE DatabaseFinal(IDispatch* database, ITransmittalFile*, ITransmittalOperation*,
                                          LONG* changed) override {
    return answer("final", database, final, changed);
  }
  LONG opened = 0, ready = 0, final = 0;
  std::vector<std::string> calls;
  // The drawing database behind each call's automation database (null when
  // it gave none).
  std::vector<OvDbDatabase*> databases;
  std::vector<std::string> databaseFiles;  // their file names at the call
  std::function<void()> whileOpen;

 private:
  HRESULT answer(const char* slot, IDispatch* database, LONG value, LONG* changed) {
    calls.emplace_back(slot);
    CComQIPtr<IVornBaseDatabase> automation(database);
    OvDbDatabase* drawing = nullptr;
    if (automation) automation->GetDatabase(&drawing);
    databases.push_back(drawing);
    const WCHAR* fileName = nullptr;
    if (drawing != nullptr) drawing->getFilename(fileName);
    databaseFiles.push_back(fileName != nullptr ? standin::toUtf8(fileName) : "");
    if (whileOpen && calls.size() == 1) whileOpen();
    *changed = value;
    return S_OK;
  }
};

class WriterTest : public operation_test::OperationTest {
 protected:
  void SetUp() override {
    ASSERT_TRUE(SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED)));
    OperationTest::SetUp();
  }
  void TearDown() override {
    OperationTest::TearDown();
    OvDwgDepends::releaseCheckComponent();
    CoUninitialize();
  }

  // A database handler added to the process-wide list (emptied by the
  // fixture).
  CComPtr<CComObject<DatabaseHandler>> addHandler() {
    CComObject<DatabaseHandler>* handler = nullptr;
    EXPECT_EQ(CComObject<DatabaseHandler>::CreateInstance(&handler), S_OK);
    CComPtr<CComObject<DatabaseHandler>> kept(handler);
    EXPECT_EQ(operation->AddDatabaseHandler(handler), S_OK);
    return kept;
  }
  bundler::CTransmittalOperation& op() { return *static_cast<bundler::CTransmittalOperation*>(operation.p); }

  // A file that is no drawing (kind 14), with its content.
  CComPtr<ITransmittalFile> addPlainFile(const std::string& relative, const std::string& text = "content") {
    makeParent(relative);
    put(relative, text);
    CComPtr<ITransmittalFile> file;
    LONG status = -1;
    EXPECT_EQ(operation->AddFile(CComBSTR(windowsPath(relative).c_str()), nullptr, 1, &file, &status), S_OK);
    return file;
  }
  // A saved drawing added as the caller's drawing.
  CComPtr<ITransmittalFile> addSavedDrawing(const std::string& relative,
                                            const std::function<void(OvDbDatabase&)>& build = {}) {
    makeParent(relative);
    saveDrawing(windowsPath(relative), build);
    Added added = addDrawing(windowsPath(relative));
    EXPECT_EQ(added.result, S_OK);
    return added.file;
  }

  void makeParent(const std::string& relative) {
    const size_t slash = relative.rfind('/');
    if (slash != std::string::npos) makeFolder(relative.substr(0, slash));
  }

  int write(ITransmittalFile* file, const std::string& targetRelative) {
    return bundler::transmitOneFile(op(), file, windowsPath(targetRelative));
  }

  // "a/b.txt" as "T:\a\b.txt".
  static std::u16string windowsPath(const std::string& relative) {
    std::u16string path = u"T:\\" + standin::fromUtf8(relative);
    for (char16_t& c : path) {
      if (c == u'/') c = u'\\';
    }
    return path;
  }
};

}  // namespace writer_test
