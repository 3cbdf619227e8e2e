/*
 * Exercises an implementation of the Win32 window, message, dialog and icon calls without a real
 * desktop or user. Two fixtures build the windows: one makes a popup with a label and a button,
 * the other loads dialogs from a resource module. Their procedures append messages to shared
 * vectors, which the tests then search, count or compare in order. Input comes from posted
 * messages or from script steps queued beforehand, which run once a message loop has nothing else
 * to return. Steps must therefore be queued before the call that waits for them.
 */
#include <gtest/gtest.h>

#include <vector>

#include "setupfw/user/commctrl.h"
#include "setupfw/user/winuser.h"
#include "standin/setupfw/test_support.h"

namespace test = standin::setupfw::test;
using standin::setupfw::testing::ResourceModule;
using standin::setupfw::testing::testdataPath;
using standin::setupfw::testing::UiTest;

namespace {

// One call to a window or dialog procedure, kept with its raw arguments so that tests can decode
// them afterwards.
struct Seen {
  HWND hwnd;
  UINT message;
  WPARAM wParam;
  LPARAM lParam;
};
// Global because a window procedure is a plain function with no fixture pointer. SetUp empties it,
// and tests that count or order messages clear it again just before the action they observe.
std::vector<Seen> seen;

// Records first and handles second, so nested messages appear after the one that caused them. On
// WM_CLOSE the quit is posted before DefWindowProcW destroys the window; the code 7 lets a test
// tell this quit from others.
LRESULT recordingProc(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam) {
  seen.push_back({hWnd, message, wParam, lParam});
  if (message == WM_CLOSE) PostQuitMessage(7);
  return DefWindowProcW(hWnd, message, wParam, lParam);
}

// The result is not checked here. If the class is absent, creating top gives null and the
// assertion in SetUp stops the test.
void registerRecording() {
  WNDCLASSEXW wc{};
  wc.cbSize = sizeof wc;
  wc.lpfnWndProc = recordingProc;
  wc.lpszClassName = u"Recording";
  RegisterClassExW(&wc);
}

// Keeps arrival order and duplicates, since it only filters by window.
std::vector<UINT> messagesOf(HWND hWnd) {
  std::vector<UINT> m;
  for (const Seen& s : seen)
    if (s.hwnd == hWnd) m.push_back(s.message);
  return m;
}

class Windows : public UiTest {
 protected:
  // Clearing comes before creation, so seen still holds the creation messages when a test starts.
  // The label is created before the button, and the sibling checks depend on that order.
  void SetUp() override {
    UiTest::SetUp();
    seen.clear();
    registerRecording();
    // No WS_VISIBLE, so top starts hidden. A plain popup has no border or caption, so its client
    // area starts at its window corner and screen positions are simple sums.
    top = CreateWindowExW(0, u"Recording", u"Top", WS_POPUP, 100, 50, 400, 300, nullptr, nullptr, nullptr, nullptr);
    // For a child window the menu argument carries the control id, which is how GetDlgItem finds
    // it by 1001.
    child = CreateWindowExW(0, u"Static", u"Label", WS_CHILD | WS_VISIBLE, 10, 20, 100, 30, top,
                            reinterpret_cast<HMENU>(1001), nullptr, nullptr);
    button = CreateWindowExW(0, u"button", u"OK", WS_CHILD | WS_VISIBLE | WS_TABSTOP, 200, 250, 80, 24, top,
                             reinterpret_cast<HMENU>(IDOK), nullptr, nullptr);
    ASSERT_TRUE(top && child && button);
  }
  HWND top = nullptr, child = nullptr, button = nullptr;
};

}  // namespace

