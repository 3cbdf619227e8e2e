/*
 * Exercises the dialog, message loop, module and hyperlink classes against real windows fed with
 * scripted input. The Page dialog counts what reaches it through its own message map, the chained
 * base map, the loop's filter and idle lists and the final message. The Atl fixture initialises
 * the application module around each of its tests, and a loop must be added to that module before
 * it can be looked up. The hyperlink tests follow a click to the parent window and a key press to
 * the shell.
 */
#include <gtest/gtest.h>

#include "setupfw/atl/atlapp.h"
#include "setupfw/atl/atlctrlx.h"
#include "standin/setupfw/test_support.h"
#include "standin/win/kernel32/processes/testing_process.h"

namespace test = standin::setupfw::test;
using standin::setupfw::testing::ResourceModule;
using standin::setupfw::testing::UiTest;

namespace {

// A static control that answers the colour message its parent reflects.
class ColouredStatic : public CWindowImpl<ColouredStatic> {
 public:
  int reflected = 0;
  BEGIN_MSG_MAP(ColouredStatic)
  MESSAGE_HANDLER(OCM__BASE + WM_CTLCOLORSTATIC, OnColour)
  END_MSG_MAP()
  LRESULT OnColour(UINT, WPARAM, LPARAM, BOOL&) {
    // The parent sends the message back with OCM__BASE added to its number, so this count rises
    // only through reflection.
    ++reflected;
    // A stock brush belongs to the system and needs no deletion. The test recognises the reflected
    // answer by this handle.
    return reinterpret_cast<LRESULT>(GetStockObject(BLACK_BRUSH));
  }
};

template <class T>
class PageBase : public CDialogImpl<T> {
 public:
  // Counts the cancel commands that the derived map left to this one.
  int baseCommands = 0;
  BEGIN_MSG_MAP(PageBase)
  COMMAND_ID_HANDLER(IDCANCEL, OnCancel)
  REFLECT_NOTIFICATIONS()
  END_MSG_MAP()
  LRESULT OnCancel(WORD, WORD, HWND, BOOL&) {
    ++baseCommands;
    return 0;
  }
};

// Its own map is tried first and the base map after it, so IDOK is handled here while IDCANCEL
// falls through to PageBase.
class Page : public PageBase<Page>, public CMessageFilter, public CIdleHandler {
 public:
  // CDialogImpl takes the dialog template's id from this name.
  enum { IDD = 100 };
  int inits = 0, oks = 0, filtered = 0, idles = 0, finals = 0;
  ColouredStatic heading;
  BEGIN_MSG_MAP(Page)
  MESSAGE_HANDLER(WM_INITDIALOG, OnInit)
  COMMAND_ID_HANDLER(IDOK, OnOk)
  CHAIN_MSG_MAP(PageBase<Page>)
  END_MSG_MAP()
  LRESULT OnInit(UINT, WPARAM, LPARAM, BOOL&) {
    ++inits;
    // The child control exists only once the dialog is being initialised, so it cannot be
    // subclassed earlier.
    heading.SubclassWindow(GetDlgItem(1001));
    return TRUE;
  }
  LRESULT OnOk(WORD, WORD, HWND, BOOL&) {
    ++oks;
    // Destroying the window leads to OnFinalMessage, which posts the quit message that ends the
    // loop.
    DestroyWindow();
    return 0;
  }
  BOOL PreTranslateMessage(MSG* msg) override {
    // Adds 1 for a key press and 0 for other messages. Returning FALSE lets the message go on to
    // be dispatched.
    filtered += msg->message == WM_KEYDOWN;
    return FALSE;
  }
  BOOL OnIdle() override {
    ++idles;
    return TRUE;
  }
  void OnFinalMessage(HWND) override {
    ++finals;
    // The 5 comes back as the result of Run(), which shows that the loop ended through this path.
    PostQuitMessage(5);
  }
};

class Atl : public UiTest {
 protected:
  void SetUp() override {
    UiTest::SetUp();
    standin::win::test::resetProcesses();
    // A fatal failure in SetUp skips the test body, so no test runs without its resources.
    ASSERT_NE(module.get(), nullptr);
    app.Init(nullptr, module.get());
  }
  void TearDown() override {
    app.Term();
    UiTest::TearDown();
  }
  ResourceModule module;
  CAppModule app;
};

}  // namespace

