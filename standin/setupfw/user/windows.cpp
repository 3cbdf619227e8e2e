// Window records: creation and destruction, the window tree, window values,
// texts, visibility, enabled state, focus and capture.
#include <utility>
#include <algorithm>
#include <cstring>

#include "standin/common/text.h"
#include "standin/setupfw/user/window_table.h"
#include "win/system.h"

namespace standin::setupfw::user {

// Allocated once and not freed, so it outlives static destructors that might still use windows. It
// is recursive because functions holding it call others, such as find, that take it again.
std::recursive_mutex& lock() {
  static auto* m = new std::recursive_mutex;
  return *m;
}

State& state() {
  static auto* s = new State;
  return *s;
}

// The shared pointer keeps the record alive for the caller even if the window is destroyed
// meanwhile. Code that sends a message must therefore look the handle up again to learn whether
// the window still exists.
std::shared_ptr<Window> find(HWND hWnd) {
  std::lock_guard g(lock());
  auto it = state().windows.find(hWnd);
  return it == state().windows.end() ? nullptr : it->second;
}

std::shared_ptr<Window> require(HWND hWnd) {
  auto w = find(hWnd);
  if (!w) SetLastError(ERROR_INVALID_WINDOW_HANDLE);
  return w;
}

POINT clientOrigin(const Window& w) {
  POINT p{w.rect.left, w.rect.top};
  // Adds the corner of each ancestor, so a child at (10, 20) in a parent at (100, 50) is at (110,
  // 70). Owners are not followed, because a top-level rect is already in screen coordinates.
  for (auto parent = find(w.parent); parent; parent = find(parent->parent)) {
    p.x += parent->rect.left;
    p.y += parent->rect.top;
  }
  return p;
}

// Sent, not posted, so the parent's handler has finished on return and may have destroyed the
// control. A top-level window has no parent to tell, and nothing is sent.
void notifyParent(HWND control, WORD code) {
  auto w = find(control);
  if (!w || !w->parent) return;
  SendMessageW(w->parent, WM_COMMAND, MAKEWPARAM(w->id, code), reinterpret_cast<LPARAM>(control));
}

namespace {

// Sends the destruction messages down the tree and drops the records:
// WM_DESTROY from the window down, WM_NCDESTROY from the leaves up.
void destroyTree(HWND hWnd) {
  auto w = find(hWnd);
  // Stops re-entry: a WM_DESTROY handler that calls DestroyWindow on the same window again changes
  // nothing.
  if (!w || w->destroying) return;
  w->destroying = true;
  // The record and the children are still in the table here, so the handler can still read its
  // controls.
  SendMessageW(hWnd, WM_DESTROY, 0, 0);
  std::vector<HWND> children;
  std::vector<HWND> owned;
  {
    std::lock_guard g(lock());
    // Copied because each nested call erases its window from the original lists.
    children = w->children;
    for (HWND top : state().topLevel)
      if (auto o = find(top); o && o->owner == hWnd) owned.push_back(top);
  }
  // Top-level windows owned by this one go first, then its children, so neither is left with a
  // handle to a window that is gone.
  for (HWND c : owned) destroyTree(c);
  for (HWND c : children) destroyTree(c);
  // The record is dropped right after this, so the handle is still valid while the handler runs.
  SendMessageW(hWnd, WM_NCDESTROY, 0, 0);
  // One lock covers the removal from the parent, the lists, focus, capture and queues, so other
  // threads do not see a half-removed window.
  std::lock_guard g(lock());
  auto& s = state();
  if (auto parent = find(w->parent)) std::erase(parent->children, hWnd);
  std::erase(s.topLevel, hWnd);
  s.windows.erase(hWnd);
  if (s.focus == hWnd) s.focus = nullptr;
  if (s.capture == hWnd) s.capture = nullptr;
  // Clears the queues of all threads, so that no posted message is later retrieved for the dead
  // handle.
  for (auto& [thread, queue] : s.queues)
    std::erase_if(queue.posted, [hWnd](const MSG& m) { return m.hwnd == hWnd; });
}

// Follows parents at any depth, but not owners. A window is not its own descendant.
bool isDescendant(HWND ancestor, HWND hWnd) {
  for (auto w = find(hWnd); w; w = find(w->parent))
    if (w->parent == ancestor) return true;
  return false;
}

}  // namespace

}  // namespace standin::setupfw::user