TEST_F(Windows, TreeClassesTextsAndStyles) {
  EXPECT_EQ(GetParent(child), top);
  EXPECT_EQ(GetWindow(top, GW_CHILD), child);
  EXPECT_EQ(GetWindow(child, GW_HWNDNEXT), button);
  EXPECT_EQ(GetWindow(button, GW_HWNDNEXT), nullptr);
  // A null second argument starts at the first child; passing the last result continues after it,
  // until null ends the walk.
  EXPECT_EQ(FindWindowExW(top, nullptr, nullptr, nullptr), child);
  EXPECT_EQ(FindWindowExW(top, child, nullptr, nullptr), button);
  EXPECT_EQ(FindWindowExW(top, button, nullptr, nullptr), nullptr);
  // The class was given as "button" at creation, so this match shows that class names ignore case.
  EXPECT_EQ(FindWindowExW(top, nullptr, u"BUTTON", nullptr), button);
  EXPECT_EQ(FindWindowExW(nullptr, nullptr, nullptr, u"Top"), top);
  EXPECT_EQ(GetDlgItem(top, 1001), child);
  EXPECT_EQ(GetDlgItem(top, 5), nullptr);
  EXPECT_EQ(GetDlgCtrlID(button), IDOK);
  EXPECT_EQ(GetAncestor(button, GA_ROOT), top);

  WCHAR text[16];
  EXPECT_EQ(GetWindowTextW(child, text, 16), 5);
  EXPECT_EQ(std::u16string(text), u"Label");
  // Three characters of room hold "La" and the terminator, and the terminator is not counted.
  EXPECT_EQ(GetWindowTextW(child, text, 3), 2);  // cut to the buffer
  EXPECT_TRUE(SetWindowTextW(child, u"Other"));
  EXPECT_EQ(GetWindowTextLengthW(child), 5);

  const LONG style = GetWindowLongW(child, GWL_STYLE);
  EXPECT_TRUE(style & WS_VISIBLE);
  // The static control's type is a number in the low bits, not a set of flags. Adding it with OR
  // works here because the label was created with type 0.
  SetWindowLongW(child, GWL_STYLE, style | SS_OWNERDRAW);
  EXPECT_EQ(GetWindowLongW(child, GWL_STYLE) & SS_TYPEMASK, SS_OWNERDRAW);
  EXPECT_EQ(CreateWindowExW(0, u"NoSuchClass", u"", 0, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr), nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_CANNOT_FIND_WND_CLASS));
}

TEST_F(Windows, VisibilityEnabledStateAndFocus) {
  EXPECT_FALSE(IsWindowVisible(child));  // its parent is hidden
  ShowWindow(top, SW_SHOW);
  EXPECT_TRUE(IsWindowVisible(child));
  ShowWindow(child, SW_HIDE);
  EXPECT_FALSE(IsWindowVisible(child));

  // SetFocus returns the previous focus window, and nothing had the focus yet.
  EXPECT_EQ(SetFocus(button), nullptr);
  EXPECT_EQ(GetFocus(), button);
  EXPECT_FALSE(EnableWindow(button, FALSE));  // was enabled
  EXPECT_FALSE(IsWindowEnabled(button));
  EXPECT_EQ(GetFocus(), nullptr);  // a disabled window loses the focus
  // EnableWindow reports whether the window was disabled before the call, hence TRUE here and
  // FALSE above.
  EXPECT_TRUE(EnableWindow(button, TRUE));

  ShowWindow(top, SW_MINIMIZE);
  EXPECT_TRUE(IsIconic(top));
  ShowWindow(top, SW_RESTORE);
  EXPECT_FALSE(IsIconic(top));
}

