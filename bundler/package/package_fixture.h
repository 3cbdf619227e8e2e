// Fixture of the package step's tests: an operation (through the module's
// class object) whose files are added by path, a destination folder, and
// helpers to read outcome lists by file name.
#pragma once

#include <string>
#include <vector>

#include "bundler/operation/operation_fixture.h"
#include "bundler/operation/transmittaloperation.h"
#include "com/objbase.h"

namespace package_test {

using operation_test::text8;

class PackageTest : public operation_test::OperationTest {
 protected:
  void SetUp() override {
    OperationTest::SetUp();
    // The check component is created through COM.
    ASSERT_TRUE(SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED)));
    makeFolder("src");
    makeFolder("pkg");
  }
  void TearDown() override {
    OperationTest::TearDown();
    CoUninitialize();
  }

  bundler::CTransmittalOperation& op() const { return *static_cast<bundler::CTransmittalOperation*>(operation.p); }

  // A plain file with the content, added to the operation (kind 14).
  CComPtr<ITransmittalFile> addPlain(const std::string& relative, const std::string& body) {
    put(relative, body);
    return addExisting(relative);
  }
  CComPtr<ITransmittalFile> addExisting(const std::string& relative) {
    CComPtr<ITransmittalFile> file;
    LONG status = -1;
    EXPECT_EQ(operation->AddFile(CComBSTR(windows(relative).c_str()), nullptr, 1, &file, &status), S_OK);
    EXPECT_EQ(status, 0) << relative;
    return file;
  }
  // "T:\\" + the relative path with backslashes.
  static std::u16string windows(const std::string& relative) {
    std::u16string out = u"T:\\";
    for (char c : relative) out.push_back(c == '/' ? u'\\' : static_cast<char16_t>(c));
    return out;
  }
  void setDestination(const std::u16string& folder) {
    ASSERT_EQ(info->put_DestinationFolder(CComBSTR(folder.c_str())), S_OK);
  }

  // The file names (last component) of an outcome list.
  static std::vector<std::string> names(const std::vector<ITransmittalFile*>& list) {
    std::vector<std::string> out;
    for (ITransmittalFile* file : list) {
      CComBSTR name;
      file->GetFileName(&name);
      const std::string full = text8(name);
      out.push_back(full.substr(full.rfind('\\') + 1));
    }
    return out;
  }
  static std::vector<std::string> texts(const std::vector<std::u16string>& list) {
    std::vector<std::string> out;
    for (const std::u16string& path : list) out.push_back(standin::toUtf8(path));
    return out;
  }
};

}  // namespace package_test
