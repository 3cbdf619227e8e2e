/*
 * Drives the headless windows from a test. Steps are queued and run one at a time by GetMessageW
 * when it finds nothing to return; input steps post messages, which the same loop then delivers.
 * The other functions set or read the shared State under its lock.
 */
#include "standin/setupfw/testing_user.h"

#include "standin/setupfw/user/window_table.h"

namespace standin::setupfw::test {

using namespace standin::setupfw::user;

void resetWindows() {
  std::lock_guard g(lock());
  // Handles start again from the first value, so one kept from before the reset may name a new
  // window.
  state() = State{};
}

void script(std::function<void()> step) {
  std::lock_guard g(lock());
  state().script.push_back(std::move(step));
}

void scriptClick(HWND hWnd) {
  script([hWnd] {
    // Checked when the step runs, not when it is queued. An unusable target drops the click and
    // the script goes on.
    if (!IsWindow(hWnd) || !IsWindowEnabled(hWnd) || !IsWindowVisible(hWnd)) return;
    RECT r;
    GetClientRect(hWnd, &r);
    // The middle in client coordinates: (40, 10) for a window of 80 by 20.
    const LPARAM at = MAKELPARAM(r.right / 2, r.bottom / 2);
    POINT screen{r.right / 2, r.bottom / 2};
    ClientToScreen(hWnd, &screen);
    setCursorPos(screen);
    PostMessageW(hWnd, WM_MOUSEMOVE, 0, at);
    PostMessageW(hWnd, WM_LBUTTONDOWN, 1, at);
    PostMessageW(hWnd, WM_LBUTTONUP, 0, at);
  });
}

void scriptKey(HWND hWnd, WPARAM virtualKey) {
  script([hWnd, virtualKey] {
    PostMessageW(hWnd, WM_KEYDOWN, virtualKey, 1);
    PostMessageW(hWnd, WM_KEYUP, virtualKey, 1);
  });
}

void scriptPost(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam) {
  script([=] { PostMessageW(hWnd, message, wParam, lParam); });
}

bool scriptRanOut() {
  std::lock_guard g(lock());
  return state().scriptRanOut;
}

size_t scriptLeft() {
  std::lock_guard g(lock());
  return state().script.size();
}

void setScreen(const RECT& screen, const RECT& workArea) {
  std::lock_guard g(lock());
  state().screen = screen;
  state().workArea = workArea;
}

void setCursorPos(POINT screenPoint) {
  std::lock_guard g(lock());
  state().cursor = screenPoint;
}

DWORD commonControlsRegistered() {
  std::lock_guard g(lock());
  return state().commonControls;
}

std::vector<HWND> topLevelWindows() {
  std::lock_guard g(lock());
  return state().topLevel;
}

}  // namespace standin::setupfw::test
