/*
 * Checks that string loading follows the resource handle of the current module state. The tests
 * point that state at the main program, a strings library or nothing, then read texts through
 * CString. The application state outlives each test, so the fixture resets its handle both before
 * and after.
 */
#include <gtest/gtest.h>

#include "mfc/afxstate.h"
#include "mfc/afxstr.h"
#include "standin/mfc/testing.h"

namespace {

class MfcResources : public ::testing::Test {
 protected:
  void SetUp() override {
    standin::mfc::test::resetModuleState();
    // Loaded as data, the library serves its resources without any of its code being run.
    mStrings = LoadLibraryExW(u"mfctestres.dll", nullptr, LOAD_LIBRARY_AS_DATAFILE);
    ASSERT_NE(mStrings, nullptr);
  }
  void TearDown() override {
    FreeLibrary(mStrings);
    // A test may have left the freed library's handle in the application state, so the main
    // program's is put back.
    standin::mfc::test::resetModuleState();
  }
  HINSTANCE mStrings = nullptr;
};

TEST_F(MfcResources, ApplicationStateStartsWithTheMainProgram) {
  EXPECT_EQ(AfxGetResourceHandle(), GetModuleHandleW(nullptr));
  EXPECT_EQ(AfxGetModuleState()->m_hCurrentInstanceHandle, GetModuleHandleW(nullptr));
}

TEST_F(MfcResources, SetResourceHandleChangesWhereStringsComeFrom) {
  CString text;
  EXPECT_FALSE(text.LoadString(1));  // the test program has no string table
  AfxSetResourceHandle(mStrings);
  EXPECT_EQ(AfxGetResourceHandle(), mStrings);
  ASSERT_TRUE(text.LoadString(1));
  EXPECT_EQ(std::u16string(text.GetString()), u"First text");
  EXPECT_EQ(text.GetLength(), 10);
}

TEST_F(MfcResources, LoadStringFailsAndEmptiesForMissingOrEmptyTexts) {
  AfxSetResourceHandle(mStrings);
  struct Case {
    UINT id;
  };
  // An empty text has length 0, which LoadString treats like a missing one.
  for (Case c : {Case{2}, Case{3}, Case{500}}) {
    CString text(u"old");
    EXPECT_FALSE(text.LoadString(c.id)) << c.id;
    EXPECT_TRUE(text.IsEmpty()) << c.id;
  }
  AfxSetResourceHandle(nullptr);
  CString text(u"old");
  // The old text goes even without a resource handle, because LoadString clears it before looking
  // at the handle.
  EXPECT_FALSE(text.LoadString(1));
  EXPECT_TRUE(text.IsEmpty());
}

TEST_F(MfcResources, ManageStateSwitchesToTheModuleStateForTheScope) {
  AFX_MODULE_STATE* app = AfxGetModuleState();
  AfxSetResourceHandle(mStrings);
  {
    AFX_MANAGE_STATE(AfxGetStaticModuleState());
    EXPECT_EQ(AfxGetModuleState(), AfxGetStaticModuleState());
    EXPECT_NE(AfxGetModuleState(), app);
    // The test program's own state reads from the test program.
    EXPECT_EQ(AfxGetResourceHandle(), GetModuleHandleW(nullptr));
    {
      // Nested switches unwind in reverse order: the inner scope sees the handle set on the
      // application state earlier, and leaving it brings back the static module state.
      AFX_MANAGE_STATE(app);
      EXPECT_EQ(AfxGetResourceHandle(), mStrings);
    }
    EXPECT_EQ(AfxGetModuleState(), AfxGetStaticModuleState());
  }
  EXPECT_EQ(AfxGetModuleState(), app);
  EXPECT_EQ(AfxGetResourceHandle(), mStrings);
}

}  // namespace
