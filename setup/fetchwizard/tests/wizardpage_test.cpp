/*
 * Runs the content pack link page as a modal dialog and checks what it returns, shows, records and
 * frees. A test fills in the context and the managers, queues steps and button presses, then calls
 * run(), which blocks while that script plays inside the message loop. The window is gone when
 * run() returns, so steps copy what they see into locals that are checked afterwards. Tracked
 * events, setup manager calls, shell opens and message boxes are read back the same way. If no
 * press leaves the page, the script runs out and run() gives -1.
 */
#include <gtest/gtest.h>

#include <typeinfo>

#include "setup/fetchwizard/contentpackdialog.h"
#include "setup/fetchwizard/tests/page_fixture.h"
#include "win/libloader.h"
#include "win/shlwapi.h"
#include "win/wininet.h"

using namespace pagetest;

namespace {

// Builds the class name that the page reports in its events. The text typeid gives differs between
// compilers, so it is asked for here and widened instead of written out.
std::u16string pageClassName() {
  const char* name = typeid(CPageImplBase<CContentPackLinkDialog>*).name();
  return std::u16string(name, name + std::strlen(name));
}

// The hooks record what they were given.
struct HookLog {
  // Static, because the hooks are plain functions that cannot reach the fixture. SetUp empties
  // both lists.
  static inline std::vector<std::string> calls;
  static inline std::vector<PageContext> records;
};
// Returns 7, which is neither of the leave hooks' answers; the page comes up all the same.
UINT frameHook(PageContext* r) {
  HookLog::calls.push_back("frame");
  HookLog::records.push_back(*r);
  return 7;
}
UINT pageHook(PageContext* r) {
  HookLog::calls.push_back("page");
  HookLog::records.push_back(*r);
  return 7;
}
// Answer 2 keeps the page open and stops the hooks after it; answer 1 lets the page go.
UINT leaveTwo(PageContext* r) {
  HookLog::calls.push_back("leave2");
  HookLog::records.push_back(*r);
  return 2;
}
UINT leaveOne(PageContext*) {
  HookLog::calls.push_back("leave1");
  return 1;
}
// A second Next while the first still runs.
UINT leaveAndPressAgain(PageContext* r) {
  HookLog::calls.push_back("leave-again");
  // The record given to leave hooks has no window, so the page is found through the setup manager.
  HWND page = r->m_setupManager->m_pageWindow;
  // The button's handle is passed because the page ignores Next without a control. If this press
  // got through, the hook would run again and nest without end.
  SendMessageW(page, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(page, IDOK)));
  return 1;
}

class WizardPage : public PageTest {
 protected:
  void SetUp() override {
    PageTest::SetUp();
    HookLog::calls.clear();
    HookLog::records.clear();
  }
  // Blocks until the page is left or the script ends, so steps and presses must be queued first.
  DWORD run() { return ContentPackLinkDialog(&context); }
  // The cancel dialog's button, pressed in a step of its modal loop.
  void answerCancelDialog(int id) {
    // Queue this right after the press that opens the dialog: it runs in the dialog's own loop,
    // while that press is still being handled. The text is read before the click, because the
    // click closes the dialog.
    step([this, id] {
      HWND dialog = ui::topLevelWindows().back();
      cancelText = std::u16string(1024, u'\0');
      cancelText.resize(GetWindowTextW(GetDlgItem(dialog, 1280), cancelText.data(), 1024));
      SendMessageW(GetDlgItem(dialog, id), BM_CLICK, 0, 0);
    });
  }
  std::u16string cancelText;
};

}  // namespace

TEST_F(WizardPage, ButtonsLeaveThePageWithTheirResults) {
  uiManager.m_showFirstButton = uiManager.m_firstButtonAllowed = true;
  const struct {
    int id;
    DWORD result;
    const char16_t* name;
  } cases[] = {{IDOK, 1, u"Next"}, {1001, 1001, u"Back"}, {1278, 1278, u"First"}};
  for (const auto& c : cases) {
    // Clears the events of the previous round, so each count of one below belongs to this button
    // alone. The resource folder has to be set again afterwards.
    ui::resetFramework();
    ui::setSourceResourceFolder(windowsPath(folder));
    press(c.id);
    EXPECT_EQ(run(), c.result) << c.id;
    EXPECT_FALSE(IsWindow(page()));
    EXPECT_TRUE(ui::topLevelWindows().empty());
    auto clicks = tracked("wpButtonClicked");
    ASSERT_EQ(clicks.size(), 1u);
    EXPECT_EQ(clicks[0].text, c.name);
    EXPECT_EQ(clicks[0].value, 0);
    EXPECT_FALSE(clicks[0].flag);
    ASSERT_EQ(tracked("wpPageInit").size(), 1u);
    EXPECT_EQ(tracked("wpPageInit")[0].text, pageClassName());
    ASSERT_EQ(tracked("wpPageDestroy").size(), 1u);
    EXPECT_EQ(tracked("wpPageDestroy")[0].text, pageClassName());
  }
  // Nothing is reset after the loop, so these are the events of its last round.
  EXPECT_EQ(tracked("ShutdownML").size(), 1u);  // First restarts usage tracking
  ASSERT_EQ(tracked("InitML").size(), 1u);
  EXPECT_FALSE(tracked("InitML")[0].flag);
  EXPECT_NE(context.m_resourceModule, nullptr);
}