TEST_F(Windows, RectanglesPositionsAndMapping) {
  RECT r;
  ASSERT_TRUE(GetWindowRect(button, &r));
  EXPECT_EQ(r.left, 300);  // 100 + 200
  EXPECT_EQ(r.top, 300);   // 50 + 250
  EXPECT_EQ(r.right, 380);
  ASSERT_TRUE(GetClientRect(button, &r));
  EXPECT_EQ(r.left, 0);
  EXPECT_EQ(r.right, 80);
  EXPECT_EQ(r.bottom, 24);

  POINT p[2] = {{0, 0}, {5, 5}};
  // Both points shift by the difference of the two origins: 200 - 10 = 190 across and 250 - 20 =
  // 230 down, so the second point's x is 5 + 190 = 195.
  MapWindowPoints(button, child, p, 2);
  EXPECT_EQ(p[0].x, 190);
  EXPECT_EQ(p[0].y, 230);
  EXPECT_EQ(p[1].x, 195);
  POINT s{0, 0};
  // 100 for top plus 10 for the label gives 110; converting back relative to top takes the 100 off
  // again.
  ClientToScreen(child, &s);
  EXPECT_EQ(s.x, 110);
  ScreenToClient(top, &s);
  EXPECT_EQ(s.x, 10);

  // Drops the creation messages, so the ones found below must come from the move.
  seen.clear();
  // SWP_NOSIZE makes the zero width and height ignored: the right edge becomes 10 + 400 = 410.
  ASSERT_TRUE(SetWindowPos(top, nullptr, 10, 20, 0, 0, SWP_NOSIZE | SWP_NOZORDER));
  GetWindowRect(top, &r);
  EXPECT_EQ(r.left, 10);
  EXPECT_EQ(r.right, 410);
  std::vector<UINT> m = messagesOf(top);
  EXPECT_NE(std::find(m.begin(), m.end(), WM_WINDOWPOSCHANGED), m.end());
  EXPECT_NE(std::find(m.begin(), m.end(), WM_MOVE), m.end());
  MoveWindow(child, 0, 0, 50, 60, TRUE);
  GetClientRect(child, &r);
  EXPECT_EQ(r.bottom, 60);

  MONITORINFO info{};
  info.cbSize = sizeof info;
  ASSERT_TRUE(GetMonitorInfoW(MonitorFromWindow(top, MONITOR_DEFAULTTONEAREST), &info));
  EXPECT_EQ(info.rcWork.bottom, 1040);
  test::setScreen({0, 0, 800, 600}, {0, 0, 800, 560});
  ASSERT_TRUE(GetMonitorInfoW(MonitorFromWindow(top, MONITOR_DEFAULTTONEAREST), &info));
  EXPECT_EQ(info.rcWork.right, 800);
}

TEST_F(Windows, QueuedMessagesThenQuitThenScriptedInput) {
  PostMessageW(top, WM_USER + 1, 1, 2);
  PostQuitMessage(3);
  PostMessageW(top, WM_USER + 2, 0, 0);
  MSG msg;
  // Compared with TRUE exactly, because the error result -1 would also count as true.
  ASSERT_EQ(GetMessageW(&msg, nullptr, 0, 0), TRUE);
  EXPECT_EQ(msg.message, static_cast<UINT>(WM_USER + 1));
  EXPECT_EQ(msg.wParam, 1u);
  ASSERT_EQ(GetMessageW(&msg, nullptr, 0, 0), TRUE);
  EXPECT_EQ(msg.message, static_cast<UINT>(WM_USER + 2));  // the quit comes after posted messages
  ASSERT_EQ(GetMessageW(&msg, nullptr, 0, 0), FALSE);
  EXPECT_EQ(msg.wParam, 3u);

  bool ran = false;
  // One GetMessageW call works through both steps: the callback leaves the queue empty, so the
  // next step runs and supplies WM_CLOSE.
  test::script([&] { ran = true; });
  test::scriptPost(top, WM_CLOSE);
  ASSERT_EQ(GetMessageW(&msg, nullptr, 0, 0), TRUE);
  EXPECT_TRUE(ran);
  EXPECT_EQ(msg.message, static_cast<UINT>(WM_CLOSE));
  DispatchMessageW(&msg);
  EXPECT_FALSE(IsWindow(top));  // WM_CLOSE destroyed it
  ASSERT_EQ(GetMessageW(&msg, nullptr, 0, 0), FALSE);
  EXPECT_EQ(msg.wParam, 7u);
  // Using up the steps is not yet running out. The flag is set only when a later call finds
  // neither a message nor a step.
  EXPECT_FALSE(test::scriptRanOut());
  EXPECT_EQ(GetMessageW(&msg, nullptr, 0, 0), -1);  // nothing left: an error, not a hang
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NO_MORE_ITEMS));
  EXPECT_TRUE(test::scriptRanOut());
}

