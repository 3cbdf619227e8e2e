/*
 * Runs the content-pack link page through its factory function and checks its window, its drawing
 * and its answers to the framework. The fixture builds on PageTest and adds a parent window and
 * two marker values to the page context. create() calls the factory, records the page and shows
 * its window, and TearDown destroys the window before it deletes the page object. Hooks put into
 * the context log the record they receive and return scripted answers. A replaced nothrow operator
 * new lets one test make the page's allocation fail.
 */
#include <gtest/gtest.h>

#include <new>

#include "setup/fetchwizard/contentpackdialog.h"
#include "setup/fetchwizard/contentpackspage.h"
#include "setup/fetchwizard/tests/page_fixture.h"
#include "win/libloader.h"

using namespace pagetest;

namespace {

// The next nothrow allocation fails (the pages are allocated that way).
bool failNextNothrowNew = false;

// A hook gets nothing but the context pointer, so its script and its log have to be static. They
// outlive a test, which is why SetUp resets them.
struct HookLog {
  static inline std::vector<UINT> answers;
  static inline std::vector<PageContext> records;
  static inline size_t next = 0;
};
// Stores a copy of the record, so the log keeps the values of the moment of the call. The answers
// are used in turn and start again at the end: {2, 1} gives 2, 1, 2 and so on. The list must not
// be empty, because its size is the divisor.
UINT answeringHook(PageContext* r) {
  HookLog::records.push_back(*r);
  return HookLog::answers[HookLog::next++ % HookLog::answers.size()];
}

class ConfigPage : public PageTest {
 protected:
  // The base has to run first: it resets the window state, so the parent must be created after it,
  // and it links the context to the setup manager.
  void SetUp() override {
    PageTest::SetUp();
    HookLog::answers = {1};
    HookLog::records.clear();
    HookLog::next = 0;
    parent = CreateWindowExW(0, u"#32770", u"Configuration", WS_POPUP | WS_VISIBLE, 100, 100, 800, 600, nullptr,
                             nullptr, nullptr, nullptr);
    context.m_window = parent;
    // These two numbers only have to be recognisable; the hook tests look for them in the records
    // the hooks get.
    context.m_value40 = 40;
    context.m_value168 = 168;
  }
  // A page made by the export and shown, as the framework shows it; its
  // window is destroyed and the page deleted with the fixture.
  CContentPacksLinkPage* create() {
    // When the factory gives null, nothing is recorded and TearDown has nothing to release for
    // this call.
    IConfigPage* page = ContentPacksLinkPage(&context);
    if (page) {
      pages.push_back(page);
      ShowWindow(page->GetPageWindow(), SW_SHOW);
    }
    // A null page stays null through the cast, so a caller can test the result. The cast relies on
    // the factory making exactly this class.
    return static_cast<CContentPacksLinkPage*>(page);
  }
  // The window goes while the object that answers its messages still exists. IsWindow covers a
  // window that is already gone. The parent is a top-level window and is left to the base, which
  // destroys those that remain.
  void TearDown() override {
    for (IConfigPage* page : pages) {
      if (IsWindow(page->GetPageWindow())) DestroyWindow(page->GetPageWindow());
      page->DeletePage();
    }
    PageTest::TearDown();
  }
  HWND parent = nullptr;
  std::vector<IConfigPage*> pages;
};

}  // namespace

// Replaces the standard library's nothrow form for the program. The flag clears itself on use, so
// one allocation fails and the following ones succeed.
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
  if (failNextNothrowNew) {
    failNextNothrowNew = false;
    return nullptr;
  }
  // The function is noexcept, so an exception from the ordinary operator new must be turned into
  // null here; letting it out would end the program.
  try {
    return ::operator new(size);
  } catch (...) {
    return nullptr;
  }
}

TEST_F(ConfigPage, ExportMakesAChildPageThatHoldsItsLibrary) {
  CContentPacksLinkPage* page = create();
  ASSERT_NE(page, nullptr);
  HWND window = page->GetPageWindow();
  ASSERT_TRUE(IsWindow(window));
  EXPECT_EQ(GetParent(window), parent);
  EXPECT_EQ(page->GetPageState(), 0u);
  page->Reserved4();
  ASSERT_NE(context.m_resourcePath, nullptr);
  EXPECT_EQ(std::u16string(context.m_resourcePath), ResourceLibraryPath(u"fetchwizardRes.dll"));
  // The export's own handle is gone; the page's keeps the library loaded.
  EXPECT_NE(page->m_resources.GetHandle(), nullptr);
  EXPECT_NE(GetModuleHandleW(u"fetchwizardRes.dll"), nullptr);
  EXPECT_EQ(ui::usetrackCalls().size(), 0u);  // no usage tracking on this page
}