// A reset result of 1 means the setup mode was not reset, so First must not leave the page.
// Tracking is restarted all the same, and it takes the later Next to end the run.
TEST_F(WizardPage, FirstWithTheModeNotResetStaysButRestartsTracking) {
  uiManager.m_showFirstButton = uiManager.m_firstButtonAllowed = true;
  ui::setResetSetupModeResult(1);
  press(1278);
  bool stillUp = false;
  step([&] { stillUp = IsWindow(page()); });
  press(IDOK);
  EXPECT_EQ(run(), 1u);
  EXPECT_TRUE(stillUp);
  EXPECT_EQ(tracked("ShutdownML").size(), 1u);
  EXPECT_EQ(tracked("InitML").size(), 1u);
  auto clicks = tracked("wpButtonClicked");
  ASSERT_EQ(clicks.size(), 2u);
  EXPECT_EQ(clicks[0].text, u"First");
  EXPECT_EQ(managerCallNames(), std::vector<std::string>{"ResetSetupMode"});
}

// Yes ends the page with 1602, the Windows Installer code for a cancel by the user, and the
// manager gets the same exit code.
TEST_F(WizardPage, CancelAnsweredYesCancelsTheSetup) {
  manager.m_setupMode = 4;
  press(IDCANCEL);
  answerCancelDialog(IDYES);
  EXPECT_EQ(run(), 1602u);
  EXPECT_EQ(manager.m_exitCode, 1602u);
  EXPECT_EQ(managerCallNames(), (std::vector<std::string>{"EnableCancelling", "CancelDeployment", "SetMsiProperty"}));
  const auto calls = ui::setupManagerCalls();
  EXPECT_FALSE(calls[0].flag);
  EXPECT_EQ(calls[2].text, u"ORVN_SETUP_SUCCEEDED");
  EXPECT_EQ(calls[2].text2, u"");
  EXPECT_FALSE(calls[2].flag);
  // String 259 with the mode's text (modes 4 to 6: string 420) in all three inserts.
  EXPECT_EQ(cancelText,
            u"Do you want to cancel the configuration? If you cancel now, the configuration is not completed and you "
            u"can repeat the configuration later.");
  EXPECT_EQ(tracked("wpButtonClicked").back().text, u"Cancel");
}

// No takes the preparation back: cancelling is switched off before the question, OnCancel follows
// the answer, and cancelling is then switched on again.
TEST_F(WizardPage, CancelAnsweredNoKeepsThePageWithCancelEnabled) {
  manager.m_setupMode = 2;
  press(IDCANCEL);
  answerCancelDialog(IDNO);
  bool up = false, cancelEnabled = false, cancelFocused = false;
  // Captures by reference, which is sound because the step runs inside run() below, while these
  // locals still exist.
  step([&] {
    up = IsWindow(page());
    cancelEnabled = IsWindowEnabled(item(IDCANCEL));
    cancelFocused = GetFocus() == item(IDCANCEL);
  });
  press(IDOK);
  EXPECT_EQ(run(), 1u);
  EXPECT_TRUE(up);
  EXPECT_TRUE(cancelEnabled);
  EXPECT_TRUE(cancelFocused);
  EXPECT_TRUE(manager.m_cancellingAllowed);
  EXPECT_EQ(manager.m_exitCode, 0u);
  EXPECT_EQ(managerCallNames(), (std::vector<std::string>{"EnableCancelling", "OnCancel", "EnableCancelling"}));
  EXPECT_EQ(cancelText.substr(0, 32), u"Do you want to cancel the repair");
}