TEST_F(Windows, DestructionOrderAndRecordsGone) {
  // Uses the recording class so that its destruction is visible. The label and button have other
  // classes and leave no entries in seen.
  HWND inner = CreateWindowExW(0, u"Recording", u"", WS_CHILD, 0, 0, 5, 5, top, nullptr, nullptr, nullptr);
  PostMessageW(inner, WM_USER, 0, 0);
  seen.clear();
  ASSERT_TRUE(DestroyWindow(top));
  std::vector<std::pair<HWND, UINT>> order;
  for (const Seen& s : seen)
    if (s.message == WM_DESTROY || s.message == WM_NCDESTROY) order.push_back({s.hwnd, s.message});
  // WM_DESTROY reaches the parent before its child, while WM_NCDESTROY reaches the child first, so
  // the parent's record outlives the child's.
  const std::vector<std::pair<HWND, UINT>> expected = {
      {top, WM_DESTROY}, {inner, WM_DESTROY}, {inner, WM_NCDESTROY}, {top, WM_NCDESTROY}};
  EXPECT_EQ(order, expected);
  EXPECT_FALSE(IsWindow(child));
  EXPECT_FALSE(DestroyWindow(top));
  MSG msg;
  EXPECT_FALSE(PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE));  // the message to the gone window went too
  // A result of 0 could also be a real answer, so the last error is what shows that the handle was
  // refused.
  EXPECT_EQ(SendMessageW(top, WM_USER, 0, 0), 0);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_WINDOW_HANDLE));
}

TEST_F(Windows, PaintsOnceAfterInvalidation) {
  ShowWindow(top, SW_SHOW);
  MSG msg;
  while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&msg);  // the first paints
  // The queue was drained first, so this rectangle is the only pending update.
  RECT part{5, 5, 20, 20};
  InvalidateRect(top, &part, FALSE);
  RECT update;
  ASSERT_TRUE(GetUpdateRect(top, &update, FALSE));
  EXPECT_EQ(update.right, 20);
  int paints = 0;
  // Ends only because dispatching WM_PAINT lets DefWindowProcW validate the window; a region left
  // invalid would keep producing paint messages.
  while (PeekMessageW(&msg, top, 0, 0, PM_REMOVE)) {
    paints += msg.hwnd == top && msg.message == WM_PAINT;
    DispatchMessageW(&msg);
  }
  EXPECT_EQ(paints, 1);
  ValidateRect(top, nullptr);
  EXPECT_FALSE(GetUpdateRect(top, &update, FALSE));
}

namespace {

WNDPROC originalProc = nullptr;
int subclassCalls = 0;
// Answers one private message itself and hands the rest to the procedure saved in originalProc.
// The 42 differs from the usual default of 0, so it shows which procedure replied.
LRESULT subclassProc(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_USER + 5) {
    ++subclassCalls;
    return 42;
  }
  return CallWindowProcW(originalProc, hWnd, message, wParam, lParam);
}

}  // namespace

TEST_F(Windows, SubclassingChainsToTheOriginalProcedure) {
  originalProc = reinterpret_cast<WNDPROC>(
      SetWindowLongPtrW(child, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(subclassProc)));
  ASSERT_NE(originalProc, nullptr);
  EXPECT_EQ(SendMessageW(child, WM_USER + 5, 0, 0), 42);
  EXPECT_EQ(subclassCalls, 1);
  WCHAR text[8];
  EXPECT_EQ(GetWindowTextW(child, text, 8), 5);  // reaches the static control's procedure
}