using namespace standin::setupfw::user;

HWND CreateWindowExW(DWORD exStyle, LPCWSTR className, LPCWSTR windowName, DWORD style, int x, int y, int width,
                     int height, HWND parent, HMENU menuOrId, HINSTANCE instance, LPVOID param) {
  // Has to come before findClass, so that built-in class names can be found.
  registerBuiltInClasses();
  if (className == nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  const std::optional<WindowClass> cls = findClass(className);
  if (!cls) {
    SetLastError(ERROR_CANNOT_FIND_WND_CLASS);
    return nullptr;
  }
  if (parent && !find(parent)) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return nullptr;
  }
  if ((style & WS_CHILD) && !parent) {
    SetLastError(ERROR_INVALID_PARAMETER);  // a child window needs a parent
    return nullptr;
  }
  auto w = std::make_shared<Window>();
  w->className = cls->name;
  w->proc = cls->proc;
  // Created hidden whatever the caller asked, so that the ShowWindow at the end sees a change and
  // sends its messages.
  w->style = style & ~WS_VISIBLE;
  w->exStyle = exStyle;
  w->text = windowName ? windowName : u"";
  w->rect = {x, y, x + std::max(width, 0), y + std::max(height, 0)};
  w->instance = instance;
  w->thread = GetCurrentThreadId();
  // Marks the window as a dialog, which gives it the DWLP_ values in GetWindowLongPtrW and
  // SetWindowLongPtrW.
  w->dialog = standin::equalNoCase(cls->name, u"#32770");
  // WS_CHILD decides what `parent` means: the parent of a child, or the owner of a top-level
  // window. An owner is raised to its root, so owners are themselves top-level.
  if (style & WS_CHILD) {
    w->parent = parent;
    // For a child the menu argument carries the control id.
    w->id = static_cast<int>(reinterpret_cast<intptr_t>(menuOrId));
  } else {
    w->owner = parent ? GetAncestor(parent, GA_ROOT) : nullptr;
  }
  {
    std::lock_guard g(lock());
    auto& s = state();
    // Handles count up in steps of 4 and are not reused until the State is reset, so a stale
    // handle does not match a later window.
    w->handle = reinterpret_cast<HWND>(s.nextHandle);
    s.nextHandle += 4;
    s.windows[w->handle] = w;
    // Appending keeps creation order, which tab order and the sibling functions depend on.
    if (w->parent)
      find(w->parent)->children.push_back(w->handle);
    else
      s.topLevel.push_back(w->handle);
  }
  // CREATESTRUCTW lists the size and position in reverse: height, width, y, x. It carries the
  // caller's style, so handlers can still see a requested WS_VISIBLE.
  CREATESTRUCTW cs{param,     instance, menuOrId,      parent,    height,     width,
                   y,         x,        static_cast<LONG>(style), windowName, className, exStyle};
  const HWND h = w->handle;
  // The record is already in the table, so handlers can use the handle. An answer of 0 to
  // WM_NCCREATE or -1 to WM_CREATE cancels the window.
  if (!SendMessageW(h, WM_NCCREATE, 0, reinterpret_cast<LPARAM>(&cs)) ||
      SendMessageW(h, WM_CREATE, 0, reinterpret_cast<LPARAM>(&cs)) == -1) {
    DestroyWindow(h);
    // Set after DestroyWindow, whose handlers might change the last error.
    SetLastError(ERROR_CANNOT_FIND_WND_CLASS);
    return nullptr;
  }
  // A handler may have destroyed the window and still answered with success.
  if (!find(h)) return nullptr;
  // The size is read from the record, so a resize made during WM_CREATE is included.
  SendMessageW(h, WM_SIZE, 0, MAKELPARAM(w->rect.right - w->rect.left, w->rect.bottom - w->rect.top));
  if (style & WS_VISIBLE) ShowWindow(h, SW_SHOW);
  return h;
}

