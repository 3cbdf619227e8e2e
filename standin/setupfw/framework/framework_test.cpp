/*
 * Checks the framework around the wizard pages: how the context builds resource paths, what usage
 * tracking records, what the string library contains and how picture controls paint. The context
 * and the tracking share state across the whole process, so their tests reset it before and after
 * use. The Wizstrings fixture finds its library through the same context path and therefore relies
 * on the default resource folder being in force.
 */
#include <gtest/gtest.h>

#include <memory>

#include "setupfw/framework/setupcontext.h"
#include "setupfw/framework/wizwidgets.h"
#include "standin/setupfw/test_support.h"
#include "standin/setupfw/testing_framework.h"

namespace test = standin::setupfw::test;
using standin::setupfw::testing::binFolder;
using standin::setupfw::testing::testdataPath;
using standin::setupfw::testing::UiTest;

TEST(SetupContext, ResourceLibrariesLieInTheResourceFolder) {
  test::resetFramework();
  // With no folder set, the path falls back to the folder of the framework library, which is
  // expected to be the binaries folder.
  const std::u16string wizstrings = CSetupContext::Instance()->GetResDllPath(u"Wizstrings.dll");
  EXPECT_EQ(wizstrings, standin::win::toWindowsPath(binFolder() + "/Wizstrings.dll"));
  // Given without a trailing backslash, so the result also shows that one is added before the file
  // name.
  test::setResourceFolder(u"C:\\Setup\\Res");
  EXPECT_EQ(CSetupContext::Instance()->GetResDllPath(u"fetchwizardRes.dll"), u"C:\\Setup\\Res\\fetchwizardRes.dll");
  // Puts the default folder back for later tests in the same process.
  test::resetFramework();
}

TEST(SetupContext, UsageTrackingIsRecorded) {
  // Drops calls recorded by earlier tests; without this the count of 4 below would not hold.
  test::resetFramework();
  Usetrack::wpPageInit(u"class CPage *");
  Usetrack::wpButtonClicked(u"Next", 0, false);
  Usetrack::InitML(false);
  Usetrack::wpSupportLinkClicked();
  auto calls = test::usetrackCalls();
  ASSERT_EQ(calls.size(), 4u);
  EXPECT_EQ(calls[0].name, "wpPageInit");
  EXPECT_EQ(calls[0].text, u"class CPage *");
  EXPECT_EQ(calls[1].text, u"Next");
  EXPECT_EQ(calls[2].name, "InitML");
  EXPECT_EQ(calls[3].name, "wpSupportLinkClicked");
  test::resetFramework();
  EXPECT_TRUE(test::usetrackCalls().empty());
}

class Wizstrings : public UiTest {
 protected:
  void SetUp() override {
    UiTest::SetUp();
    // Loaded as a real library, so the tests read its resources through the ordinary Win32 calls.
    module = LoadLibraryW(CSetupContext::Instance()->GetResDllPath(u"Wizstrings.dll").c_str());
    ASSERT_NE(module, nullptr);
  }
  void TearDown() override {
    FreeLibrary(module);
    UiTest::TearDown();
  }
  HMODULE module = nullptr;
};

TEST_F(Wizstrings, CarriesThePagesStringsIconTemplateAndTitleLine) {
  WCHAR text[64];
  ASSERT_GT(LoadStringW(module, 98, text, 64), 0);
  // The one string compared in full: a font name and a size, separated by a semicolon.
  EXPECT_EQ(std::u16string(text), u"Segoe UI;9");
  // These strings only have to exist and not be empty; a failure prints the id concerned.
  for (UINT id : {65u, 82u, 83u, 91u, 99u, 434u, 482u, 649u}) EXPECT_GT(LoadStringW(module, id, text, 64), 0) << id;
  auto icon = static_cast<HICON>(LoadImageW(module, MAKEINTRESOURCEW(647), IMAGE_ICON, 16, 16, 0));
  ASSERT_NE(icon, nullptr);
  // The icon was loaded without LR_SHARED, so the caller has to destroy it.
  DestroyIcon(icon);
  EXPECT_NE(FindResourceW(module, MAKEINTRESOURCEW(378), RT_DIALOG), nullptr);
  // The caller owns the returned bitmap, hence the unique_ptr. A name that is not in the module
  // gives null, as checked at the end.
  std::unique_ptr<Gdiplus::Bitmap> line(CtrlUtil::GetBitmapFromModule(module, u"IDB_PNG_TITLE_LINE", u"PNG"));
  ASSERT_NE(line, nullptr);
  EXPECT_EQ(line->GetWidth(), 300u);
  EXPECT_EQ(CtrlUtil::GetBitmapFromModule(module, u"IDB_NONE", u"PNG"), nullptr);
}

TEST_F(Wizstrings, ControlsPaintTheirPictures) {
  HWND page = CreateWindowExW(0, u"#32770", u"", WS_POPUP | WS_VISIBLE, 0, 0, 200, 100, nullptr, nullptr, nullptr,
                              nullptr);
  HWND line = CreateWindowExW(0, u"Static", u"", WS_CHILD | WS_VISIBLE, 0, 0, 100, 10, page, nullptr, nullptr,
                              nullptr);
  std::unique_ptr<Gdiplus::Bitmap> gradient(CtrlUtil::LoadBitmapW(testdataPath("gradient.png").c_str()));
  ASSERT_NE(gradient, nullptr);
  EXPECT_EQ(CtrlUtil::LoadBitmapW(testdataPath("missing.png").c_str()), nullptr);
  COwnerDrawStatic picture;
  ASSERT_TRUE(picture.SubclassWindow(line));
  picture.SetBackgroundBitmap(gradient.get());
  gradient.reset();  // the control keeps its own copy
  // Makes the control paint at once, so the pixel can be read without running a message loop.
  UpdateWindow(line);
  EXPECT_NE(test::windowPixel(line, 50, 5), 0u);
  // Passing null removes the picture, and GetBitmap() then returns null too.
  picture.SetBackgroundBitmap(nullptr);
  EXPECT_EQ(picture.GetBitmap(), nullptr);
  // Also destroys the child control while `picture` is still alive to see it go.
  DestroyWindow(page);
}