TEST_F(Windows, ButtonClicksReachTheParentUnlessDisabled) {
  ShowWindow(top, SW_SHOW);
  // The four steps run in order inside the loop below: click, disable, click again, quit. The
  // final quit is what ends the loop.
  test::scriptClick(button);
  test::script([this] { EnableWindow(button, FALSE); });
  test::scriptClick(button);
  test::script([] { PostQuitMessage(0); });
  MSG msg;
  seen.clear();
  while (GetMessageW(&msg, nullptr, 0, 0) > 0) DispatchMessageW(&msg);
  int clicks = 0;
  // A click counts only if the parent got WM_COMMAND with the button's id in the low word,
  // BN_CLICKED in the high word and the button's handle in lParam.
  for (const Seen& s : seen)
    if (s.hwnd == top && s.message == WM_COMMAND && LOWORD(s.wParam) == IDOK && HIWORD(s.wParam) == BN_CLICKED &&
        s.lParam == reinterpret_cast<LPARAM>(button))
      ++clicks;
  EXPECT_EQ(clicks, 1);
}

TEST_F(Windows, RegisteredMessagesShareOneIdPerName) {
  const UINT a = RegisterWindowMessageW(u"QueryCancelAutoPlay");
  // Registered messages are numbered from 0xC000 up, clear of the WM_USER and WM_APP ranges.
  EXPECT_GE(a, 0xC000u);
  EXPECT_EQ(RegisterWindowMessageW(u"querycancelautoplay"), a);
  EXPECT_NE(RegisterWindowMessageW(u"Other"), a);
  EXPECT_EQ(RegisterWindowMessageW(u""), 0u);
}

TEST_F(Windows, CommonControlsAreRecorded) {
  INITCOMMONCONTROLSEX init{sizeof init, ICC_WIN95_CLASSES | ICC_USEREX_CLASSES};
  EXPECT_TRUE(InitCommonControlsEx(&init));
  // The mask is the union of the requested classes: 0xFF | 0x200 = 0x2FF.
  EXPECT_EQ(test::commonControlsRegistered(), 0x2FFu);
  // The first field must be the structure's size; 3 is not, so the call is refused.
  INITCOMMONCONTROLSEX wrong{3, 1};
  EXPECT_FALSE(InitCommonControlsEx(&wrong));
}

// Dialogs from the test library's template 100.
class Dialogs : public UiTest {
 protected:
  ResourceModule module;
  // Static, like endWith, because dialogProc has no fixture pointer. Both outlive a single test,
  // so SetUp resets them.
  static inline std::vector<Seen> dialogSeen;
  // Added to the command id to form the dialog's result: with 100, IDOK (1) ends the dialog with
  // 101.
  static inline INT_PTR endWith = 0;
  static INT_PTR CALLBACK dialogProc(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam) {
    dialogSeen.push_back({hWnd, message, wParam, lParam});
    // TRUE lets the dialog code choose the initial focus itself.
    if (message == WM_INITDIALOG) return TRUE;
    if (message == WM_COMMAND && (LOWORD(wParam) == IDOK || LOWORD(wParam) == IDCANCEL)) {
      EndDialog(hWnd, LOWORD(wParam) + endWith);
      return TRUE;
    }
    return FALSE;
  }
  void SetUp() override {
    UiTest::SetUp();
    dialogSeen.clear();
    endWith = 0;
    ASSERT_NE(module.get(), nullptr);
  }
};

