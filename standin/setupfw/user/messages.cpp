// Sending, posting and retrieving messages, the paint state, registered
// messages and the test's scripted input.
#include <algorithm>

#include "standin/common/text.h"
#include "standin/setupfw/user/window_table.h"
#include "win/system.h"

namespace standin::setupfw::user {

void post(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam) {
  std::lock_guard g(lock());
  auto w = find(hWnd);
  // A null or unknown window falls back to the calling thread's queue.
  const DWORD thread = w ? w->thread : GetCurrentThreadId();
  // The cursor position is recorded at posting time, so later moves do not alter a message already
  // queued.
  POINT pt = state().cursor;
  state().queues[thread].posted.push_back({hWnd, message, wParam, lParam, GetTickCount(), pt});
}

}  // namespace standin::setupfw::user

using namespace standin::setupfw::user;

namespace {

bool matches(const MSG& m, HWND hWnd, UINT filterMin, UINT filterMax) {
  // A window filter also lets through messages for its descendants. It rejects thread messages,
  // which have no window.
  if (hWnd && m.hwnd != hWnd && !IsChild(hWnd, m.hwnd)) return false;
  // Two zeros mean no filter on the message number.
  if (filterMin == 0 && filterMax == 0) return true;
  return m.message >= filterMin && m.message <= filterMax;
}

// The next message for the calling thread: posted ones first, then a paint
// of a window that needs one, then the quit. False when there is none.
bool takeMessage(LPMSG msg, HWND hWnd, UINT filterMin, UINT filterMax, bool remove) {
  std::lock_guard g(lock());
  auto& s = state();
  Queue& q = s.queues[GetCurrentThreadId()];
  // Takes the first match and leaves the messages skipped on the way in their places, so the order
  // of the rest is kept.
  for (auto it = q.posted.begin(); it != q.posted.end(); ++it) {
    if (!matches(*it, hWnd, filterMin, filterMax)) continue;
    *msg = *it;
    if (remove) q.posted.erase(it);
    return true;
  }
  if (filterMin == 0 || (WM_PAINT >= filterMin && WM_PAINT <= filterMax)) {
    // The map is sorted by handle, and handles grow with creation, so a parent is offered for
    // painting before its children.
    for (auto& [handle, w] : s.windows) {
      if (!w->needsPaint || w->thread != GetCurrentThreadId() || !IsWindowVisible(handle)) continue;
      if (hWnd && handle != hWnd && !IsChild(hWnd, handle)) continue;
      *msg = {handle, WM_PAINT, 0, 0, GetTickCount(), s.cursor};
      // The paint is not taken off, even with `remove`: needsPaint stays set and the same WM_PAINT
      // comes back until the window is validated.
      return true;
    }
  }
  // The quit waits until no matching message or paint is left, and ignores both filters.
  if (q.quit) {
    *msg = {nullptr, WM_QUIT, static_cast<WPARAM>(q.quitCode), 0, GetTickCount(), s.cursor};
    if (remove) q.quit = false;
    return true;
  }
  return false;
}

}  // namespace

LRESULT CallWindowProcW(WNDPROC proc, HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam) {
  return proc ? proc(hWnd, message, wParam, lParam) : 0;
}

LRESULT SendMessageW(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam) {
  auto w = require(hWnd);
  if (!w) return 0;
  WNDPROC proc;
  {
    std::lock_guard g(lock());
    // Read under the lock because the window may be subclassed meanwhile. The call itself comes
    // after this guard is released and runs on the calling thread, whichever thread owns the
    // window.
    proc = w->proc;
  }
  return CallWindowProcW(proc, hWnd, message, wParam, lParam);
}

BOOL PostMessageW(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (hWnd && !require(hWnd)) return FALSE;
  post(hWnd, message, wParam, lParam);
  return TRUE;
}

// Sets a flag instead of queueing a message. A second call before the quit is taken replaces the
// exit code.
void PostQuitMessage(int exitCode) {
  std::lock_guard g(lock());
  Queue& q = state().queues[GetCurrentThreadId()];
  q.quit = true;
  q.quitCode = exitCode;
}