// Action 4 turns Cancel into Next in full: the leave hook runs, the click is tracked as Next, and
// the manager is not called.
TEST_F(WizardPage, CancelActsAsNextWhenTheManagerSaysSo) {
  manager.m_cancelAction = 4;
  context.m_leaveHooks.hooks = {leaveOne};
  press(IDCANCEL);
  EXPECT_EQ(run(), 1u);
  EXPECT_EQ(HookLog::calls, std::vector<std::string>{"leave1"});
  ASSERT_EQ(tracked("wpButtonClicked").size(), 1u);
  EXPECT_EQ(tracked("wpButtonClicked")[0].text, u"Next");
  EXPECT_TRUE(ui::setupManagerCalls().empty());
}

// The press must leave no trace: the page stays the one window, and the later Next is the one
// click tracked.
TEST_F(WizardPage, CancelDoesNothingWhenCancellingIsNotAllowed) {
  manager.m_cancellingAllowed = false;
  press(IDCANCEL);
  size_t windows = 0;
  step([&] { windows = ui::topLevelWindows().size(); });
  press(IDOK);
  EXPECT_EQ(run(), 1u);
  EXPECT_EQ(windows, 1u);  // no dialog
  EXPECT_TRUE(ui::setupManagerCalls().empty());
  ASSERT_EQ(tracked("wpButtonClicked").size(), 1u);
  EXPECT_EQ(tracked("wpButtonClicked")[0].text, u"Next");
}

// A zero lParam means that no control sent the command. Next, Back and First are then dropped
// before anything is tracked, while Cancel still asks its question.
TEST_F(WizardPage, CommandsWithoutAControlAreIgnoredButCancel) {
  uiManager.m_showFirstButton = uiManager.m_firstButtonAllowed = true;
  for (int id : {IDOK, 1001, 1278}) step([this, id] { SendMessageW(page(), WM_COMMAND, MAKEWPARAM(id, 0), 0); });
  bool up = false;
  step([&] { up = IsWindow(page()); });
  step([this] { SendMessageW(page(), WM_COMMAND, MAKEWPARAM(IDCANCEL, 0), 0); });
  answerCancelDialog(IDYES);
  EXPECT_EQ(run(), 1602u);
  EXPECT_TRUE(up);
  ASSERT_EQ(tracked("wpButtonClicked").size(), 1u);
  EXPECT_EQ(tracked("wpButtonClicked")[0].text, u"Cancel");
  EXPECT_TRUE(tracked("ShutdownML").empty());
}

// Three presses are made: two clicks in one step and one sent by the hook while the first is being
// handled. Only one may run the hook, be tracked and destroy the page.
TEST_F(WizardPage, TwoQuickNextClicksLeaveOnce) {
  context.m_leaveHooks.hooks = {leaveAndPressAgain};
  step([this] {
    SendMessageW(item(IDOK), BM_CLICK, 0, 0);
    SendMessageW(item(IDOK), BM_CLICK, 0, 0);
  });
  EXPECT_EQ(run(), 1u);
  EXPECT_EQ(HookLog::calls, std::vector<std::string>{"leave-again"});
  EXPECT_EQ(tracked("wpButtonClicked").size(), 1u);
  EXPECT_EQ(tracked("wpPageDestroy").size(), 1u);
}

// The first hook refuses, so the second must not run. No other press is queued, and the script
// ends with the page still up.
TEST_F(WizardPage, LeaveHookAnsweringTwoKeepsThePage) {
  context.m_leaveHooks.hooks = {leaveTwo, leaveOne};
  press(IDOK);
  bool up = false;
  step([&] { up = IsWindow(page()); });
  EXPECT_EQ(run(), static_cast<DWORD>(-1));  // the script ran out with the page up
  EXPECT_TRUE(up);
  EXPECT_TRUE(ui::scriptRanOut());
  MSG left;
  EXPECT_FALSE(PeekMessageW(&left, nullptr, 0, 0, PM_NOREMOVE));  // nothing posted is left behind
  EXPECT_EQ(HookLog::calls, std::vector<std::string>{"leave2"});  // stops at the first 2
  // Leave hooks see only the setup manager.
  ASSERT_EQ(HookLog::records.size(), 1u);
  EXPECT_EQ(HookLog::records[0].m_setupManager, &manager);
  EXPECT_EQ(HookLog::records[0].m_window, nullptr);
  // A Next that a hook refuses is not tracked as a click.
  EXPECT_TRUE(tracked("wpButtonClicked").empty());
}

