/*
 * Tests the wizard's helpers for libraries, browser launches, quoting, strings, paths, locales,
 * cursors and fonts against a simulated Windows. A test sets up that system, for example with a
 * registry command or a load that must fail, calls the helper, and reads back the recorded loads,
 * process starts, shell opens or message boxes. Registry, records, clock and reported version are
 * shared by the whole process, so tests reset what they rely on. Launched command lines are split
 * again by a small parser, so quoting is judged by the arguments a program would receive.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <climits>
#include <filesystem>
#include <list>
#include <vector>

#include "setup/fetchwizard/browser.h"
#include "setup/fetchwizard/resourcelibrary.h"
#include "setup/fetchwizard/utilities.h"
#include "setupfw/gdi/wingdi.h"
#include "standin/setupfw/testing_user.h"
#include "standin/win/kernel32/paths/pathmap.h"
#include "standin/win/testing.h"
#include "win/processthreads.h"
#include "win/registry.h"
#include "win/system.h"
#include "win/winnls.h"

namespace wintest = standin::win::test;

namespace {

// Finds a file beside the running test program. readlink adds no null, so its returned length is
// used; on failure only the bare name is left.
std::u16string binPath(const char* name) {
  char buf[PATH_MAX];
  ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
  const auto folder = std::filesystem::path(std::string(buf, n > 0 ? static_cast<size_t>(n) : 0)).parent_path();
  return standin::win::toWindowsPath((folder / name).string());
}

// A command line split into arguments by the Windows rules.
std::vector<std::u16string> splitCommandLine(std::u16string_view line) {
  // Each outer round collects one argument up to a blank outside quotes. Blanks at the end add no
  // argument.
  std::vector<std::u16string> args;
  size_t i = 0;
  while (i < line.size()) {
    while (i < line.size() && (line[i] == u' ' || line[i] == u'\t')) ++i;
    if (i >= line.size()) break;
    std::u16string arg;
    bool quoted = false;
    while (i < line.size() && (quoted || (line[i] != u' ' && line[i] != u'\t'))) {
      size_t backslashes = 0;
      while (i < line.size() && line[i] == u'\\') ++backslashes, ++i;
      // Backslashes are special only before a quote. Each pair gives one backslash, and an odd one
      // left over makes the quote literal: three and a quote give one backslash and a quote
      // character, two and a quote give one backslash and open or close the quoted part.
      if (i < line.size() && line[i] == u'"') {
        arg.append(backslashes / 2, u'\\');
        if (backslashes % 2) {
          arg += u'"';
        } else if (quoted && i + 1 < line.size() && line[i + 1] == u'"') {
          arg += u'"';
          ++i;
        } else {
          quoted = !quoted;
        }
        ++i;
      } else {
        arg.append(backslashes, u'\\');
        // The backslashes may have run up to a blank or the end of the line, so both are tested
        // again; otherwise an unquoted path ending in a backslash would swallow the space after
        // it.
        if (i < line.size() && (quoted || (line[i] != u' ' && line[i] != u'\t'))) arg += line[i++];
      }
    }
    args.push_back(arg);
  }
  return args;
}

// Clears the registry and process records before and after each test, so no browser command or
// start carries over.
class Browser : public ::testing::Test {
 protected:
  void SetUp() override {
    wintest::resetRegistry();
    wintest::resetProcesses();
  }
  void TearDown() override {
    wintest::resetRegistry();
    wintest::resetProcesses();
  }
  // Writes the default value of the http open command; a second call replaces it. A failed
  // assertion leaves this helper only, not the calling test.
  void registerBrowser(const std::u16string& command) {
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyExW(HKEY_CLASSES_ROOT, u"http\\shell\\open\\command", 0, nullptr, 0,
                              KEY_WRITE | KEY_WOW64_64KEY, nullptr, &key, nullptr),
              ERROR_SUCCESS);
    // The size of a REG_SZ value is in bytes and includes the terminating null.
    RegSetValueExW(key, nullptr, 0, REG_SZ, reinterpret_cast<const BYTE*>(command.c_str()),
                   static_cast<DWORD>((command.size() + 1) * sizeof(WCHAR)));
    RegCloseKey(key);
  }
  std::u16string launched(const std::u16string& target) {
    LaunchDefaultBrowser(target.c_str());
    auto starts = wintest::processStarts();
    return starts.empty() ? u"" : starts.back().commandLine;
  }
};

}  // namespace

// Windows paths ignore case, so the second Load must recognise the library it already holds.
TEST(ResourceLibrary, SamePathInAnotherCaseLoadsOnce) {
  wintest::resetModules();
  CResourceLibrary library;
  const std::u16string path = binPath("hftestres.dll");
  ASSERT_TRUE(library.Load(path.c_str()));
  std::u16string upper = path;
  for (char16_t& c : upper)
    if (c >= u'a' && c <= u'z') c = static_cast<char16_t>(c - 32);
  ASSERT_TRUE(library.Load(upper.c_str()));
  EXPECT_EQ(wintest::moduleLoads().size(), 1u);
  EXPECT_NE(library.GetHandle(), nullptr);
  library.Free();
  EXPECT_EQ(library.GetHandle(), nullptr);
  EXPECT_TRUE(library.GetPath().empty());
}

// The clock is moved by hand, so the waits cost no real time. Six tries have five waits between
// them, which take the tick count from 1000 to 6000 before the box appears.
TEST(ResourceLibrary, SixTriesASecondApartThenTheBox) {
  wintest::resetModules();
  wintest::resetUserInterface();
  wintest::useManualClock(0, 1000);
  CResourceLibrary library;
  const std::u16string good = binPath("hftestres.dll");
  ASSERT_TRUE(library.Load(good.c_str()));
  const std::u16string missing = binPath("nosuchres.dll");
  EXPECT_FALSE(library.Load(missing.c_str()));
  EXPECT_EQ(library.GetHandle(), nullptr);  // the earlier library was freed
  EXPECT_EQ(GetTickCount(), 1000u + 5 * 1000u);
  // Failed tries count as loads too: one for the good library, six for the missing one.
  EXPECT_EQ(wintest::moduleLoads().size(), 1u + 6u);
  auto boxes = wintest::messageBoxes();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].caption, u"Error");
  EXPECT_EQ(boxes[0].type, static_cast<UINT>(MB_OK));
  EXPECT_EQ(boxes[0].owner, nullptr);
  EXPECT_EQ(boxes[0].text, u"Failed to load " + missing + u" (126)!");
  // A library that appears on the fourth try is loaded without a box.
  wintest::failNextLoad(u"hftestres.dll", ERROR_MOD_NOT_FOUND, 3);
  EXPECT_TRUE(library.Load(good.c_str()));
  EXPECT_EQ(wintest::messageBoxes().size(), 1u);
  wintest::useRealClock();
  wintest::resetUserInterface();
}

// The placeholder is replaced together with its own quotes, and the target gets new ones only if
// it needs them: the path with a blank does, the address does not.
TEST_F(Browser, QuotedPlaceholderIsReplacedByTheQuotedTarget) {
  registerBrowser(u"\"C:\\Program Files\\Browser\\browser.exe\" -osint -url \"%1\"");
  EXPECT_EQ(launched(u"C:\\My Docs\\page.htm"),
            u"\"C:\\Program Files\\Browser\\browser.exe\" -osint -url \"C:\\My Docs\\page.htm\" ");
  EXPECT_EQ(launched(u"https://example.invalid/packs"),
            u"\"C:\\Program Files\\Browser\\browser.exe\" -osint -url https://example.invalid/packs ");
  auto starts = wintest::processStarts();
  EXPECT_EQ(starts.back().creationFlags, static_cast<DWORD>(CREATE_DEFAULT_ERROR_MODE));
  EXPECT_EQ(starts.back().showWindow, SW_SHOW);
  EXPECT_FALSE(starts.back().inheritHandles);
  EXPECT_TRUE(wintest::shellOpens().empty());
}

// Crosses four registrations with five targets and splits each launched line again. targetIndex
// counts from the program at 0, so a target appended after -nohome is argument 2.
TEST_F(Browser, TargetStaysOneArgumentWhateverTheRegistration) {
  struct Case {
    std::u16string command;
    size_t targetIndex;
  } cases[] = {
      {u"\"C:\\b\\browser.exe\" \"%1\"", 1},
      {u"C:\\b\\browser.exe %1 -new", 1},          // a bare placeholder
      {u"\"C:\\b\\browser.exe\" -nohome", 2},      // none: appended
      {u"\"C:\\b\\browser.exe\" --url=\"%1\"", 1},
  };
  const std::u16string targets[] = {u"https://example.invalid/a", u"C:\\My Docs\\a b.htm",
                                    u"C:\\x\\say \"hi\".htm", u"C:\\end with\\", u"tab\there"};
  for (const Case& c : cases) {
    registerBrowser(c.command);
    for (const std::u16string& target : targets) {
      const std::u16string line = launched(target);
      const auto args = splitCommandLine(line);
      ASSERT_GT(args.size(), c.targetIndex) << std::string(line.begin(), line.end());
      // With --url= the quotes open in the middle of an argument, so prefix and target come out of
      // the split as one.
      const std::u16string expected = c.command.find(u"--url=") != std::u16string::npos ? u"--url=" + target : target;
      EXPECT_EQ(args[c.targetIndex], expected) << std::string(line.begin(), line.end());
      EXPECT_EQ(line.find(u"%1"), std::u16string::npos);
    }
  }
  registerBrowser(u"b.exe %1 \"%1\"");  // every placeholder is replaced
  EXPECT_EQ(launched(u"x"), u"b.exe x x ");
}

// Takes both ways to the shell: no registered command, then a command whose process fails to
// start.
TEST_F(Browser, NoCommandOrAFailedStartOpensWithTheShell) {
  LaunchDefaultBrowser(u"https://example.invalid/packs");
  EXPECT_TRUE(wintest::processStarts().empty());
  registerBrowser(u"\"C:\\b\\browser.exe\" \"%1\"");
  wintest::failNextProcessStart(ERROR_FILE_NOT_FOUND);
  wintest::queueShellResult(2);  // its result is not looked at
  EXPECT_EQ(LaunchDefaultBrowser(u"https://example.invalid/packs"), 0);
  auto opens = wintest::shellOpens();
  ASSERT_EQ(opens.size(), 2u);
  for (const auto& open : opens) {
    EXPECT_EQ(open.operation, u"open");
    EXPECT_EQ(open.file, u"https://example.invalid/packs");
    EXPECT_EQ(open.parameters, u"");
    EXPECT_EQ(open.show, SW_SHOWNORMAL);
  }
  EXPECT_EQ(GetDefaultBrowserCommand(), u"\"C:\\b\\browser.exe\" \"%1\"");
  // Comes to 424 characters, which must be returned whole.
  const std::u16string longCommand = u"\"C:\\b\\browser.exe\" " + std::u16string(400, u'x') + u" \"%1\"";
  registerBrowser(longCommand);  // longer than the first buffer
  EXPECT_EQ(GetDefaultBrowserCommand(), longCommand);
}

// Backslashes are doubled only before a quote, the closing one included, so the folder ends in
// two. In the last case one backslash and a quote become three backslashes and a quote: two for
// the backslash, one to escape the quote.
TEST(QuoteArgument, WindowsRules) {
  EXPECT_EQ(QuoteCommandLineArgument(u"plain"), u"plain");
  EXPECT_EQ(QuoteCommandLineArgument(u"a b"), u"\"a b\"");
  EXPECT_EQ(QuoteCommandLineArgument(u"say \"hi\""), u"\"say \\\"hi\\\"\"");
  EXPECT_EQ(QuoteCommandLineArgument(u"C:\\dir with\\"), u"\"C:\\dir with\\\\\"");
  EXPECT_EQ(QuoteCommandLineArgument(u"a\\\"b"), u"\"a\\\\\\\"b\"");
}

// Trimming also drops empty pieces. Without it they are kept at the start and in the middle, but a
// delimiter at the end adds none: a;b; gives just a and b. With anyOf each delimiter character
// splits; otherwise the delimiter must match as a whole.
TEST(SplitString, Cases) {
  struct Case {
    std::u16string text, delimiter;
    bool anyOf, trim;
    std::list<std::u16string> expected;
  } cases[] = {
      {u" Segoe UI ; 9 ", u";", false, true, {u"Segoe UI", u"9"}},
      {u"a;;b", u";", false, false, {u"a", u"", u"b"}},
      {u"a;;b", u";", false, true, {u"a", u"b"}},
      {u"a;b;", u";", false, false, {u"a", u"b"}},
      {u";a", u";", false, false, {u"", u"a"}},
      {u"a,b;c", u",;", true, false, {u"a", u"b", u"c"}},
      {u"a,;c", u";,", false, false, {u"a,;c"}},
      {u"a::b::c", u"::", false, false, {u"a", u"b", u"c"}},
      {u"  ", u";", false, true, {}},
      {u"", u";", false, false, {}},
      {u"whole", u"", false, false, {u"whole"}},
  };
  for (const Case& c : cases) {
    std::list<std::u16string> pieces;
    SplitString(c.text.c_str(), c.delimiter.c_str(), pieces, c.anyOf, c.trim);
    EXPECT_EQ(pieces, c.expected) << std::string(c.text.begin(), c.text.end());
  }
  // Pieces are added to what the list already holds. A null text adds nothing; a null delimiter
  // adds the text as one piece.
  std::list<std::u16string> pieces{u"kept"};
  SplitString(nullptr, u";", pieces, false, true);
  SplitString(u"x", nullptr, pieces, false, true);
  EXPECT_EQ(pieces, (std::list<std::u16string>{u"kept", u"x"}));
}

TEST(Paths, AppendPathUnquotesAndJoins) {
  EXPECT_EQ(AppendPath(u"\"C:\\Setup Files\"", u"docs\\guide.htm"), u"C:\\Setup Files\\docs\\guide.htm");
  EXPECT_EQ(AppendPath(u"C:\\Setup\\", u"a.htm"), u"C:\\Setup\\a.htm");
  EXPECT_EQ(AppendPath(u"C:\\Setup", u""), u"C:\\Setup");
}

// An unknown name converts to 0, and its abbreviation is then whatever Windows gives for locale 0.
// The test asks for that value instead of assuming one.
TEST(Locale, AbbreviationsAndVersions) {
  EXPECT_TRUE(IsVistaOrLater());
  EXPECT_EQ(LocaleNameToLcid(u"en-US"), 0x0409u);
  EXPECT_EQ(GetLanguageAbbreviation(u"en-US"), u"ENU");
  EXPECT_EQ(GetLanguageAbbreviation(u"de-DE"), u"DEU");
  EXPECT_EQ(LocaleNameToLcid(u"xx-YY"), 0u);
  WCHAR whatZeroGives[10] = {};
  GetLocaleInfoW(0, LOCALE_SABBREVLANGNAME, whatZeroGives, 10);
  EXPECT_EQ(GetLanguageAbbreviation(u"xx-YY"), std::u16string(whatZeroGives));
  // Older Windows converts through a library that is not there: LCID 0.
  wintest::setOsVersion(5, 1, 2600);
  EXPECT_FALSE(IsVistaOrLater());
  EXPECT_EQ(LocaleNameToLcid(u"en-US"), 0u);
  wintest::resetOsVersion();
}

// The inner scope takes the count from 1 to 2 and back to 1, which is still active. Only the end
// of first brings it to 0 and restores the arrow.
TEST(WaitCursor, CountsLiveCursorsAndRestoresThePrevious) {
  wintest::resetUserInterface();
  const HCURSOR arrow = GetCursor();
  EXPECT_FALSE(CPersistentWaitCursor::IsWaitCursorActive());
  {
    CPersistentWaitCursor first;
    EXPECT_EQ(GetCursor(), LoadCursorW(nullptr, IDC_WAIT));
    {
      CPersistentWaitCursor second;
      EXPECT_TRUE(CPersistentWaitCursor::IsWaitCursorActive());
    }
    EXPECT_TRUE(CPersistentWaitCursor::IsWaitCursorActive());
  }
  EXPECT_FALSE(CPersistentWaitCursor::IsWaitCursorActive());
  EXPECT_EQ(GetCursor(), arrow);
}

TEST(Fonts, PageFontReachesEveryChildAndWeightsCopyTheFont) {
  standin::setupfw::test::resetWindows();
  HWND page = CreateWindowExW(0, u"#32770", u"", WS_POPUP, 0, 0, 100, 100, nullptr, nullptr, nullptr, nullptr);
  std::vector<HWND> children;
  for (int i = 0; i < 3; ++i)
    children.push_back(CreateWindowExW(0, u"Static", u"", WS_CHILD, 0, 0, 10, 10, page,
                                       reinterpret_cast<HMENU>(static_cast<intptr_t>(100 + i)), nullptr, nullptr));
  LOGFONTW lf{};
  lf.lfHeight = -12;
  lf.lfWeight = FW_NORMAL;
  HFONT pageFont = CreateFontIndirectW(&lf);
  ApplyPageFont(page, pageFont);
  for (HWND c : children) EXPECT_EQ(SendMessageW(c, WM_GETFONT, 0, 0), reinterpret_cast<LRESULT>(pageFont));

  HFONT owned = nullptr;
  Gdiplus::Font* twin = nullptr;
  // owned is still null here, so there is no earlier copy to delete, and the page font stays alive
  // for the other children. The caller owns the copy it gets back.
  ASSERT_TRUE(SetStaticFontWeight(children[0], FW_BOLD, owned, twin));
  LOGFONTW out{};
  GetObjectW(reinterpret_cast<HFONT>(SendMessageW(children[0], WM_GETFONT, 0, 0)), sizeof out, &out);
  EXPECT_EQ(out.lfWeight, FW_BOLD);
  EXPECT_EQ(out.lfQuality, CLEARTYPE_QUALITY);
  EXPECT_EQ(out.lfHeight, -12);
  HFONT first = owned;
  twin = new Gdiplus::Font(u"Segoe UI", 9);
  ASSERT_TRUE(SetStaticFontWeight(children[0], 600, owned, twin));
  EXPECT_NE(owned, first);
  EXPECT_EQ(twin, nullptr);
  EXPECT_EQ(GetObjectW(first, sizeof out, &out), 0);  // the earlier copy was deleted
  // This control was never given a font, so there is nothing to copy and the call fails.
  HWND bare = CreateWindowExW(0, u"Static", u"", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
  HFONT none = nullptr;
  EXPECT_FALSE(SetStaticFontWeight(bare, FW_BOLD, none, twin));
  DestroyWindow(bare);
  DestroyWindow(page);
  DeleteObject(owned);
  DeleteObject(pageFont);
}