TEST_F(Dialogs, ModelessDialogHasTheTemplatesControls) {
  HWND dialog = CreateDialogParamW(module.get(), MAKEINTRESOURCEW(100), nullptr, dialogProc, 1234);
  ASSERT_NE(dialog, nullptr);
  ASSERT_FALSE(dialogSeen.empty());
  // WM_INITDIALOG is expected to be the last message of creation. This refers into a vector that
  // may move as it grows, so it is read before further calls to the dialog.
  const Seen& init = dialogSeen.back();
  EXPECT_EQ(init.message, static_cast<UINT>(WM_INITDIALOG));
  EXPECT_EQ(init.lParam, 1234);
  WCHAR text[32];
  GetWindowTextW(dialog, text, 32);
  EXPECT_EQ(std::u16string(text), u"Test page");
  HWND link = GetDlgItem(dialog, 1003);
  ASSERT_NE(link, nullptr);
  GetClassNameW(link, text, 32);
  EXPECT_EQ(std::u16string(text), u"Static");
  RECT r;
  GetWindowRect(link, &r);
  EXPECT_EQ(r.left, 60);  // 50 + 10
  EXPECT_EQ(r.bottom, 100);  // 40 + 40 + 20
  EXPECT_EQ(GetFocus(), GetDlgItem(dialog, 1003));  // the first tab stop
  EXPECT_FALSE(IsWindowVisible(dialog));           // the template has no WS_VISIBLE
  EXPECT_EQ(CreateDialogParamW(module.get(), MAKEINTRESOURCEW(999), nullptr, dialogProc, 0), nullptr);
  DestroyWindow(dialog);
}

TEST_F(Dialogs, DialogKeyboardSendsOkAndCancel) {
  HWND dialog = CreateDialogParamW(module.get(), MAKEINTRESOURCEW(100), nullptr, dialogProc, 0);
  ASSERT_NE(dialog, nullptr);
  SetFocus(GetDlgItem(dialog, 2));
  // Id 2 is IDCANCEL. Return presses the focused button, so the command is IDCANCEL and not IDOK.
  // The message is built by hand and passed directly, without the queue.
  MSG key{GetDlgItem(dialog, 2), WM_KEYDOWN, VK_RETURN, 0, 0, {}};
  EXPECT_TRUE(IsDialogMessageW(dialog, &key));
  MSG escape{dialog, WM_KEYDOWN, VK_ESCAPE, 0, 0, {}};
  EXPECT_TRUE(IsDialogMessageW(dialog, &escape));
  std::vector<WORD> commands;
  for (const Seen& s : dialogSeen)
    if (s.message == WM_COMMAND) commands.push_back(LOWORD(s.wParam));
  EXPECT_EQ(commands, (std::vector<WORD>{IDCANCEL, IDCANCEL}));  // Return on the Cancel button, then Escape
  // A message for no window does not belong to the dialog, so it is left for the caller to handle.
  MSG other{nullptr, WM_KEYDOWN, VK_RETURN, 0, 0, {}};
  EXPECT_FALSE(IsDialogMessageW(dialog, &other));
  DestroyWindow(dialog);
}

TEST_F(Dialogs, ModalDialogEndsWithItsResultOrFailsWhenInputRunsOut) {
  endWith = 100;
  // Queued first because DialogBoxParamW does not return until the dialog ends; the step runs
  // inside its modal loop, when the dialog is the newest top-level window.
  test::script([] {
    HWND dialog = test::topLevelWindows().back();
    PostMessageW(GetDlgItem(dialog, IDOK), BM_CLICK, 0, 0);
  });
  EXPECT_EQ(DialogBoxParamW(module.get(), MAKEINTRESOURCEW(100), nullptr, dialogProc, 0), 101);
  EXPECT_TRUE(test::topLevelWindows().empty());  // the dialog is gone
  // The only step is spent, so nothing can close this dialog and the call fails instead of waiting
  // forever.
  EXPECT_EQ(DialogBoxParamW(module.get(), MAKEINTRESOURCEW(100), nullptr, dialogProc, 0), -1);
  EXPECT_TRUE(test::scriptRanOut());
  EXPECT_EQ(DialogBoxParamW(module.get(), MAKEINTRESOURCEW(7), nullptr, dialogProc, 0), -1);
}