// Six failures use up all the tries for the library, and the manual clock spares the waits. 1603
// is the Windows Installer code for a fatal error; a null context gives it too.
TEST_F(WizardPage, MissingResourceLibraryGives1603AndNoWindow) {
  wintest::useManualClock(0, 0);
  wintest::failNextLoad(u"fetchwizardRes.dll", ERROR_MOD_NOT_FOUND, 6);
  EXPECT_EQ(run(), 1603u);
  EXPECT_TRUE(ui::topLevelWindows().empty());
  EXPECT_EQ(page(), nullptr);
  ASSERT_EQ(wintest::messageBoxes().size(), 1u);
  EXPECT_EQ(wintest::messageBoxes()[0].text.substr(0, 15), u"Failed to load ");
  EXPECT_EQ(ContentPackLinkDialog(nullptr), 1603u);
}

TEST_F(WizardPage, FrameTakesFontTitleHeadingButtonsPositionAndRunsHooks) {
  manager.m_setupMode = 5;
  manager.m_titleSuffix = u"Modify";
  context.m_hasPreviousPage = 0;
  uiManager.SetWindowPos(RECT{100, 50, 740, 530});  // the page's own size
  context.m_frameHooks.hooks = {frameHook};
  context.m_pageHooks.hooks = {pageHook};
  LOGFONTW font{};
  std::u16string title, heading;
  RECT window{};
  bool firstVisible = true, firstEnabled = true, backEnabled = true, nextFocused = false;
  step([&] {
    GetObjectW(reinterpret_cast<HFONT>(SendMessageW(item(1062), WM_GETFONT, 0, 0)), sizeof font, &font);
    WCHAR text[260];
    // The text is fetched before assign reads the buffer, so one buffer serves several calls, and
    // the returned length becomes the string's length.
    title.assign(text, GetWindowTextW(page(), text, 260));
    heading.assign(text, GetWindowTextW(item(634), text, 260));
    GetWindowRect(page(), &window);
    firstVisible = IsWindowVisible(item(1278));
    firstEnabled = IsWindowEnabled(item(1278));
    backEnabled = IsWindowEnabled(item(1001));
    nextFocused = GetFocus() == item(IDOK);
  });
  press(IDOK);
  EXPECT_EQ(run(), 1u);
  EXPECT_EQ(std::u16string(font.lfFaceName), u"Segoe UI");
  EXPECT_EQ(font.lfHeight, -12);  // 9 points at 96 dpi
  EXPECT_EQ(font.lfWeight, FW_NORMAL);
  EXPECT_EQ(font.lfQuality, CLEARTYPE_QUALITY);
  EXPECT_EQ(title, u"Product Setup - Modify");
  EXPECT_EQ(heading, u"Modify the installation");
  EXPECT_EQ(window.left, 100);
  EXPECT_EQ(window.top, 50);
  EXPECT_FALSE(firstVisible);
  EXPECT_FALSE(firstEnabled);
  EXPECT_FALSE(backEnabled);
  EXPECT_TRUE(nextFocused);
  // Frame hooks run before page hooks. Both get the window and its rectangle, but a record whose
  // frame hook list is empty.
  EXPECT_EQ(HookLog::calls, (std::vector<std::string>{"frame", "page"}));
  for (const PageContext& r : HookLog::records) {
    EXPECT_NE(r.m_window, nullptr);
    EXPECT_EQ(r.m_setupManager, &manager);
    EXPECT_EQ(r.m_windowRect.left, 100);
    EXPECT_EQ(r.m_windowRect.bottom, 530);
    EXPECT_TRUE(r.m_frameHooks.hooks.empty());
  }
  // The window's place is kept for the next page.
  RECT kept{};
  uiManager.GetWindowPos(kept);
  EXPECT_EQ(kept.left, 100);
  EXPECT_EQ(kept.right, 740);
}

// Modes 4 and 6 add the suffix after a dash, while the other rows leave the title alone. Mode 2
// with the variant set takes the install heading, not the repair one. A title can also be a string
// resource id: 83 is loaded as text before the suffix is added.
TEST_F(WizardPage, TitleAndHeadingFollowTheMode) {
  const struct {
    DWORD mode;
    bool variant;
    const WCHAR* title;
    const char16_t* expectedTitle;
    const char16_t* heading;
  } cases[] = {
      {1, false, u"Product Setup", u"Product Setup", u"Install the product"},
      {7, false, u"Product Setup", u"Product Setup", u"Install the product"},
      {2, true, u"Product Setup", u"Product Setup", u"Install the product"},
      {3, false, u"Product Setup", u"Product Setup", u"Repair the product"},
      {4, false, MAKEINTRESOURCEW(83), u"Support - Suffix", u"Modify the installation"},
      {6, false, u"Product Setup", u"Product Setup - Suffix", u"Configure the product"},
  };
  manager.m_titleSuffix = u"Suffix";
  for (const auto& c : cases) {
    manager.m_setupMode = c.mode;
    manager.m_modeVariant = c.variant;
    manager.m_title = c.title;
    std::u16string title, heading;
    step([&] {
      WCHAR text[260];
      title.assign(text, GetWindowTextW(page(), text, 260));
      heading.assign(text, GetWindowTextW(item(634), text, 260));
    });
    press(IDOK);
    EXPECT_EQ(run(), 1u);
    EXPECT_EQ(title, c.expectedTitle) << c.mode;
    EXPECT_EQ(heading, c.heading) << c.mode;
  }
}

