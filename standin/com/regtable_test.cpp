// Registration tables: classes registered from a build's table answer their
// ProgIDs both ways and are activated from their module.
#include <gtest/gtest.h>

#include <fstream>

#include "com/atlbase.h"
#include "com/objbase.h"
#include "com/taskmem.h"
#include "standin/com/test_support.h"
#include "standin/com/testdata/comtestmod.h"
#include "standin/com/testing.h"
#include "win/errors.h"

namespace {

using standin::com::testing::Apartment;
using standin::com::testing::ScratchFolder;

std::string writeTable(const ScratchFolder& folder, const std::string& content) {
  std::string path = folder.host() + "/classes.comreg";
  // Binary mode keeps the line endings as written. The temporary stream closes at the end of this
  // statement, so the file is complete when the path is returned.
  std::ofstream(path, std::ios::binary) << content;
  return path;
}

// Returns a copy because the COM text is freed here; the lookup's result travels through hr, so a
// caller can check failures too.
std::u16string progIdOf(const CLSID& clsid, HRESULT& hr) {
  LPOLESTR text = nullptr;
  hr = ProgIDFromCLSID(clsid, &text);
  std::u16string result = standin::com::testing::text(text);
  CoTaskMemFree(text);
  return result;
}

TEST(RegistrationTable, RegistersProgIdsBothWaysAndTheModuleBesideTheTable) {
  Apartment apartment;
  ScratchFolder folder;
  // The link names the running test program, and comtestmod.dll is expected beside it. The copy
  // puts the module next to the table, where its relative name has to resolve.
  std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe");
  std::filesystem::copy_file(program.parent_path() / "comtestmod.dll", folder.host() + "/comtestmod.dll");
  // Mixes CRLF and LF endings, a comment and a blank line. The last line keeps its trailing tab
  // because three fields are required even when the ProgID is empty.
  std::string path = writeTable(folder,
                                "# test classes\r\n"
                                "{A1B2C3D4-0000-4000-8000-00000000AA01}\tcomtestmod.dll\tComTest.Tabled.1\r\n"
                                "\n"
                                "{A1B2C3D4-0000-4000-8000-00000000AA02}\tcomtestmod.dll\t\n");
  ASSERT_EQ(standin::com::test::registerClassTable(path), static_cast<DWORD>(ERROR_SUCCESS))
      << standin::com::test::classTableMessage();
  const CLSID first = hf::guid("A1B2C3D4-0000-4000-8000-00000000AA01");
  const CLSID second = hf::guid("A1B2C3D4-0000-4000-8000-00000000AA02");

  HRESULT hr;
  EXPECT_EQ(progIdOf(first, hr), u"ComTest.Tabled.1");
  EXPECT_EQ(hr, S_OK);
  CLSID found{};
  EXPECT_EQ(CLSIDFromProgID(u"comtest.tabled.1", &found), S_OK);  // ProgIDs compare without case
  EXPECT_TRUE(IsEqualCLSID(found, first));
  progIdOf(second, hr);
  EXPECT_EQ(hr, REGDB_E_CLASSNOTREG);  // registered without a ProgID

  // The module named in the table is the one loaded: it does not serve this class id.
  CComPtr<IUnknown> object;
  EXPECT_EQ(object.CoCreateInstance(first), CLASS_E_CLASSNOTAVAILABLE);
  // The error code does not tell which copy of the module answered, so the list of loaded modules
  // is searched for the scratch folder's copy.
  bool loadedFromTableFolder = false;
  for (const std::u16string& module : standin::com::test::loadedClassModules())
    loadedFromTableFolder |= module == folder.file("comtestmod.dll");
  EXPECT_TRUE(loadedFromTableFolder);
  standin::com::test::unregisterClass(first);
  standin::com::test::unregisterClass(second);
  // Creation failed, so object holds nothing from the module that would keep it loaded.
  CoFreeUnusedLibraries();
}

TEST(RegistrationTable, AMalformedLineRegistersNothing) {
  ScratchFolder folder;
  // fault is a fragment that the error message for badLine must contain.
  struct Case {
    const char* badLine;
    const char* fault;
  };
  const Case cases[] = {
      {"{A1B2C3D4-0000-4000-8000-00000000AA04}\tm.dll", "class id, module and ProgID"},
      {"A1B2C3D4-0000-4000-8000-00000000AA04\tm.dll\tX.Y.1", "not a class id"},
      {"{A1B2C3D4-0000-4000-8000-00000000AA04}\t\tX.Y.1", "no module"},
      {"{A1B2C3D4-0000-4000-8000-00000000AA04}\tm.dll\tX Y", "not a ProgID"},
  };
  for (const Case& c : cases) {
    std::string path =
        writeTable(folder, std::string("{A1B2C3D4-0000-4000-8000-00000000AA03}\tm.dll\tComTest.Early.1\n") + c.badLine +
                               "\n");
    EXPECT_EQ(standin::com::test::registerClassTable(path), static_cast<DWORD>(ERROR_INVALID_DATA)) << c.badLine;
    EXPECT_NE(standin::com::test::classTableMessage().find(":2: "), std::string::npos);
    EXPECT_NE(standin::com::test::classTableMessage().find(c.fault), std::string::npos);
    CLSID found{};
    EXPECT_EQ(CLSIDFromProgID(u"ComTest.Early.1", &found), CO_E_CLASSSTRING);  // the good first line too
  }
  EXPECT_EQ(standin::com::test::registerClassTable(folder.host() + "/none.comreg"),
            static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
}

}  // namespace