BOOL DestroyWindow(HWND hWnd) {
  if (!require(hWnd)) return FALSE;
  destroyTree(hWnd);
  return TRUE;
}

BOOL IsWindow(HWND hWnd) { return find(hWnd) != nullptr; }

// True at any depth, not just for direct children.
BOOL IsChild(HWND parent, HWND hWnd) { return parent && isDescendant(parent, hWnd); }

HWND GetParent(HWND hWnd) {
  auto w = require(hWnd);
  if (!w) return nullptr;
  // A top-level window reports its owner here, whereas GetAncestor with GA_PARENT gives null for
  // it.
  return w->parent ? w->parent : w->owner;
}

HWND GetAncestor(HWND hWnd, UINT flags) {
  auto w = require(hWnd);
  if (!w) return nullptr;
  // For a button in a dialog owned by a main window, GA_PARENT and GA_ROOT give the dialog and
  // GA_ROOTOWNER the main window. Other flags act as GA_ROOT.
  if (flags == GA_PARENT) return w->parent;
  while (w->parent) w = find(w->parent);
  if (flags == GA_ROOTOWNER)
    while (w->owner) w = find(w->owner);
  return w->handle;
}

// Null also stands for the screen in MapWindowPoints, so the result can be passed there.
HWND GetDesktopWindow() { return nullptr; }

HWND GetWindow(HWND hWnd, UINT cmd) {
  auto w = require(hWnd);
  if (!w) return nullptr;
  std::lock_guard g(lock());
  if (cmd == GW_CHILD) return w->children.empty() ? nullptr : w->children.front();
  if (cmd == GW_OWNER) return w->owner;
  // Siblings are in creation order, not stacking order: next means created later. The step past
  // either end gives null.
  const std::vector<HWND>& siblings = w->parent ? find(w->parent)->children : state().topLevel;
  auto at = std::find(siblings.begin(), siblings.end(), hWnd);
  switch (cmd) {
    case GW_HWNDFIRST:
      return siblings.front();
    case GW_HWNDLAST:
      return siblings.back();
    case GW_HWNDNEXT:
      return at + 1 == siblings.end() ? nullptr : *(at + 1);
    case GW_HWNDPREV:
      return at == siblings.begin() ? nullptr : *(at - 1);
    default:
      SetLastError(ERROR_INVALID_PARAMETER);
      return nullptr;
  }
}

HWND FindWindowExW(HWND parent, HWND childAfter, LPCWSTR className, LPCWSTR windowName) {
  // Works on a copy, so the lock is not held during the search.
  std::vector<HWND> candidates;
  {
    std::lock_guard g(lock());
    if (parent) {
      auto p = find(parent);
      if (!p) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return nullptr;
      }
      candidates = p->children;
    } else {
      candidates = state().topLevel;
    }
  }
  auto it = candidates.begin();
  // The search starts after this window, so passing the previous result walks through the matches
  // one by one.
  if (childAfter) {
    it = std::find(candidates.begin(), candidates.end(), childAfter);
    if (it == candidates.end()) return nullptr;
    ++it;
  }
  for (; it != candidates.end(); ++it) {
    auto w = find(*it);
    if (!w) continue;
    // A null class or text matches anything. Class names ignore letter case; the text has to match
    // exactly.
    if (className && !standin::equalNoCase(w->className, className)) continue;
    if (windowName && w->text != windowName) continue;
    return *it;
  }
  SetLastError(ERROR_FILE_NOT_FOUND);
  return nullptr;
}