// Counts through the two flags as bits: 1 sets the show flag alone, 2 the allowed flag alone, and
// 3 both, the one case where First is visible and enabled.
TEST_F(WizardPage, FirstButtonNeedsBothManagerBytes) {
  for (int bits = 0; bits < 4; ++bits) {
    uiManager.m_showFirstButton = bits & 1;
    uiManager.m_firstButtonAllowed = bits & 2;
    bool visible = false, enabled = false;
    step([&] {
      visible = IsWindowVisible(item(1278));
      enabled = IsWindowEnabled(item(1278));
    });
    press(IDOK);
    EXPECT_EQ(run(), 1u);
    EXPECT_EQ(visible, bits == 3) << bits;
    EXPECT_EQ(enabled, bits == 3) << bits;
  }
}

TEST_F(WizardPage, UnsavedPositionCentresTheWindowAndSavesIt) {
  RECT window{};
  step([&] { GetWindowRect(page(), &window); });
  press(IDOK);
  EXPECT_EQ(run(), 1u);
  // A page of 640 by 480 in a space of 1920 by 1040 goes to left 640, top 280.
  EXPECT_EQ(window.left, (1920 - 640) / 2);
  EXPECT_EQ(window.top, (1040 - 480) / 2);
}

// Separators stand between shown links: three addresses need both, two need the first only, and
// one or none need neither.
TEST_F(WizardPage, SeparatorsFollowTheNumberOfHelpUrls) {
  const struct {
    const WCHAR *doc, *support, *requirements;
    bool first, second;
  } cases[] = {{u"d.htm", u"s.htm", u"r.htm", true, true},
               {u"d.htm", nullptr, u"r.htm", true, false},
               {nullptr, u"s.htm", nullptr, false, false},
               {nullptr, nullptr, nullptr, false, false}};
  for (const auto& c : cases) {
    manager.m_documentationUrl = c.doc;
    manager.m_supportUrl = c.support;
    manager.m_requirementsUrl = c.requirements;
    bool first = false, second = false, docShown = false;
    step([&] {
      first = IsWindowVisible(item(1288));
      second = IsWindowVisible(item(1289));
      docShown = IsWindowVisible(item(1062));
    });
    press(IDOK);
    EXPECT_EQ(run(), 1u);
    EXPECT_EQ(first, c.first);
    EXPECT_EQ(second, c.second);
    EXPECT_EQ(docShown, c.doc != nullptr);
  }
}

// The row runs documentation, separator, requirements, separator, support. Right edges are
// exclusive, so right + 1 leaves one pixel free: if the first link ends at 90, the separator takes
// 91 to 92 and the next link starts at 93.
TEST_F(WizardPage, HelpLinksAreLaidOutOnePixelApart) {
  manager.m_documentationUrl = u"d.htm";
  manager.m_supportUrl = u"s.htm";
  manager.m_requirementsUrl = u"r.htm";
  RECT doc{}, sep1{}, req{}, sep2{}, sup{};
  std::u16string label;
  step([&] {
    doc = childRect(1062);
    sep1 = childRect(1288);
    req = childRect(1201);
    sep2 = childRect(1289);
    sup = childRect(1063);
  });
  press(IDOK);
  EXPECT_EQ(run(), 1u);
  EXPECT_EQ(doc.left, 10);
  EXPECT_GT(doc.right - doc.left, 20);
  EXPECT_NE(doc.right - doc.left, 100);  // fitted to "Documentation", not the template's width
  EXPECT_EQ(sep1.left, doc.right + 1);
  EXPECT_EQ(sep1.right - sep1.left, 1);
  EXPECT_EQ(req.left, sep1.right + 1);
  EXPECT_EQ(sep2.left, req.right + 1);
  EXPECT_EQ(sup.left, sep2.right + 1);
  for (const RECT& r : {doc, req, sup, sep2}) EXPECT_EQ(r.top, sep1.top);
}