// Takes one dialog from creation to its final message. The loop stores pointers to the page, so
// the page is declared first and outlives it.
TEST_F(Atl, DialogMapsChainReflectAndRunInTheLoop) {
  Page page;
  CMessageLoop loop;
  ASSERT_TRUE(app.AddMessageLoop(&loop));
  EXPECT_EQ(app.GetMessageLoop(), &loop);
  EXPECT_FALSE(app.AddMessageLoop(&loop));  // one loop per thread
  loop.AddMessageFilter(&page);
  loop.AddIdleHandler(&page);
  ASSERT_NE(page.Create(nullptr), nullptr);
  EXPECT_EQ(page.inits, 1);
  page.ShowWindow(SW_SHOW);

  // The dialog reflects a static control's colour message to it.
  HWND heading = page.GetDlgItem(1001);
  // Sent directly, so the answer is there before the loop runs. The lParam names the child to
  // which the message is reflected.
  EXPECT_EQ(SendMessageW(page, WM_CTLCOLORSTATIC, 0, reinterpret_cast<LPARAM>(heading)),
            reinterpret_cast<LRESULT>(GetStockObject(BLACK_BRUSH)));
  EXPECT_EQ(page.heading.reflected, 1);

  test::scriptKey(page.GetDlgItem(2), VK_SPACE);
  test::scriptPost(page, WM_COMMAND, IDCANCEL);  // reaches the chained base map
  // The click on OK comes last because it destroys the dialog and ends the loop.
  test::scriptClick(page.GetDlgItem(IDOK));
  EXPECT_EQ(loop.Run(), 5);
  EXPECT_EQ(page.baseCommands, 1);
  EXPECT_EQ(page.oks, 1);
  EXPECT_EQ(page.finals, 1);
  // Only lower bounds are checked for the filter and idle counts; the exact number of loop passes
  // does not matter here.
  EXPECT_GE(page.filtered, 1);
  EXPECT_GE(page.idles, 1);
  EXPECT_EQ(page.m_hWnd, nullptr);
  EXPECT_TRUE(app.RemoveMessageLoop());
  EXPECT_EQ(app.GetMessageLoop(), nullptr);
}

// With nothing scripted, no quit message can arrive, so Run() has to end with -1 instead of
// waiting forever.
TEST_F(Atl, LoopEndsWithAnErrorWhenTheInputRunsOut) {
  CMessageLoop loop;
  EXPECT_EQ(loop.Run(), -1);
  EXPECT_TRUE(test::scriptRanOut());
}

TEST_F(Atl, ModuleSwapsTheResourceInstanceAndFreesItsLoopMap) {
  EXPECT_EQ(app.GetResourceInstance(), module.get());
  // An arbitrary value that is only swapped in and out; no resource is loaded through it.
  HINSTANCE other = reinterpret_cast<HINSTANCE>(0x1000);
  // Each call returns the instance it replaces, so the second one both checks the first and puts
  // the module back.
  EXPECT_EQ(_AtlBaseModule.SetResourceInstance(other), module.get());
  EXPECT_EQ(_AtlBaseModule.SetResourceInstance(module.get()), other);
  EXPECT_TRUE(app.HasLoopMap());
  app.Term();
  EXPECT_FALSE(app.HasLoopMap());
  CMessageLoop loop;
  EXPECT_FALSE(app.AddMessageLoop(&loop));
  // Initialised again so that the Term() in TearDown has a module to end.
  app.Init(nullptr, module.get());
}

// A complete pair of tags, in either letter case, splits the label into three parts. Without one,
// the whole label becomes the link and `tagged` is false, even when an opening tag is present.
TEST(HyperLinkLabels, SplitAtTheTags) {
  struct Case {
    std::u16string label, prefix, link, suffix;
    bool tagged;
  } cases[] = {
      {u"See <A>the page</A> now", u"See ", u"the page", u" now", true},
      {u"<a>Start</a>", u"", u"Start", u"", true},
      {u"Go <A>here</a>", u"Go ", u"here", u"", true},
      {u"No tags", u"", u"No tags", u"", false},
      {u"Open <A>only", u"", u"Open <A>only", u"", false},
  };
  for (const Case& c : cases) {
    const HyperLinkParts p = SplitLinkLabel(c.label);
    EXPECT_EQ(p.prefix, c.prefix);
    EXPECT_EQ(p.link, c.link);
    EXPECT_EQ(p.suffix, c.suffix);
    EXPECT_EQ(p.tagged, c.tagged);
  }
}

