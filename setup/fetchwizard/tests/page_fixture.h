// A setup manager, UI manager and page context for the page tests, with
// clean window, drawing, framework and platform state around each test.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <climits>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>

#include "setup/fetchwizard/contentpacklink.h"
#include "setup/fetchwizard/module.h"
#include "setupfw/framework/wizhost.h"
#include "setupfw/gdiplus/gdiplus.h"
#include "standin/setupfw/testing_framework.h"
#include "standin/setupfw/testing_gdi.h"
#include "standin/setupfw/testing_user.h"
#include "standin/win/kernel32/paths/pathmap.h"
#include "standin/win/testing.h"
#include "win/registry.h"

namespace pagetest {

namespace ui = standin::setupfw::test;
namespace wintest = standin::win::test;

// The folder of the running program, taken from the length that readlink returns because it writes
// no terminator; an empty string when the link cannot be read.
inline std::string binFolder() {
  char buf[PATH_MAX];
  ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
  return std::filesystem::path(std::string(buf, n > 0 ? static_cast<size_t>(n) : 0)).parent_path().string();
}

// Falls back to the current folder when HF_SOURCE_DIR is not set.
inline std::string gradientHostPath() {
  const char* source = std::getenv("HF_SOURCE_DIR");
  return std::string(source ? source : ".") + "/standin/setupfw/testdata/gradient.png";
}
inline std::u16string gradientPath() { return standin::win::toWindowsPath(gradientHostPath()); }

// A bitmap of one colour.
inline std::unique_ptr<Gdiplus::Bitmap> solid(int w, int h, uint32_t rgb) {
  auto bitmap = std::make_unique<Gdiplus::Bitmap>(w, h);
  Gdiplus::Graphics g(bitmap.get());
  // The top byte is forced to FF, so the colour is opaque: 0xCC0000 becomes 0xFFCC0000.
  g.Clear(Gdiplus::Color(static_cast<Gdiplus::ARGB>(0xFF000000u | rgb)));
  return bitmap;
}

class PageTest : public ::testing::Test {
 protected:
  // Runs before and after each test, so a test neither meets state left by others nor leaves its
  // own behind.
  static void resetState() {
    ui::resetWindows();
    ui::resetGdi();
    ui::resetFramework();
    wintest::resetUserInterface();
    wintest::resetProcesses();
    wintest::resetModules();
    wintest::resetRegistry();
  }
  void SetUp() override {
    resetState();
    // The module object is global and outlives a test, so only the first test that finds it
    // without a loop map initialises it.
    if (!_Module.HasLoopMap()) _Module.Init(nullptr, nullptr);
    // The process id and the test's name keep runs that go on at the same time out of each other's
    // files.
    folder = std::filesystem::temp_directory_path() / ("fetchwizard_pages_" + std::to_string(getpid()) + "_" +
                                                       ::testing::UnitTest::GetInstance()->current_test_info()->name());
    // An earlier run with the same process id may have left the folder behind.
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    ui::setSourceResourceFolder(windowsPath(folder));
    // The UI manager gets plain pointers; the fixture keeps ownership of the images.
    uiManager.m_imageA = imageA.get();
    uiManager.m_imageB = imageB.get();
    uiManager.m_imageC = imageC.get();
    uiManager.m_defaultPageImage = defaultImage.get();
    uiManager.m_imageD = imageD.get();
    uiManager.m_imageE = imageE.get();
    manager.m_uiManager = &uiManager;
    manager.m_title = u"Product Setup";
    manager.m_setupMode = 1;
    manager.m_uiLocale = u"en-US";
    manager.m_cancellingAllowed = true;
    context.m_setupManager = &manager;
    context.m_hasPreviousPage = 1;
  }
  void TearDown() override {
    // The windows go first, while the managers and the framework state that their handlers may use
    // are still there.
    for (HWND w : ui::topLevelWindows()) DestroyWindow(w);
    resetState();
    // A test may have switched to the manual clock, which must not stay on for the next one.
    wintest::useRealClock();
    std::filesystem::remove_all(folder);
  }