class HelpLinks : public WizardPage {
 protected:
  // Opens the documentation link (a command from the link, or Enter on it).
  std::u16string open(bool withEnter = false) {
    manager.m_documentationUrl = docUrl;
    if (withEnter) {
      // Posted, so the key passes through the message loop like a real keystroke. The click below
      // goes straight to the page as a command.
      step([this] { PostMessageW(item(1062), WM_KEYDOWN, VK_RETURN, 0); });
    } else {
      step([this] {
        SendMessageW(page(), WM_COMMAND, MAKEWPARAM(1062, BN_CLICKED), reinterpret_cast<LPARAM>(item(1062)));
      });
    }
    press(IDOK);
    EXPECT_EQ(run(), 1u);
    auto opens = wintest::shellOpens();
    // The latest open is the one returned, so a test can change the manager and call open() again.
    return opens.empty() ? u"" : opens.back().file;
  }
  const WCHAR* docUrl = u"docs\\guide.htm";
};

TEST_F(HelpLinks, LocalCopyIsPreferredWhileOnline) {
  wintest::setConnectedState(true, INTERNET_CONNECTION_LAN);
  const std::u16string local = makeFile("docs/guide.htm");
  EXPECT_EQ(open(), local);
  EXPECT_EQ(tracked("wpDocumentationLinkClicked").size(), 1u);
}

// Both placeholders must be replaced, not just the first. Opening with Enter has to be tracked as
// a link click too.
TEST_F(HelpLinks, OnlineUrlGetsTheLanguage) {
  wintest::setConnectedState(true, INTERNET_CONNECTION_LAN);
  docUrl = u"https://help.example/%wizhostlang%/guide/%wizhostlang%.htm";
  EXPECT_EQ(open(true), u"https://help.example/ENU/guide/ENU.htm");
  EXPECT_EQ(tracked("wpDocumentationLinkClicked").size(), 1u);
}

// The link's own offline document comes first. Once that is null, the default page in the
// manager's Wizstrings path is opened instead.
TEST_F(HelpLinks, OfflineTheLinksDocumentOrTheDefaultPage) {
  docUrl = u"https://help.example/guide.htm";
  manager.m_documentationOffline = u"offline\\guide.htm";
  const std::u16string document = makeFile("offline/guide.htm");
  EXPECT_TRUE(PathFileExistsW(open().c_str()));
  EXPECT_EQ(wintest::shellOpens().back().file, document);
  manager.m_documentationOffline = nullptr;
  manager.m_defaultOfflinePage = u"offline.htm";
  const std::u16string wizstrings = manager.GetWizstringsPath();
  EXPECT_EQ(open(), wizstrings + u"\\offline.htm");
}

// Calls the link handler on a dialog that is never shown, so the library is loaded by hand. It is
// declared before the dialog and therefore freed after it.
TEST_F(HelpLinks, HtmlTargetsFromTheResourceFolders) {
  CResourceLibrary resources;
  ASSERT_TRUE(resources.Load(ResourceLibraryPath(u"fetchwizardRes.dll").c_str()));
  context.m_resourceModule = resources.GetHandle();
  CContentPackLinkDialog dialog(&context);
  const std::u16string source = windowsPath(folder);
  makeFile("guide.htm");
  // A target with a query becomes a file address, since a plain path cannot carry one; without a
  // query the path itself is opened. The extension may be in either case, and web addresses pass
  // unchanged.
  dialog.OnHtmlLinkClicked(u"guide.htm?topic=2");
  EXPECT_EQ(wintest::shellOpens().back().file, u"file:///" + source + u"\\guide.htm?topic=2");
  dialog.OnHtmlLinkClicked(u"notes.HTML");
  EXPECT_EQ(wintest::shellOpens().back().file, source + u"\\notes.HTML");
  dialog.OnHtmlLinkClicked(u"https://site.example/page.htm");
  EXPECT_EQ(wintest::shellOpens().back().file, u"https://site.example/page.htm");
  const size_t opens = wintest::shellOpens().size();
  dialog.OnHtmlLinkClicked(u"readme.txt");
  EXPECT_EQ(wintest::shellOpens().size(), opens);
  EXPECT_EQ(dialog.OnHtmlNotify1(0, 0), 0);
  EXPECT_EQ(dialog.OnHtmlNotify4(1, 2), 0);
}

