// Fixture of the report tests: an operation whose graph and outcome lists a
// test fills directly, as the package step would have left them.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "bundler/module/resourcelib.h"
#include "bundler/objects/transmittalfile.h"
#include "bundler/operation/operation_fixture.h"
#include "bundler/operation/transmittaloperation.h"
#include "bundler/paths/filesearch.h"
#include "standin/host/app/testing_hostinfo.h"

namespace report_test {

using operation_test::text8;

// A drawing callback that changes nothing; attached, it takes the
// referenced drawings out of the reports.
class QuietDrawingCallback : public CComObjectRootEx<CComSingleThreadModel>,
                             public IDispatchImpl<ITransmittalDatabaseNotificationHandler> {
 public:
  using ComMap = ::ComMap<ITransmittalDatabaseNotificationHandler>;
  HRESULT STDMETHODCALLTYPE DatabaseOpened(IDispatch*, ITransmittalFile*, ITransmittalOperation*, LONG* changed) override {
    return answer(changed);
  }
  HRESULT STDMETHODCALLTYPE DatabaseReady(IDispatch*, ITransmittalFile*, ITransmittalOperation*, LONG* changed) override {
    return answer(changed);
  }
  HRESULT STDMETHODCALLTYPE DatabaseFinal(IDispatch*, ITransmittalFile*, ITransmittalOperation*, LONG* changed) override {
    return answer(changed);
  }

 private:
  static HRESULT answer(LONG* changed) {
    if (changed != nullptr) *changed = 0;
    return S_OK;
  }
};

class ReportTest : public operation_test::OperationTest {
 protected:
  void SetUp() override {
    OperationTest::SetUp();
    op = static_cast<bundler::CTransmittalOperation*>(operation.p);
  }

  // A record in the graph below `parent` (the root when null) with its
  // kind, state and package folder; also entered by name, as the operation
  // does for the files it records.
  ITransmittalFile* addFile(const std::u16string& source, LONG kind, const std::u16string& packageFolder = u"",
                            ITransmittalFile* parent = nullptr, bool found = true, bool included = true) {
    bundler::CTransmittalFile* record = nullptr;
    CComPtr<ITransmittalFile> file = bundler::newFileRecord(&record);
    EXPECT_NE(record, nullptr);
    if (record == nullptr) return nullptr;
    record->name = source;
    record->kind = kind;
    record->found = found ? 1 : 0;
    record->included = included ? 1 : 0;
    record->targetPath = packageFolder;
    LONG status = -1;
    EXPECT_EQ(graph->AddFile(file, parent, &status), S_OK);
    auto holder = std::make_unique<bundler::FileHolder>();
    holder->file = file;
    op->filesByName[source] = std::move(holder);
    return file;
  }

  std::string packageReport(bool full, bool html) {
    CComBSTR text;
    EXPECT_EQ(operation->GetReportEx(full ? 1 : 0, html ? 1 : 0, &text), S_OK);
    return text8(text);
  }
  std::string transmittalReport() {
    CComBSTR text;
    EXPECT_EQ(operation->GetReport(&text), S_OK);
    return text8(text);
  }
  std::string fullTransmittalReport() {
    CComBSTR text;
    EXPECT_EQ(operation->GetFullReport(&text), S_OK);
    return text8(text);
  }
  void setFlag(HRESULT (STDMETHODCALLTYPE ITransmittalInfo::*put)(LONG), LONG value) {
    ASSERT_EQ((info->*put)(value), S_OK);
  }

  void attachDrawingCallback() {
    CComObject<QuietDrawingCallback>* callback = nullptr;
    ASSERT_EQ(CComObject<QuietDrawingCallback>::CreateInstance(&callback), S_OK);
    CComPtr<ITransmittalDatabaseNotificationHandler> held(callback);
    ASSERT_EQ(operation->SetDrawingCallback(held, 1), S_OK);
  }

  static size_t count(const std::string& text, const std::string& part) {
    size_t n = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size())) ++n;
    return n;
  }
  // A resource string of the module, as UTF-8, formatted with the
  // arguments when given.
  static std::string string8(unsigned id) { return standin::toUtf8(OvDwgDepends::loadBundlerString(id)); }
  template <typename... Arguments>
  static std::string formatted(unsigned id, Arguments... arguments) {
    return standin::toUtf8(OvDwgDepends::formatText(OvDwgDepends::loadBundlerString(id).c_str(), arguments...));
  }

  bundler::CTransmittalOperation* op = nullptr;
};

}  // namespace report_test
