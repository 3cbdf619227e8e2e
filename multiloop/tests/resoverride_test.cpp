/*
 * Checks that a resource override redirects string loading while it is in scope and that nested
 * overrides unwind in order, each restoring the handle it replaced.
 */
#include "multiloop/resoverride.h"

#include <gtest/gtest.h>

#include "mfc/afxstate.h"
#include "mfc/afxstr.h"

namespace {

TEST(MultiloopResourceOverride, TextsComeFromTheGivenLibraryWhileHeld) {
  HINSTANCE before = AfxGetResourceHandle();
  HINSTANCE strings = LoadLibraryExW(u"multiloopENURes.dll", nullptr, LOAD_LIBRARY_AS_DATAFILE);
  ASSERT_NE(strings, nullptr);
  {
    CTemporaryResourceOverride outer(strings);
    EXPECT_EQ(AfxGetResourceHandle(), strings);
    CString text;
    ASSERT_TRUE(text.LoadString(12));
    EXPECT_EQ(std::u16string(text.GetString()), u"Area");
    {
      CTemporaryResourceOverride inner(nullptr);
      EXPECT_FALSE(text.LoadString(12));
    }
    EXPECT_EQ(AfxGetResourceHandle(), strings);
  }
  EXPECT_EQ(AfxGetResourceHandle(), before);
  // Comes after both overrides have ended, so the freed handle is no longer current.
  FreeLibrary(strings);
}

}  // namespace