// The last hook alone decides: 1 accepts and 2 refuses. So {2, 1} is valid although the first hook
// refused, and {1, 2} is not although the first one accepted.
TEST_F(ConfigPage, ValidatePageCountsOnlyTheLastLeaveHook) {
  context.m_leaveHooks.hooks = {answeringHook, answeringHook};
  const struct {
    std::vector<UINT> answers;
    bool valid;
  } cases[] = {{{2, 1}, true}, {{1, 2}, false}, {{2, 2}, false}, {{1, 1}, true}};
  CContentPacksLinkPage* page = create();
  ASSERT_NE(page, nullptr);
  for (const auto& c : cases) {
    HookLog::answers = c.answers;
    HookLog::next = 0;
    HookLog::records.clear();
    EXPECT_EQ(page->ValidatePage(), c.valid);
    ASSERT_EQ(HookLog::records.size(), 2u);  // every hook runs
    for (const PageContext& r : HookLog::records) {
      // The record names the page's own window, although the context was given the parent; the
      // manager and the two marker values arrive unchanged.
      EXPECT_EQ(r.m_window, page->GetPageWindow());
      EXPECT_EQ(r.m_setupManager, &manager);
      EXPECT_EQ(r.m_value40, 40);
      EXPECT_EQ(r.m_value168, 168);
    }
  }
  // With no leave hook there is no answer to count, and the page is valid.
  context.m_leaveHooks.hooks.clear();
  CContentPacksLinkPage* bare = create();
  ASSERT_NE(bare, nullptr);
  EXPECT_TRUE(bare->ValidatePage());
}

TEST_F(ConfigPage, InitialisationGivesFontsTitleLineAndRunsTheFrameHooks) {
  context.m_frameHooks.hooks = {answeringHook};
  context.m_pageHooks.hooks = {answeringHook};  // never run by this page
  CContentPacksLinkPage* page = create();
  ASSERT_NE(page, nullptr);
  HWND window = page->GetPageWindow();
  // Both hook lists hold the same function, so a page hook that ran as well would make this count
  // two.
  ASSERT_EQ(HookLog::records.size(), 1u);
  EXPECT_EQ(HookLog::records[0].m_window, window);
  EXPECT_EQ(HookLog::records[0].m_value168, 168);
  LOGFONTW title{}, link{};
  GetObjectW(reinterpret_cast<HFONT>(SendMessageW(GetDlgItem(window, 1064), WM_GETFONT, 0, 0)), sizeof title, &title);
  GetObjectW(reinterpret_cast<HFONT>(SendMessageW(GetDlgItem(window, 1003), WM_GETFONT, 0, 0)), sizeof link, &link);
  EXPECT_EQ(std::u16string(title.lfFaceName), u"Segoe UI");
  EXPECT_EQ(title.lfWeight, FW_BOLD);
  // A negative height is the character height in pixels, without the internal leading.
  EXPECT_EQ(title.lfHeight, -12);
  EXPECT_EQ(std::u16string(link.lfFaceName), u"Segoe UI");
  EXPECT_EQ(link.lfWeight, FW_NORMAL);
  EXPECT_EQ(link.lfQuality, CLEARTYPE_QUALITY);
  // The title line carries the framework's PNG.
  ASSERT_NE(page->m_titleLine.GetBitmap(), nullptr);
  EXPECT_EQ(page->m_titleLine.GetBitmap()->GetWidth(), 300u);
  // The pending paint has to be carried out before the pixel is read; a pixel of 0 is one that
  // nothing has painted.
  UpdateWindow(GetDlgItem(window, 1376));
  EXPECT_NE(ui::windowPixel(GetDlgItem(window, 1376), 100, 0), 0u);
}

