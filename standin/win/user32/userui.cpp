// Message boxes and cursors without a screen: each message box is recorded
// and answered at once (by a queued answer or its default button), each
// cursor change is recorded.
#include "win/userui.h"

#include <cstdint>
#include <deque>
#include <iterator>
#include <mutex>
#include <vector>

#include "standin/win/testing_system.h"
#include "win/errors.h"

namespace {

// System cursors and their handles: small fixed values, as Windows gives
// the same shared handle for a system cursor on every load.
constexpr WORD kSystemCursors[] = {32512, 32513, 32514, 32515, 32516, 32642, 32643,
                                   32644, 32645, 32646, 32648, 32649, 32650, 32651};

HCURSOR cursorHandle(size_t index) { return reinterpret_cast<HCURSOR>(static_cast<uintptr_t>(0x10003 + 2 * index)); }

struct UiState {
  std::vector<standin::win::test::MessageBoxRecord> boxes;
  std::deque<int> answers;
  std::vector<HCURSOR> cursorHistory;
  HCURSOR cursor = cursorHandle(0);  // the arrow
  int displayCount = 0;
};

std::mutex uiMutex;
UiState ui;

// The buttons of each MB_TYPEMASK style, left to right.
std::vector<int> buttonsOf(UINT type) {
  switch (type & MB_TYPEMASK) {
    case MB_OK:
      return {IDOK};
    case MB_OKCANCEL:
      return {IDOK, IDCANCEL};
    case MB_ABORTRETRYIGNORE:
      return {IDABORT, IDRETRY, IDIGNORE};
    case MB_YESNOCANCEL:
      return {IDYES, IDNO, IDCANCEL};
    case MB_YESNO:
      return {IDYES, IDNO};
    case MB_RETRYCANCEL:
      return {IDRETRY, IDCANCEL};
    case MB_CANCELTRYCONTINUE:
      return {IDCANCEL, IDTRYAGAIN, IDCONTINUE};
    default:
      return {};
  }
}

}  // namespace

int MessageBoxW(HWND hWnd, LPCWSTR lpText, LPCWSTR lpCaption, UINT uType) {
  const std::vector<int> buttons = buttonsOf(uType);
  if (buttons.empty()) {
    SetLastError(ERROR_INVALID_MSGBOX_STYLE);
    return 0;
  }
  // MB_HELP adds a Help button after the others; the default button is
  // counted over all of them, and one past the end means the first.
  std::vector<int> all = buttons;
  if (uType & MB_HELP) all.push_back(IDHELP);
  const size_t defaultIndex = (uType & MB_DEFMASK) >> 8;
  int answer = defaultIndex < all.size() ? all[defaultIndex] : all[0];

  std::lock_guard lock(uiMutex);
  if (!ui.answers.empty()) {
    answer = ui.answers.front();
    ui.answers.pop_front();
  }
  ui.boxes.push_back({hWnd, lpText ? lpText : u"", lpCaption ? lpCaption : u"Error", uType, answer});
  return answer;
}

HCURSOR LoadCursorW(HINSTANCE hInstance, LPCWSTR lpCursorName) {
  if (!hInstance && lpCursorName && IS_INTRESOURCE(lpCursorName)) {
    const auto id = static_cast<WORD>(reinterpret_cast<uintptr_t>(lpCursorName));
    for (size_t i = 0; i < std::size(kSystemCursors); ++i) {
      if (kSystemCursors[i] == id) return cursorHandle(i);
    }
  }
  SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
  return nullptr;
}

HCURSOR SetCursor(HCURSOR hCursor) {
  std::lock_guard lock(uiMutex);
  const HCURSOR previous = ui.cursor;
  ui.cursor = hCursor;
  ui.cursorHistory.push_back(hCursor);
  return previous;
}

HCURSOR GetCursor() {
  std::lock_guard lock(uiMutex);
  return ui.cursor;
}

int ShowCursor(BOOL bShow) {
  std::lock_guard lock(uiMutex);
  return bShow ? ++ui.displayCount : --ui.displayCount;
}

namespace standin::win::test {

void queueMessageBoxAnswer(int answer) {
  std::lock_guard lock(uiMutex);
  ui.answers.push_back(answer);
}

std::vector<MessageBoxRecord> messageBoxes() {
  std::lock_guard lock(uiMutex);
  return ui.boxes;
}

std::vector<HCURSOR> cursorHistory() {
  std::lock_guard lock(uiMutex);
  return ui.cursorHistory;
}

void resetUserInterface() {
  std::lock_guard lock(uiMutex);
  ui = UiState{};
}

}  // namespace standin::win::test