HWND GetDlgItem(HWND dialog, int id) {
  auto d = require(dialog);
  if (!d) return nullptr;
  std::lock_guard g(lock());
  // Looks at direct children in creation order, so of two controls with the same id the earlier
  // one is found.
  for (HWND c : d->children)
    if (auto w = find(c); w && w->id == id) return c;
  SetLastError(ERROR_CONTROL_ID_NOT_FOUND);
  return nullptr;
}

int GetDlgCtrlID(HWND hWnd) {
  auto w = require(hWnd);
  return w && w->parent ? w->id : 0;
}

int GetClassNameW(HWND hWnd, LPWSTR className, int maxCount) {
  auto w = require(hWnd);
  if (!w || !className || maxCount <= 0) return 0;
  // maxCount includes the terminator: with room for 4, "Button" is cut to "But" and 3 is returned.
  const size_t n = std::min(w->className.size(), static_cast<size_t>(maxCount - 1));
  std::copy_n(w->className.begin(), n, className);
  className[n] = 0;
  return static_cast<int>(n);
}

LONG_PTR GetWindowLongPtrW(HWND hWnd, int index) {
  auto w = require(hWnd);
  if (!w) return 0;
  std::lock_guard g(lock());
  switch (index) {
    case GWLP_WNDPROC:
      return reinterpret_cast<LONG_PTR>(w->proc);
    case GWLP_HINSTANCE:
      return reinterpret_cast<LONG_PTR>(w->instance);
    case GWLP_HWNDPARENT:
      return reinterpret_cast<LONG_PTR>(w->parent ? w->parent : w->owner);
    case GWLP_ID:
      return w->id;
    case GWL_STYLE:
      // Going through LONG sign-extends the value, so a style with the top bit set, such as
      // WS_POPUP, comes back negative.
      return static_cast<LONG>(w->style);
    case GWL_EXSTYLE:
      return static_cast<LONG>(w->exStyle);
    case GWLP_USERDATA:
      return w->userData;
    default:
      // A value not yet set reads as 0. On a window that is not a dialog these indexes fall
      // through to the error.
      if (w->dialog && (index == DWLP_MSGRESULT || index == DWLP_DLGPROC || index == DWLP_USER))
        return w->dialogValues[index];
      SetLastError(ERROR_INVALID_INDEX);
      return 0;
  }
}

// Returns the previous value. The instance and the parent can be read through GetWindowLongPtrW
// but not set here; they end in ERROR_INVALID_INDEX.
LONG_PTR SetWindowLongPtrW(HWND hWnd, int index, LONG_PTR value) {
  auto w = require(hWnd);
  if (!w) return 0;
  std::lock_guard g(lock());
  LONG_PTR old = 0;
  switch (index) {
    case GWLP_WNDPROC:
      // A null procedure is refused, because CallWindowProcW would then answer 0 to every message
      // for the window.
      if (value == 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
      }
      old = reinterpret_cast<LONG_PTR>(w->proc);
      w->proc = reinterpret_cast<WNDPROC>(value);
      return old;
    case GWLP_ID:
      old = w->id;
      w->id = static_cast<int>(value);
      return old;
    case GWL_STYLE:
      old = static_cast<LONG>(w->style);
      // Writes the bits without sending messages. Use ShowWindow or EnableWindow where the window
      // has to hear of the change.
      w->style = static_cast<DWORD>(value);
      return old;
    case GWL_EXSTYLE:
      old = static_cast<LONG>(w->exStyle);
      w->exStyle = static_cast<DWORD>(value);
      return old;
    case GWLP_USERDATA:
      old = w->userData;
      w->userData = value;
      return old;
    default:
      if (w->dialog && (index == DWLP_MSGRESULT || index == DWLP_DLGPROC || index == DWLP_USER)) {
        old = w->dialogValues[index];
        w->dialogValues[index] = value;
        return old;
      }
      SetLastError(ERROR_INVALID_INDEX);
      return 0;
  }
}