TEST_F(ConfigPage, StaticTextIsBlackOnTheBackgroundColour) {
  CContentPacksLinkPage* page = create();
  ASSERT_NE(page, nullptr);
  HWND window = page->GetPageWindow();
  ui::clearDrawCalls();
  InvalidateRect(window, nullptr, TRUE);
  UpdateWindow(window);
  // A COLORREF has red in its lowest byte, the window pixel has blue there. Red C8, green CA and
  // blue CC are therefore 0x00CCCAC8 in one form and 0xFFC8CACC in the other.
  EXPECT_EQ(ui::windowPixel(window, 400, 300), 0xFFC8CACCu);  // 0x00CCCAC8 as a COLORREF
  HWND text = GetDlgItem(window, 1100);
  UpdateWindow(text);
  // The checks in the loop run only for text calls, so the flag makes the test fail when no text
  // was drawn at all.
  bool drawn = false;
  for (const auto& call : ui::drawCalls(text))
    if (call.kind == ui::DrawKind::Text) {
      drawn = true;
      EXPECT_EQ(call.color, 0u);
      EXPECT_EQ(call.background, 0x00CCCAC8u);
      EXPECT_EQ(call.bkMode, TRANSPARENT);
    }
  EXPECT_TRUE(drawn);
  // A control of the grey set is drawn in grey.
  page->m_grayControls.insert(text);
  // The message is sent by hand with a device context of the test's own, so the text colour that
  // the page sets can be read back from it.
  HDC hdc = GetDC(text);
  EXPECT_EQ(SendMessageW(window, WM_CTLCOLORSTATIC, reinterpret_cast<WPARAM>(hdc), reinterpret_cast<LPARAM>(text)),
            reinterpret_cast<LRESULT>(page->m_bkBrush));
  EXPECT_EQ(GetTextColor(hdc), 0x006D6D6Du);
  EXPECT_EQ(SendMessageW(window, WM_CTLCOLORDLG, reinterpret_cast<WPARAM>(hdc), reinterpret_cast<LPARAM>(window)),
            reinterpret_cast<LRESULT>(page->m_bkBrush));
  ReleaseDC(text, hdc);
}

TEST_F(ConfigPage, BackgroundClickFocusesTheFirstControl) {
  CContentPacksLinkPage* page = create();
  ASSERT_NE(page, nullptr);
  HWND window = page->GetPageWindow();
  // The focus starts on the link, so that both staying there and moving away can be seen.
  SetFocus(GetDlgItem(window, 1003));
  SendMessageW(window, WM_LBUTTONUP, 0, MAKELPARAM(400, 300));  // released without a press
  EXPECT_EQ(GetFocus(), GetDlgItem(window, 1003));
  // The same release moves the focus once a press on the page has come before it.
  SendMessageW(window, WM_LBUTTONDOWN, 0, MAKELPARAM(400, 300));
  SendMessageW(window, WM_LBUTTONUP, 0, MAKELPARAM(400, 300));
  EXPECT_EQ(GetFocus(), GetWindow(window, GW_CHILD));
  EXPECT_EQ(GetFocus(), GetDlgItem(window, 1064));
}

TEST_F(ConfigPage, ContentPackLinkIsBlueAndOpensTheAddress) {
  // The browser must be registered before the click, which starts the command found in the
  // registry.
  registerBrowser();
  CContentPacksLinkPage* page = create();
  ASSERT_NE(page, nullptr);
  HWND link = GetDlgItem(page->GetPageWindow(), 1003);
  EXPECT_EQ(page->m_contentPackLink.GetHyperLinkExtendedStyle(), 117u);
  EXPECT_EQ(page->m_contentPackLink.m_clrLinkText, 0x00FF0000u);
  EXPECT_TRUE(IsWindowVisible(link));
  ui::clearDrawCalls();
  InvalidateRect(link, nullptr, TRUE);
  UpdateWindow(link);
  // The flag follows the last drawing of the link text, which must be both blue and bold. As a
  // COLORREF, 0x00FF0000 has only its blue byte set.
  bool blue = false;
  for (const auto& call : ui::drawCalls(link))
    if (call.kind == ui::DrawKind::Text && call.text == u"Get content packs online")
      blue = call.color == 0x00FF0000u && call.fontWeight == FW_BOLD;
  EXPECT_TRUE(blue);
  SendMessageW(link, WM_LBUTTONDOWN, 0, MAKELPARAM(3, 3));
  SendMessageW(link, WM_LBUTTONUP, 0, MAKELPARAM(3, 3));
  expectContentPacksPageOpened();
}

