// Fixture of the operation tests: a fresh operation made through the
// module's class object, an add-file handler that records what it is told
// (and may add files through a script), and helpers to read the graph.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "bundler/depends/discovery_fixture.h"
#include "bundler/module/classobjects.h"
#include "bundler/operation/handlerlists.h"
#include "bundler/transmittal.h"
#include "com/atlbase.h"
#include "com/atlcom.h"
#include "com/oleauto.h"

namespace operation_test {

// A null BSTR stands for an empty string, and a u16string cannot be built from null.
inline std::string text8(BSTR text) { return text != nullptr ? standin::toUtf8(std::u16string(text)) : ""; }

// Records "begin", "file:<name>" and "package"; FileAdded of a scripted name
// adds the script's files (kind 14 through AddFile, 0 through AddDrawing).
class RecordingHandler : public CComObjectRootEx<CComSingleThreadModel>,
                         public IDispatchImpl<ITransmittalAddFileNotificationHandler> {
 public:
  using ComMap = ::ComMap<ITransmittalAddFileNotificationHandler, ComEntryIid<IID_IDispatch,
                                                                               ITransmittalAddFileNotificationHandler>>;
  // Logs the file first and then looks its name up in scripts. Each scripted add calls back into
  // the operation that is delivering this notification, so the tests can see how it treats files
  // added from within a handler.
  HRESULT STDMETHODCALLTYPE FileAdded(ITransmittalFile* file, ITransmittalOperation* operation) override {
    CComBSTR name;
    file->GetFileName(&name);
    calls.push_back("file:" + text8(name));
    auto script = scripts.find(text8(name));
    if (script == scripts.end()) return S_OK;
    for (const auto& [path, kind] : script->second) {
      CComPtr<ITransmittalFile> added;
      // Starts at a value the tests do not expect, so a call that leaves the status unwritten
      // shows up in statuses.
      LONG status = -1;
      CComBSTR text(standin::fromUtf8(path).c_str());
      // Kind 0 goes through AddDrawing and any other number through AddFile; the number itself is
      // not passed on.
      if (kind == 0) {
        operation->AddDrawing(text, &added, &status);
      } else {
        operation->AddFile(text, nullptr, 1, &added, &status);
      }
      statuses.push_back(status);
    }
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE BeginAddFiles(ITransmittalOperation*) override {
    calls.push_back("begin");
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE BeginPackage(ITransmittalOperation*) override {
    calls.push_back("package");
    return S_OK;
  }

  std::vector<std::string> calls;
  std::vector<LONG> statuses;
  std::map<std::string, std::vector<std::pair<std::string, int>>> scripts;
};

// A sheet progress sink that never cancels.
class QuietSink : public CComObjectRootEx<CComSingleThreadModel>, public IDispatchImpl<ITransmittalProgressSink> {
 public:
  using ComMap = ::ComMap<ITransmittalProgressSink>;
  HRESULT STDMETHODCALLTYPE QueryCancel(LONG* cancel) override {
    *cancel = 0;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE SetPath(BSTR) override { return S_OK; }
};

inline CComPtr<ITransmittalProgressSink> newSink() {
  // CreateInstance gives an object with a count of zero; the CComPtr built below takes the first
  // reference, and the last release destroys the sink.
  CComObject<QuietSink>* sink = nullptr;
  EXPECT_EQ(CComObject<QuietSink>::CreateInstance(&sink), S_OK);
  return CComPtr<ITransmittalProgressSink>(sink);
}

// A counted recording handler.
inline CComPtr<CComObject<RecordingHandler>> newHandler() {
  // Returned as the concrete class, so a test can fill scripts and read calls and statuses
  // directly.
  CComObject<RecordingHandler>* handler = nullptr;
  EXPECT_EQ(CComObject<RecordingHandler>::CreateInstance(&handler), S_OK);
  return CComPtr<CComObject<RecordingHandler>>(handler);
}

class OperationTest : public discovery_test::DiscoveryTest {
 protected:
  // The base fixture comes first, since the operation is made on top of it. A failed ASSERT here
  // keeps the test body from running, so the tests may use the three pointers unchecked.
  void SetUp() override {
    DiscoveryTest::SetUp();
    ASSERT_EQ(bundler::createModuleObject(CLSID_TransmittalOperation, ITransmittalOperation::iid(),
                                          reinterpret_cast<void**>(&operation)),
              S_OK);
    ASSERT_EQ(operation->GetFilesGraph(&graph), S_OK);
    ASSERT_EQ(operation->GetTransmittalInfo(&info), S_OK);
  }
  // The interfaces are released before the base fixture goes away. The handler lists belong to the
  // process and not to the operation, so without clear a handler left by one test would be called
  // in the next.
  void TearDown() override {
    graph.Release();
    info.Release();
    operation.Release();
    bundler::addFileHandlers().clear();
    bundler::databaseHandlers().clear();
    bundler::sheetSetHandlers().clear();
    DiscoveryTest::TearDown();
  }

  struct Added {
    // E_FAIL and -1 stand until the call writes its results, so a skipped one cannot pass for
    // success.
    HRESULT result = E_FAIL;
    LONG status = -1;
    CComPtr<ITransmittalFile> file;
  };
  Added addDrawing(const std::u16string& path) {
    Added added;
    added.result = operation->AddDrawing(CComBSTR(path.c_str()), &added.file, &added.status);
    return added;
  }

  // Every file of the graph (missing and excluded ones too) as "kind name".
  std::vector<std::string> files() const {
    LONG count = 0;
    graph->GetFileCount(1, 1, &count);
    std::vector<std::string> out;
    for (LONG index = 0; index < count; ++index) {
      CComPtr<ITransmittalFile> file;
      // An index that gives no file is left out, so the result may be shorter than count.
      if (FAILED(graph->GetFile(index, &file)) || !file) continue;
      out.push_back(describe(file));
    }
    return out;
  }
  static std::string describe(ITransmittalFile* file) {
    CComBSTR name;
    file->GetFileName(&name);
    LONG kind = -1, found = 0;
    file->GetKind(&kind);
    file->GetFound(&found);
    // Gives text such as "14 T:\a.txt" for a found file and "14 missing T:\a.txt" for one that is
    // not there.
    return std::to_string(kind) + (found != 0 ? " " : " missing ") + text8(name);
  }
  // Lists the direct dependencies in index order, without going into theirs.
  static std::vector<std::string> dependencies(ITransmittalFile* file) {
    LONG count = 0;
    file->GetDependencyCount(&count);
    std::vector<std::string> out;
    for (LONG index = 0; index < count; ++index) {
      CComPtr<ITransmittalFile> dependency;
      if (SUCCEEDED(file->GetDependency(index, &dependency)) && dependency) out.push_back(describe(dependency));
    }
    return out;
  }
  CComPtr<ITransmittalFile> fileNamed(const std::string& name) const {
    LONG count = 0;
    graph->GetFileCount(1, 1, &count);
    for (LONG index = 0; index < count; ++index) {
      CComPtr<ITransmittalFile> file;
      if (FAILED(graph->GetFile(index, &file)) || !file) continue;
      CComBSTR fileName;
      file->GetFileName(&fileName);
      // The comparison is exact, case included, against the UTF-8 name; no match gives null.
      if (text8(fileName) == name) return file;
    }
    return nullptr;
  }

  CComPtr<ITransmittalOperation> operation;
  CComPtr<ITransmittalFilesGraph> graph;
  CComPtr<ITransmittalInfo> info;
};

}  // namespace operation_test