// The result has three values: 0 for WM_QUIT, -1 for an error and TRUE for any other message. A
// loop that tests just for nonzero would treat -1 as a message.
BOOL GetMessageW(LPMSG msg, HWND hWnd, UINT filterMin, UINT filterMax) {
  if (!msg || (hWnd && !require(hWnd))) {
    if (!msg) SetLastError(ERROR_INVALID_PARAMETER);
    return -1;
  }
  // When nothing is waiting, runs one script step and looks again. A step that leads to no message
  // simply makes way for the next one.
  for (;;) {
    if (takeMessage(msg, hWnd, filterMin, filterMax, true)) return msg->message == WM_QUIT ? FALSE : TRUE;
    std::function<void()> step;
    {
      std::lock_guard g(lock());
      auto& s = state();
      // Real Windows would block here. With no step left nothing scripted could wake the caller,
      // so the wait ends with an error and a flag the test can read.
      if (s.script.empty()) {
        s.scriptRanOut = true;
        SetLastError(ERROR_NO_MORE_ITEMS);
        return -1;
      }
      // Taken off the queue before it runs, and run without the lock, because a step may send
      // messages or add further steps.
      step = std::move(s.script.front());
      s.script.pop_front();
    }
    step();
  }
}

// Does not run script steps, so an empty queue gives FALSE at once.
BOOL PeekMessageW(LPMSG msg, HWND hWnd, UINT filterMin, UINT filterMax, UINT removeMsg) {
  if (!msg) return FALSE;
  return takeMessage(msg, hWnd, filterMin, filterMax, (removeMsg & PM_REMOVE) != 0) ? TRUE : FALSE;
}

// Reports key presses but posts no character message.
BOOL TranslateMessage(const MSG* msg) { return msg && msg->message == WM_KEYDOWN; }

LRESULT DispatchMessageW(const MSG* msg) {
  if (!msg || !msg->hwnd) return 0;
  const LRESULT result = SendMessageW(msg->hwnd, msg->message, msg->wParam, msg->lParam);
  // A window whose procedure paints without validating would be painted for
  // ever; the paint is taken as done.
  if (msg->message == WM_PAINT) ValidateRect(msg->hwnd, nullptr);
  return result;
}

UINT RegisterWindowMessageW(LPCWSTR name) {
  if (!name || !*name) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  std::lock_guard g(lock());
  auto& names = state().registeredMessages;
  // Ids are positions in the list counted from 0xC000, so the third distinct name gets 0xC002. A
  // repeated name, in any letter case, gets its earlier id.
  for (size_t i = 0; i < names.size(); ++i)
    if (standin::equalNoCase(names[i], name)) return static_cast<UINT>(0xC000 + i);
  names.emplace_back(name);
  return static_cast<UINT>(0xC000 + names.size() - 1);
}

BOOL InvalidateRect(HWND hWnd, const RECT* rect, BOOL erase) {
  auto w = require(hWnd);
  if (!w) return FALSE;
  std::lock_guard g(lock());
  RECT client{0, 0, w->rect.right - w->rect.left, w->rect.bottom - w->rect.top};
  RECT part = client;
  // A part wholly outside the client area counts as success and marks nothing.
  if (rect && !IntersectRect(&part, rect, &client)) return TRUE;
  // Pending areas are merged into one bounding rectangle: {0, 0, 10, 10} and {50, 50, 60, 60}
  // become {0, 0, 60, 60}.
  if (w->needsPaint)
    UnionRect(&w->update, &w->update, &part);
  else
    w->update = part;
  // A window of zero size has nothing to paint and is not marked.
  w->needsPaint = !IsRectEmpty(&w->update);
  // One request to erase holds until the window is validated, even if later calls pass FALSE.
  w->erase = w->erase || erase;
  // Children are painted with their parent, as without WS_CLIPCHILDREN.
  for (HWND c : w->children)
    if (auto child = find(c); child && !(w->style & WS_CLIPCHILDREN)) {
      // Direct children are marked for their whole area, however small the invalid part of the
      // parent is.
      child->needsPaint = true;
      child->update = {0, 0, child->rect.right - child->rect.left, child->rect.bottom - child->rect.top};
    }
  return TRUE;
}

// The rectangle is ignored: any call clears the whole pending area.
BOOL ValidateRect(HWND hWnd, const RECT*) {
  auto w = require(hWnd);
  if (!w) return FALSE;
  std::lock_guard g(lock());
  w->needsPaint = false;
  w->erase = false;
  w->update = {};
  return TRUE;
}

BOOL UpdateWindow(HWND hWnd) {
  auto w = require(hWnd);
  if (!w) return FALSE;
  // Sends WM_PAINT straight to the procedure, ahead of queued messages. A hidden window keeps its
  // pending paint for later.
  if (w->needsPaint && IsWindowVisible(hWnd)) {
    SendMessageW(hWnd, WM_PAINT, 0, 0);
    ValidateRect(hWnd, nullptr);
  }
  return TRUE;
}

BOOL GetUpdateRect(HWND hWnd, LPRECT rect, BOOL) {
  auto w = require(hWnd);
  if (!w) return FALSE;
  std::lock_guard g(lock());
  if (rect) *rect = w->needsPaint ? w->update : RECT{};
  return w->needsPaint;
}