TEST_F(ConfigPage, MissingResourceLibraryGivesNoPage) {
  wintest::useManualClock(0, 0);
  wintest::failNextLoad(u"fetchwizardRes.dll", ERROR_MOD_NOT_FOUND, 6);
  EXPECT_EQ(create(), nullptr);
  EXPECT_EQ(wintest::messageBoxes().size(), 1u);
  // A factory call that fails must not leave a half-made page window under the parent.
  EXPECT_EQ(GetWindow(parent, GW_CHILD), nullptr);
  EXPECT_EQ(ContentPacksLinkPage(nullptr), nullptr);
}

TEST_F(ConfigPage, MissingWizstringsShowsTheBoxAndThePageGoesOn) {
  wintest::useManualClock(0, 0);
  wintest::failNextLoad(u"Wizstrings.dll", ERROR_MOD_NOT_FOUND, 6);
  CContentPacksLinkPage* page = create();
  ASSERT_NE(page, nullptr);
  EXPECT_EQ(wintest::messageBoxes().size(), 1u);
  // Without this library the title line has no picture, but the page and its link are still shown;
  // a missing resource library, in contrast, gives no page.
  EXPECT_EQ(page->m_titleLine.GetBitmap(), nullptr);
  EXPECT_TRUE(IsWindowVisible(GetDlgItem(page->GetPageWindow(), 1003)));
}

TEST_F(ConfigPage, PagesThatCannotBeAllocatedGiveNullAndNoWindow) {
  failNextNothrowNew = true;
  EXPECT_EQ(create(), nullptr);
  EXPECT_EQ(GetWindow(parent, GW_CHILD), nullptr);
  // The first failure has cleared the flag, so it is set again for the dialog.
  failNextNothrowNew = true;
  EXPECT_EQ(ContentPackLinkDialog(&context), 1603u);
  // Clears the flag in case the dialog did not use it up, so that a later test's allocation cannot
  // fail by accident.
  failNextNothrowNew = false;
}

TEST_F(ConfigPage, TwoExportsOfTheModuleGiveTwoIndependentPages) {
  HMODULE module = LoadLibraryW(standin::win::toWindowsPath(binFolder() + "/fetchwizard.dll").c_str());
  ASSERT_NE(module, nullptr);
  // The pages come from the loaded module and not from create(), so the fixture does not know them
  // and the test has to destroy and delete both itself.
  auto exported = reinterpret_cast<IConfigPage* (*)(PageContext*)>(GetProcAddress(module, "ContentPacksLinkPage"));
  ASSERT_NE(exported, nullptr);
  EXPECT_NE(GetProcAddress(module, "ContentPackLinkDialog"), nullptr);
  IConfigPage* first = exported(&context);
  IConfigPage* second = exported(&context);
  ASSERT_NE(first, nullptr);
  ASSERT_NE(second, nullptr);
  EXPECT_NE(first->GetPageWindow(), second->GetPageWindow());
  DestroyWindow(first->GetPageWindow());
  first->DeletePage();
  // The second page still holds the library and runs.
  EXPECT_NE(GetModuleHandleW(u"fetchwizardRes.dll"), nullptr);
  EXPECT_TRUE(second->ValidatePage());
  EXPECT_TRUE(IsWindow(second->GetPageWindow()));
  DestroyWindow(second->GetPageWindow());
  second->DeletePage();
  // Each page has its own hold on the library, so it is unloaded only with the second one. The
  // module is freed last, because the code of its pages lies in it.
  EXPECT_EQ(GetModuleHandleW(u"fetchwizardRes.dll"), nullptr);
  FreeLibrary(module);
}

TEST_F(ConfigPage, OlderWindowsTakeTheOtherPageFont) {
  wintest::setOsVersion(5, 1, 2600);
  CContentPacksLinkPage* page = create();
  // The real version is put back before the first assertion, which could otherwise leave the test
  // with the changed version still set.
  wintest::resetOsVersion();
  ASSERT_NE(page, nullptr);
  LOGFONTW link{};
  GetObjectW(page->m_font.font, sizeof link, &link);
  EXPECT_EQ(std::u16string(link.lfFaceName), u"Tahoma");
  // 8 * 96 / 72 is 10.67, which rounds to 11; the minus sign marks a character height.
  EXPECT_EQ(link.lfHeight, -11);  // 8 points at 96 dpi
  ASSERT_NE(page->m_font.twin, nullptr);
  EXPECT_EQ(page->m_font.twin->GetSize(), 8.0f);
  EXPECT_EQ(page->m_font.twin->GetUnit(), Gdiplus::UnitPoint);
}