TEST_F(Atl, CommandLinkClickReachesTheParentAsItsCommand) {
  // Static because the lambda serves as a plain window procedure and so cannot capture locals.
  // They are reset below since they keep their values if the test is repeated in one process.
  static int commands = 0;
  static HWND from = nullptr;
  commands = 0;
  WNDCLASSEXW wc{};
  wc.cbSize = sizeof wc;
  wc.lpszClassName = u"LinkParent";
  wc.lpfnWndProc = [](HWND h, UINT m, WPARAM w, LPARAM l) -> LRESULT {
    // The low word of wParam holds the control's id, 1003 here, and lParam holds its window
    // handle.
    if (m == WM_COMMAND && LOWORD(w) == 1003) {
      ++commands;
      from = reinterpret_cast<HWND>(l);
    }
    return DefWindowProcW(h, m, w, l);
  };
  RegisterClassExW(&wc);
  HWND parent = CreateWindowExW(0, u"LinkParent", u"", WS_POPUP | WS_VISIBLE, 0, 0, 300, 100, nullptr, nullptr,
                                nullptr, nullptr);
  HWND control = CreateWindowExW(0, u"Static", u"<A>Content packs</A>", WS_CHILD | WS_VISIBLE, 10, 10, 200, 20,
                                 parent, reinterpret_cast<HMENU>(1003), nullptr, nullptr);
  CHyperLink link;
  link.SetHyperLinkExtendedStyle(117);
  ASSERT_TRUE(link.SubclassWindow(control));
  // The click below aims at the middle of this rectangle, so it must not be empty.
  EXPECT_GT(link.m_rcLink.right, link.m_rcLink.left);
  // The lambda holds references to `link` and `control`; both live on until the message loop below
  // has finished.
  test::script([&] {
    RECT r = link.m_rcLink;
    const LPARAM at = MAKELPARAM((r.left + r.right) / 2, (r.top + r.bottom) / 2);
    PostMessageW(control, WM_LBUTTONDOWN, 1, at);
    PostMessageW(control, WM_LBUTTONUP, 0, at);
    PostMessageW(control, WM_LBUTTONUP, 0, at);  // no capture any more: nothing
  });
  // Nothing in this test posts a quit message, so the loop condition must also stop on the error
  // result of -1.
  MSG msg;
  while (GetMessageW(&msg, nullptr, 0, 0) > 0) DispatchMessageW(&msg);
  EXPECT_EQ(commands, 1);
  EXPECT_EQ(from, control);
  EXPECT_TRUE(link.IsVisited());
  // This label has no address set, so the click goes to the parent as a command and the shell is
  // not used.
  EXPECT_TRUE(standin::win::test::shellOpens().empty());
  DestroyWindow(parent);
}

TEST_F(Atl, UrlLinkOpensWithTheShellFromTheKeyboard) {
  HWND parent = CreateWindowExW(0, u"Static", u"", WS_POPUP | WS_VISIBLE, 0, 0, 300, 100, nullptr, nullptr, nullptr,
                                nullptr);
  HWND control = CreateWindowExW(0, u"Static", u"Docs", WS_CHILD | WS_VISIBLE, 10, 10, 200, 20, parent,
                                 reinterpret_cast<HMENU>(1062), nullptr, nullptr);
  CHyperLink link;
  link.SetHyperLink(u"https://example.invalid/docs");
  ASSERT_TRUE(link.SubclassWindow(control));
  // Sent straight to the control, so the link has been opened when the call returns and no message
  // loop is needed.
  SendMessageW(control, WM_KEYDOWN, VK_RETURN, 0);
  auto opens = standin::win::test::shellOpens();
  ASSERT_EQ(opens.size(), 1u);
  EXPECT_EQ(opens[0].operation, u"open");
  EXPECT_EQ(opens[0].file, u"https://example.invalid/docs");
  EXPECT_TRUE(link.IsVisited());
  DestroyWindow(parent);
  // Destroying the parent destroys the child as well, and the link object must let go of its
  // handle.
  EXPECT_EQ(link.m_hWnd, nullptr);
}
