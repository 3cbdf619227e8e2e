// The four transmittal classes as COM creates them: from bundler.dll,
// registered from the build's registration table as an installation
// registers an in-process server, through the module's DllGetClassObject.
#include <gtest/gtest.h>

#include <filesystem>

#include "bundler/module/classtable.h"
#include "bundler/transmittal.h"
#include "com/atlbase.h"
#include "com/objbase.h"
#include "com/taskmem.h"
#include "win/errors.h"
#include "standin/com/testing.h"
#include "standin/common/text.h"

namespace {

// The folder comes from the link to the running executable, so the registration table is found
// whatever the current folder of the test run is.
std::string besideProgram(const std::string& name) {
  return (std::filesystem::read_symlink("/proc/self/exe").parent_path() / name).string();
}

class ModuleClasses : public ::testing::Test {
 protected:
  // COM is started before the table is registered, and a failed registration stops the test with
  // the registrar's own message rather than with a later, vaguer creation failure.
  void SetUp() override {
    ASSERT_TRUE(SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED)));
    ASSERT_EQ(standin::com::test::registerClassTable(besideProgram("bundler.comreg")),
              static_cast<DWORD>(ERROR_SUCCESS))
        << standin::com::test::classTableMessage();
  }
  void TearDown() override {
    // The same table that names the classes drives the removal, so a row added there is
    // unregistered here without further change. This happens while COM is still initialized.
    for (const bundler::ClassTableRow& row : bundler::kClassTableRows) standin::com::test::unregisterClass(row.clsid);
    CoUninitialize();
  }
};

TEST_F(ModuleClasses, TheBuildRegistersEveryClassUnderItsProgId) {
  for (const bundler::ClassTableRow& row : bundler::kClassTableRows) {
    LPOLESTR progId = nullptr;
    ASSERT_EQ(ProgIDFromCLSID(row.clsid, &progId), S_OK) << row.className;
    // The first character of the class name is dropped: a row named CTransmittalFile would have to
    // answer Bundler.TransmittalFile.1.
    EXPECT_EQ(std::u16string(progId), u"Bundler." + standin::fromUtf8(row.className + 1) + u".1");
    // ProgIDFromCLSID allocates the string with the COM task allocator, and the caller has to free
    // it with the matching call.
    CoTaskMemFree(progId);
  }
}

TEST_F(ModuleClasses, FileGraphAndSettingsAreCreatedThroughTheModule) {
  CComPtr<ITransmittalFilesGraph> graph;
  ASSERT_EQ(CoCreateInstance(CLSID_TransmittalFilesGraph, nullptr, CLSCTX_INPROC_SERVER,
                             iid_of<ITransmittalFilesGraph>(), reinterpret_cast<void**>(&graph)),
            S_OK);
  CComPtr<ITransmittalFile> file;
  ASSERT_EQ(CoCreateInstance(CLSID_TransmittalFile, nullptr, CLSCTX_INPROC_SERVER, iid_of<ITransmittalFile>(),
                             reinterpret_cast<void**>(&file)),
            S_OK);
  // The results start at -1, a value none of the checks expects, so a method that returns S_OK
  // without writing its out value fails the test.
  LONG status = -1;
  EXPECT_EQ(graph->AddFile(file, nullptr, &status), S_OK);
  EXPECT_EQ(status, 0);
  LONG count = -1;
  EXPECT_EQ(graph->GetFileCount(1, 1, &count), S_OK);
  EXPECT_EQ(count, 1);
  CComPtr<ITransmittalFilesGraphPrivate> priv;
  // The private interface has to be reachable from the object the module created, not just from
  // one built inside the core library.
  EXPECT_EQ(graph->QueryInterface(iid_of<ITransmittalFilesGraphPrivate>(), reinterpret_cast<void**>(&priv)), S_OK);

  CComPtr<ITransmittalInfo> info;
  ASSERT_EQ(CoCreateInstance(CLSID_TransmittalInfo, nullptr, CLSCTX_INPROC_SERVER, iid_of<ITransmittalInfo>(),
                             reinterpret_cast<void**>(&info)),
            S_OK);
  LONG flag = -1;
  EXPECT_EQ(info->get_IncludeXrefs(&flag), S_OK);
  EXPECT_EQ(flag, 1);
  CComPtr<IDispatch> dispatch;
  EXPECT_EQ(info->QueryInterface(IID_IDispatch, reinterpret_cast<void**>(&dispatch)), S_OK);
  // A class id the module does not serve.
  CComPtr<IUnknown> none;
  EXPECT_NE(CoCreateInstance(hf::guid("00000000-0000-0000-0000-0000000000AB"), nullptr, CLSCTX_INPROC_SERVER,
                             IID_IUnknown, reinterpret_cast<void**>(&none)),
            S_OK);
}

}  // namespace