// As on Windows: a procedure that answers FALSE to WM_INITDIALOG keeps the
// focus it set, EndDialog ends the modal loop before further input, and
// showing a window tells it with WM_WINDOWPOSCHANGED.
TEST_F(Dialogs, InitFocusModalEndAndShowNotification) {
  // Static so that the lambda needs no captures; only then does it convert to the plain function
  // pointer a dialog procedure must be.
  static HWND focusTarget = nullptr;
  static bool toldShown = false;
  auto keepFocus = [](HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam) -> INT_PTR {
    if (message == WM_WINDOWPOSCHANGED && (reinterpret_cast<const WINDOWPOS*>(lParam)->flags & SWP_SHOWWINDOW))
      toldShown = true;
    if (message == WM_INITDIALOG) {
      // Cancel is not the first tab stop, so finding the focus there later shows that the default
      // choice did not replace it.
      focusTarget = GetDlgItem(hWnd, IDCANCEL);
      SetFocus(focusTarget);
      return FALSE;
    }
    // EndDialog's own success result doubles as the "handled" answer.
    if (message == WM_COMMAND && LOWORD(wParam) == IDOK) return EndDialog(hWnd, 5);
    return FALSE;
  };
  HWND dialog = CreateDialogParamW(module.get(), MAKEINTRESOURCEW(100), nullptr, keepFocus, 0);
  ASSERT_NE(dialog, nullptr);
  EXPECT_EQ(GetFocus(), focusTarget);
  ShowWindow(dialog, SW_SHOW);
  EXPECT_TRUE(toldShown);
  DestroyWindow(dialog);
  bool ranAfterEnd = false;
  // Sent, not posted, so the dialog has already ended when this step returns. The modal loop must
  // notice that before taking the second step.
  test::script([] { SendMessageW(GetDlgItem(test::topLevelWindows().back(), IDOK), BM_CLICK, 0, 0); });
  test::script([&] { ranAfterEnd = true; });
  EXPECT_EQ(DialogBoxParamW(module.get(), MAKEINTRESOURCEW(100), nullptr, keepFocus, 0), 5);
  EXPECT_FALSE(ranAfterEnd);  // the next step is left to the caller's loop
  EXPECT_EQ(test::scriptLeft(), 1u);
}

TEST_F(Dialogs, IconsFromModuleAndFile) {
  HWND dialog = CreateDialogParamW(module.get(), MAKEINTRESOURCEW(100), nullptr, dialogProc, 0);
  auto small = static_cast<HICON>(LoadImageW(module.get(), MAKEINTRESOURCEW(647), IMAGE_ICON, 16, 16, 0));
  auto big = static_cast<HICON>(LoadImageW(nullptr, testdataPath("icon.png").c_str(), IMAGE_ICON, 32, 32,
                                           LR_LOADFROMFILE));
  ASSERT_NE(small, nullptr);
  ASSERT_NE(big, nullptr);
  EXPECT_EQ(test::iconSize(small).cx, 16);
  EXPECT_EQ(test::iconSize(big).cy, 32);
  SendMessageW(dialog, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(small));
  // WM_SETICON returns the previous icon of the same kind. Getting 0 here shows that the small
  // icon set above is held separately.
  EXPECT_EQ(SendMessageW(dialog, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(big)), 0);
  EXPECT_EQ(SendMessageW(dialog, WM_GETICON, ICON_SMALL, 0), reinterpret_cast<LRESULT>(small));
  EXPECT_EQ(LoadImageW(nullptr, testdataPath("missing.png").c_str(), IMAGE_ICON, 16, 16, LR_LOADFROMFILE), nullptr);
  EXPECT_EQ(LoadImageW(nullptr, testdataPath("strings.txt").c_str(), IMAGE_ICON, 16, 16, LR_LOADFROMFILE), nullptr);
  EXPECT_EQ(LoadImageW(module.get(), MAKEINTRESOURCEW(648), IMAGE_ICON, 16, 16, 0), nullptr);
  // Setting an icon on a window does not pass ownership, so the test destroys both itself.
  EXPECT_TRUE(DestroyIcon(small));
  EXPECT_TRUE(DestroyIcon(big));
  DestroyWindow(dialog);
}
