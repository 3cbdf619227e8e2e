// Test interface of the headless windows: the scripted input GetMessageW
// takes when a queue is empty, the screen, and a view of the window tree.
// Deliverables never include this header.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "setupfw/user/winuser.h"

namespace standin::setupfw::test {

// Forgets every window (without sending it a message: tests destroy their
// windows themselves), registered classes, queues, the script,
// focus and capture, and restores the default screen (1920 x 1080, work
// area 1920 x 1040) and cursor position.
void resetWindows();

// A step GetMessageW runs when the caller's queue is empty and nothing needs
// painting; steps run in order, each once.
void script(std::function<void()> step);
// Steps that post input: a left click at the centre of a window (press and
// release; nothing reaches a disabled or hidden window), a key press (down
// and up) to a window, and any message.
void scriptClick(HWND hWnd);
void scriptKey(HWND hWnd, WPARAM virtualKey);
void scriptPost(HWND hWnd, UINT message, WPARAM wParam = 0, LPARAM lParam = 0);
// Whether a GetMessageW found the script exhausted (and returned -1) since
// the last reset, and how many steps are left.
bool scriptRanOut();
size_t scriptLeft();

void setScreen(const RECT& screen, const RECT& workArea);
void setCursorPos(POINT screenPoint);
// The classes InitCommonControlsEx was asked for so far.
DWORD commonControlsRegistered();
// The top-level windows, in creation order.
std::vector<HWND> topLevelWindows();

}  // namespace standin::setupfw::test