// The value is cut to 32 bits, so on a 64-bit system pointers need GetWindowLongPtrW.
LONG GetWindowLongW(HWND hWnd, int index) { return static_cast<LONG>(GetWindowLongPtrW(hWnd, index)); }

LONG SetWindowLongW(HWND hWnd, int index, LONG value) {
  return static_cast<LONG>(SetWindowLongPtrW(hWnd, index, value));
}

BOOL SetWindowTextW(HWND hWnd, LPCWSTR text) {
  if (!require(hWnd)) return FALSE;
  // Goes through WM_SETTEXT so that the window's procedure, or one that subclasses it, handles the
  // change. Null text is sent as an empty string.
  return SendMessageW(hWnd, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text ? text : u"")) ? TRUE : FALSE;
}

int GetWindowTextW(HWND hWnd, LPWSTR text, int maxCount) {
  if (!require(hWnd) || text == nullptr || maxCount <= 0) return 0;
  // The text is asked of the procedure and not read from the record, so a window can supply its
  // own.
  return static_cast<int>(SendMessageW(hWnd, WM_GETTEXT, static_cast<WPARAM>(maxCount), reinterpret_cast<LPARAM>(text)));
}

int GetWindowTextLengthW(HWND hWnd) {
  if (!require(hWnd)) return 0;
  return static_cast<int>(SendMessageW(hWnd, WM_GETTEXTLENGTH, 0, 0));
}

BOOL SetDlgItemTextW(HWND dialog, int id, LPCWSTR text) {
  HWND item = GetDlgItem(dialog, id);
  return item ? SetWindowTextW(item, text) : FALSE;
}

// Returns whether the window was visible before, not whether the call succeeded.
BOOL ShowWindow(HWND hWnd, int cmdShow) {
  auto w = require(hWnd);
  if (!w) return FALSE;
  const bool wasVisible = (w->style & WS_VISIBLE) != 0;
  const bool show = cmdShow != SW_HIDE;
  {
    std::lock_guard g(lock());
    // Minimizing also makes the window visible, since SW_HIDE is the one command that hides.
    if (cmdShow == SW_MINIMIZE || cmdShow == SW_SHOWMINIMIZED || cmdShow == SW_SHOWMINNOACTIVE)
      w->style |= WS_MINIMIZE;
    else if (cmdShow == SW_RESTORE || cmdShow == SW_SHOWNORMAL)
      w->style &= ~WS_MINIMIZE;
  }
  // With no change in visibility nothing is sent, though the minimized bit may have changed above.
  if (show != wasVisible) {
    SendMessageW(hWnd, WM_SHOWWINDOW, show, 0);
    // Looked up again because the WM_SHOWWINDOW handler may have destroyed the window. The bit
    // changes after the message, so the handler still sees the old state.
    if (auto again = find(hWnd)) {
      std::lock_guard g(lock());
      if (show)
        again->style |= WS_VISIBLE;
      else
        again->style &= ~WS_VISIBLE;
    }
    // As on Windows, the window hears of the change as a position change.
    if (auto again = find(hWnd)) {
      WINDOWPOS pos{hWnd, nullptr, again->rect.left, again->rect.top, again->rect.right - again->rect.left,
                    again->rect.bottom - again->rect.top,
                    static_cast<UINT>(SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | (show ? SWP_SHOWWINDOW : SWP_HIDEWINDOW))};
      SendMessageW(hWnd, WM_WINDOWPOSCHANGED, 0, reinterpret_cast<LPARAM>(&pos));
    }
    if (show && find(hWnd)) InvalidateRect(hWnd, nullptr, TRUE);
    // A hidden window must not keep the keyboard, nor may anything inside it, so the focus is
    // cleared.
    if (!show && (GetFocus() == hWnd || IsChild(hWnd, GetFocus()))) SetFocus(nullptr);
  }
  return wasVisible;
}