// 31 is the shell's code for a file type with no associated program, which leads to the warning.
TEST_F(HelpLinks, PdfWithoutAProgramShowsTheWarning) {
  CResourceLibrary resources;
  ASSERT_TRUE(resources.Load(ResourceLibraryPath(u"fetchwizardRes.dll").c_str()));
  context.m_resourceModule = resources.GetHandle();
  CContentPackLinkDialog dialog(&context);
  wintest::queueShellResult(31);
  dialog.OnHtmlLinkClicked(u"manual.PDF");
  ASSERT_EQ(wintest::messageBoxes().size(), 1u);
  EXPECT_EQ(wintest::messageBoxes()[0].caption, u"Content packs");
  EXPECT_EQ(wintest::messageBoxes()[0].type, static_cast<UINT>(MB_ICONWARNING));
  EXPECT_EQ(wintest::messageBoxes()[0].text.substr(0, 13), u"No program is");
  // Another failure tries again beside the executable; its 31 warns too.
  wintest::queueShellResult(2);
  wintest::queueShellResult(31);
  dialog.OnHtmlLinkClicked(u"manual.pdf");
  // One open for the first link and two for this one: the failed try and the one beside the
  // executable.
  EXPECT_EQ(wintest::shellOpens().size(), 3u);
  EXPECT_EQ(wintest::messageBoxes().size(), 2u);
  // Opened: no warning.
  dialog.OnHtmlLinkClicked(u"manual.pdf");
  EXPECT_EQ(wintest::messageBoxes().size(), 2u);
}

// Samples one point in each of five area images, then the page image and a button. The expected
// colours are opaque ARGB values.
TEST_F(WizardPage, PaintingDrawsTheAreaImagesAndThePageImage) {
  std::u16string file = gradientPath();
  // The context holds only a pointer, so the string must live until run() returns.
  context.m_imageFile = file.c_str();
  uint32_t a = 0, b = 0, c = 0, d = 0, e = 0, pageImage = 0, button = 0;
  bool drewA = false;
  step([&] {
    HWND p = page();
    a = ui::windowPixel(p, 320, 30);
    b = ui::windowPixel(p, 80, 200);
    c = ui::windowPixel(p, 170, 65);
    d = ui::windowPixel(p, 600, 400);
    e = ui::windowPixel(p, 635, 475);
    pageImage = ui::windowPixel(p, 165, 115);
    UpdateWindow(item(IDOK));
    button = ui::windowPixel(item(IDOK), 1, 1);
    // A pixel does not tell how image A was drawn, so the recorded calls are searched for one
    // image covering the full 640 by 60 strip.
    for (const auto& call : ui::drawCalls(p))
      if (call.kind == ui::DrawKind::GdiplusImage && call.rect.left == 0 && call.rect.top == 0 &&
          call.rect.right == 640 && call.rect.bottom == 60)
        drewA = true;
  });
  press(IDOK);
  EXPECT_EQ(run(), 1u);
  EXPECT_EQ(a, 0xFFCC0000u);
  EXPECT_EQ(b, 0xFF00CC00u);
  EXPECT_EQ(c, 0xFF0000CCu);
  EXPECT_EQ(d, 0xFFCCCC00u);
  EXPECT_EQ(e, 0xFF00CCCCu);
  EXPECT_EQ(button, 0xFF00CCCCu);  // the part of image E under the button
  EXPECT_NE(pageImage, 0u);
  EXPECT_NE(pageImage, 0xFF808080u);  // the page's own image, not the default
  EXPECT_TRUE(drewA);
}

TEST_F(WizardPage, DefaultPageImageIsDrawnAndNeverDeleted) {
  // The image file appears only while the page is up: the page drew the
  // UI manager's default image and must not delete it.
  const std::u16string file = windowsPath(folder / "later.png");
  context.m_imageFile = file.c_str();
  uint32_t pixel = 0;
  // The pixel is read before the file is copied in, and the file then exists when the page closes.
  // Deleting must depend on which image was loaded, not on whether the file is there.
  step([&] {
    pixel = ui::windowPixel(page(), 165, 115);
    std::filesystem::copy_file(gradientHostPath(), folder / "later.png");
  });
  press(IDOK);
  EXPECT_EQ(run(), 1u);
  EXPECT_EQ(pixel, 0xFF808080u);
  EXPECT_EQ(defaultImage->GetWidth(), 100u);  // still alive (the sanitizer checks)
}

// The reverse case: the page loads its own image and then the file vanishes. The image still
// belongs to the page and must go with it, while the default image stays.
TEST_F(WizardPage, OwnPageImageIsDeletedWhenItsFileIsGone) {
  std::filesystem::copy_file(gradientHostPath(), folder / "own.png");
  const std::u16string file = windowsPath(folder / "own.png");
  context.m_imageFile = file.c_str();
  const size_t before = ui::liveGdiObjects();
  step([&] { std::filesystem::remove(folder / "own.png"); });
  press(IDOK);
  EXPECT_EQ(run(), 1u);
  EXPECT_EQ(ui::liveGdiObjects(), before);  // fonts and icons went with the page
  EXPECT_EQ(defaultImage->GetWidth(), 100u);
}