  static std::u16string windowsPath(const std::filesystem::path& p) { return standin::win::toWindowsPath(p.string()); }
  // A file below the test's source resource folder.
  std::u16string makeFile(const std::string& name, const std::string& content = "x") {
    const auto path = folder / name;
    // The name may contain subfolders, which are made here.
    std::filesystem::create_directories(path.parent_path());
    // The temporary stream closes at the end of the statement, so the content is written before
    // the path is returned.
    std::ofstream(path) << content;
    return windowsPath(path);
  }
  // A step of the scripted input.
  static void step(std::function<void()> f) { ui::script(std::move(f)); }
  // A click of the page's button (a command with the button's handle).
  void press(int id) {
    // The page window is looked up when the step runs, not when it is scripted, so a press can be
    // scripted before the page exists.
    step([this, id] { SendMessageW(GetDlgItem(manager.m_pageWindow, id), BM_CLICK, 0, 0); });
  }
  HWND page() const { return manager.m_pageWindow; }
  HWND item(int id) const { return GetDlgItem(manager.m_pageWindow, id); }
  RECT childRect(int id) const {
    RECT r{};
    GetWindowRect(item(id), &r);
    // The window rectangle is in screen coordinates. Mapping it as two points from the screen
    // turns both corners into page coordinates.
    MapWindowPoints(nullptr, page(), reinterpret_cast<LPPOINT>(&r), 2);
    return r;
  }
  // The Usetrack calls of one name.
  static std::vector<ui::UsetrackCall> tracked(const std::string& name) {
    std::vector<ui::UsetrackCall> out;
    for (const auto& c : ui::usetrackCalls())
      if (c.name == name) out.push_back(c);
    return out;
  }
  static std::vector<std::string> managerCallNames() {
    std::vector<std::string> out;
    for (const auto& c : ui::setupManagerCalls()) out.push_back(c.name);
    return out;
  }
  // Registers a browser whose command takes the target in quotes.
  static void registerBrowser() {
    HKEY key = nullptr;
    // An ASSERT returns from this helper only; the calling test goes on after the recorded
    // failure.
    ASSERT_EQ(RegCreateKeyExW(HKEY_CLASSES_ROOT, u"http\\shell\\open\\command", 0, nullptr, 0,
                              KEY_WRITE | KEY_WOW64_64KEY, nullptr, &key, nullptr),
              ERROR_SUCCESS);
    const std::u16string command = u"C:\\Browser\\browser.exe \"%1\"";
    // The null name writes the key's default value. The size is in bytes and includes the
    // terminator: 27 characters give 28 * 2 = 56.
    RegSetValueExW(key, nullptr, 0, REG_SZ, reinterpret_cast<const BYTE*>(command.c_str()),
                   static_cast<DWORD>((command.size() + 1) * sizeof(WCHAR)));
    RegCloseKey(key);
  }

  // The registered browser was started once, with the content-pack address
  // as its one argument.
  static void expectContentPacksPageOpened() {
    const auto starts = wintest::processStarts();
    // Stops here when nothing was started, so the next line does not index an empty list.
    ASSERT_EQ(starts.size(), 1u);
    // The address is expected without the quotes of the registered command and with a space after
    // it.
    EXPECT_EQ(starts[0].commandLine, std::u16string(u"C:\\Browser\\browser.exe ") + kContentPacksAddress + u" ");
  }

  std::filesystem::path folder;
  // Each image has its own colour, so a pixel tells which one was drawn.
  std::unique_ptr<Gdiplus::Bitmap> imageA = solid(640, 60, 0xCC0000), imageB = solid(160, 360, 0x00CC00),
                                   imageC = solid(480, 50, 0x0000CC), imageD = solid(480, 60, 0xCCCC00),
                                   imageE = solid(640, 60, 0x00CCCC), defaultImage = solid(100, 50, 0x808080);
  // The order of the members matters: the context points to the manager, that to the UI manager,
  // and that to the images. They are destroyed in reverse, so none of them outlives what it points
  // to.
  CUiManager uiManager;
  CSetupManager manager;
  PageContext context;
};

}  // namespace pagetest
