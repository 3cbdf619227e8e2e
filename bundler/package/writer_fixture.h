// Fixture of the package writer tests: an operation of the module with its
// files added through the slots, and the writer called on its records.
#pragma once

#include <string>

#include "bundler/operation/operation_fixture.h"
#include "bundler/operation/transmittaloperation.h"
#include "bundler/package/packagewriter.h"

namespace writer_test {

class WriterTest : public operation_test::OperationTest {
 protected:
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
