// The process-wide state of the headless windows: the window records, the
// registered classes, the per-thread message queues and the test's script.
// Internal to the setup framework stand-in.
#pragma once

#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "setupfw/user/winuser.h"

namespace standin::setupfw::user {

struct WindowClass {
  std::u16string name;  // as registered
  WNDPROC proc = nullptr;
  HCURSOR cursor = nullptr;
  HBRUSH background = nullptr;
  HINSTANCE instance = nullptr;
  bool builtIn = false;
};

struct Window {
  HWND handle = nullptr;
  std::u16string className;
  WNDPROC proc = nullptr;
  DWORD style = 0, exStyle = 0;
  std::u16string text;
  HWND parent = nullptr;  // child windows only
  HWND owner = nullptr;   // top-level windows only
  std::vector<HWND> children;  // in creation order, which is the tab order
  RECT rect{};  // child: in the parent's client coordinates; top-level: screen
  int id = 0;
  HINSTANCE instance = nullptr;
  LONG_PTR userData = 0;
  std::map<int, LONG_PTR> dialogValues;  // DWLP_MSGRESULT, DWLP_DLGPROC, DWLP_USER
  HFONT font = nullptr;
  HICON icons[2] = {nullptr, nullptr};
  bool dialog = false;
  bool dialogEnded = false;
  INT_PTR dialogResult = 0;
  bool needsPaint = false;
  bool erase = false;
  RECT update{};
  bool pressed = false;  // a button with the mouse pressed on it
  bool destroying = false;
  DWORD thread = 0;
};

struct Queue {
  std::deque<MSG> posted;
  bool quit = false;
  int quitCode = 0;
};

struct State {
  std::map<HWND, std::shared_ptr<Window>> windows;
  std::vector<HWND> topLevel;  // in creation order
  std::vector<WindowClass> classes;
  std::map<DWORD, Queue> queues;
  std::deque<std::function<void()>> script;
  bool scriptRanOut = false;
  std::vector<std::u16string> registeredMessages;
  HWND focus = nullptr;
  HWND capture = nullptr;
  uintptr_t nextHandle = 0x20000;
  RECT screen{0, 0, 1920, 1080};
  RECT workArea{0, 0, 1920, 1040};
  POINT cursor{0, 0};
  DWORD commonControls = 0;
};

// Guards State. Never held while a window procedure runs.
std::recursive_mutex& lock();
State& state();

// The window record, or null for a handle that is not (or no longer) a window.
std::shared_ptr<Window> find(HWND hWnd);
// Like find, setting ERROR_INVALID_WINDOW_HANDLE when there is none.
std::shared_ptr<Window> require(HWND hWnd);
// The screen position of a window's client origin.
POINT clientOrigin(const Window& w);
// The built-in and registered class of that name (no case), or null.
std::optional<WindowClass> findClass(std::u16string_view name);
void registerBuiltInClasses();
// Posts to the thread that owns the window (the caller's for NULL).
void post(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam);
// Tells the parent of a child control about it: WM_COMMAND with the
// control's id, the code and its handle.
void notifyParent(HWND control, WORD code);

}  // namespace standin::setupfw::user