// The window and its whole chain of parents have to be visible. The state of an owner does not
// count.
BOOL IsWindowVisible(HWND hWnd) {
  for (auto w = find(hWnd); w; w = find(w->parent)) {
    if (!(w->style & WS_VISIBLE)) return FALSE;
    if (!w->parent) return TRUE;
  }
  return FALSE;
}

BOOL EnableWindow(HWND hWnd, BOOL enable) {
  auto w = require(hWnd);
  if (!w) return FALSE;
  const bool wasDisabled = (w->style & WS_DISABLED) != 0;
  // Already in the wanted state, so no WM_ENABLE is sent. As on the other path, the result tells
  // whether the window was disabled before.
  if (wasDisabled == !enable) return wasDisabled;
  {
    std::lock_guard g(lock());
    if (enable)
      w->style &= ~WS_DISABLED;
    else
      w->style |= WS_DISABLED;
  }
  // The focus leaves before WM_ENABLE is sent, so that handler already finds the window without
  // it.
  if (!enable && (GetFocus() == hWnd || IsChild(hWnd, GetFocus()))) SetFocus(nullptr);
  SendMessageW(hWnd, WM_ENABLE, enable ? TRUE : FALSE, 0);
  return wasDisabled;
}

// Looks at the window's own bit: a control in a disabled dialog still counts as enabled.
BOOL IsWindowEnabled(HWND hWnd) {
  auto w = find(hWnd);
  return w && !(w->style & WS_DISABLED);
}

BOOL IsIconic(HWND hWnd) {
  auto w = find(hWnd);
  return w && (w->style & WS_MINIMIZE);
}

// Null clears the focus. A null result can mean that nothing had the focus or that the handle was
// invalid.
HWND SetFocus(HWND hWnd) {
  if (hWnd && !require(hWnd)) return nullptr;
  HWND old;
  {
    std::lock_guard g(lock());
    old = state().focus;
    if (old == hWnd) return old;
    // Changed before the messages go out, so GetFocus in either handler gives the new window.
    state().focus = hWnd;
  }
  if (old && find(old)) SendMessageW(old, WM_KILLFOCUS, reinterpret_cast<WPARAM>(hWnd), 0);
  // Checked again because the WM_KILLFOCUS handler may have destroyed the new window.
  if (hWnd && find(hWnd)) SendMessageW(hWnd, WM_SETFOCUS, reinterpret_cast<WPARAM>(old), 0);
  return old;
}

HWND GetFocus() {
  std::lock_guard g(lock());
  return state().focus;
}

// Activation is not stored; it follows from the focus, so there is no active window while nothing
// has the focus.
HWND GetActiveWindow() {
  HWND focus = GetFocus();
  return focus ? GetAncestor(focus, GA_ROOT) : nullptr;
}

HWND SetCapture(HWND hWnd) {
  std::lock_guard g(lock());
  HWND old = state().capture;
  // An invalid or null handle clears the capture.
  state().capture = find(hWnd) ? hWnd : nullptr;
  return old;
}

BOOL ReleaseCapture() {
  HWND old;
  {
    std::lock_guard g(lock());
    // Emptied before the message is sent, so GetCapture in the WM_CAPTURECHANGED handler gives
    // null.
    old = std::exchange(state().capture, nullptr);
  }
  if (old && find(old)) SendMessageW(old, WM_CAPTURECHANGED, 0, 0);
  return TRUE;
}

HWND GetCapture() {
  std::lock_guard g(lock());
  return state().capture;
}

BOOL TrackMouseEvent(TRACKMOUSEEVENT* track) {
  // Checks the request and records nothing.
  if (!track || track->cbSize != sizeof(TRACKMOUSEEVENT) || !find(track->hwndTrack)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  return TRUE;  // a leave is sent when the test moves the mouse elsewhere
}