TEST_F(WizardPage, ContentPackLinkIsBlueBoldAndOpensTheAddress) {
  registerBrowser();
  COLORREF color = 0;
  LONG weight = 0;
  // Starts as true, so the test fails if the text is never drawn; the zero colour and weight do
  // the same.
  bool underline = true;
  step([&] {
    UpdateWindow(item(1003));
    for (const auto& call : ui::drawCalls(item(1003)))
      if (call.kind == ui::DrawKind::Text && call.text == u"Get content packs online") {
        color = call.color;
        weight = call.fontWeight;
        underline = call.underline;
      }
    // Press and release at one point inside the link make a click. Both are posted, so the message
    // loop handles them after this step.
    PostMessageW(item(1003), WM_LBUTTONDOWN, 0, MAKELPARAM(3, 3));
    PostMessageW(item(1003), WM_LBUTTONUP, 0, MAKELPARAM(3, 3));
  });
  press(IDOK);
  EXPECT_EQ(run(), 1u);
  // COLORREF keeps blue in its third byte, so 0x00FF0000 is pure blue, not red.
  EXPECT_EQ(color, 0x00FF0000u);
  EXPECT_EQ(weight, FW_BOLD);
  EXPECT_FALSE(underline);
  expectContentPacksPageOpened();
}

// All six tries fail, but unlike a missing fetchwizardRes.dll this does not end the page: the box
// appears and Next still works.
TEST_F(WizardPage, MissingWizstringsShowsTheBoxAndThePageGoesOn) {
  wintest::useManualClock(0, 0);
  wintest::failNextLoad(u"Wizstrings.dll", ERROR_MOD_NOT_FOUND, 6);
  press(IDOK);
  EXPECT_EQ(run(), 1u);
  ASSERT_EQ(wintest::messageBoxes().size(), 1u);
  EXPECT_NE(wintest::messageBoxes()[0].text.find(u"Wizstrings.dll"), std::u16string::npos);
}

// Answering 1 tells Windows to cancel AutoPlay. The null brush paints nothing, so it does not
// cover the images behind.
TEST_F(WizardPage, ReflectsColoursAndRefusesAutoPlay) {
  LRESULT autoplay = 0, dialogBrush = 0;
  bool cursorKept = false;
  step([&] {
    autoplay = SendMessageW(page(), RegisterWindowMessageW(u"QueryCancelAutoPlay"), 0, 0);
    dialogBrush = SendMessageW(page(), WM_CTLCOLORDLG, 0, reinterpret_cast<LPARAM>(page()));
    // Must be alive during the send: TRUE stops Windows from setting its own cursor, which keeps
    // the wait cursor on screen.
    CPersistentWaitCursor wait;
    cursorKept = SendMessageW(page(), WM_SETCURSOR, reinterpret_cast<WPARAM>(page()), 0) == TRUE;
  });
  press(IDOK);
  EXPECT_EQ(run(), 1u);
  EXPECT_EQ(autoplay, 1);
  EXPECT_EQ(dialogBrush, reinterpret_cast<LRESULT>(GetStockObject(NULL_BRUSH)));
  EXPECT_TRUE(cursorKept);
}

// Runs the page once with an icon file and once with null, where the framework supplies the icons;
// both must come in 16 and 32 pixels.
TEST_F(WizardPage, IconsComeFromTheIconFileOrTheFramework) {
  const char* source = std::getenv("HF_SOURCE_DIR");
  const std::u16string iconFile =
      standin::win::toWindowsPath(std::string(source ? source : ".") + "/standin/setupfw/testdata/icon.png");
  for (const WCHAR* file : {iconFile.c_str(), static_cast<const WCHAR*>(nullptr)}) {
    uiManager.m_iconFile = file;
    SIZE small{}, big{};
    step([&] {
      // Measured inside the step, because the icons are destroyed with the page.
      small = ui::iconSize(reinterpret_cast<HICON>(SendMessageW(page(), WM_GETICON, ICON_SMALL, 0)));
      big = ui::iconSize(reinterpret_cast<HICON>(SendMessageW(page(), WM_GETICON, ICON_BIG, 0)));
    });
    press(IDOK);
    EXPECT_EQ(run(), 1u);
    EXPECT_EQ(small.cx, 16);
    EXPECT_EQ(small.cy, 16);
    EXPECT_EQ(big.cx, 32);
    EXPECT_EQ(big.cy, 32);
  }
  EXPECT_EQ(ui::liveGdiObjects(), 0u);  // the icons went with the pages
}
