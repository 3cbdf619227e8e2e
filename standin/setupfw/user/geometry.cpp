// Window rectangles and positions, the monitor and rectangle arithmetic.
#include <algorithm>

#include "standin/setupfw/user/window_table.h"

using namespace standin::setupfw::user;

namespace {

// A made-up handle that is compared and returned but not dereferenced.
const HMONITOR kMonitor = reinterpret_cast<HMONITOR>(static_cast<uintptr_t>(0x10001));

// A null window stands for the screen, whose origin is (0, 0).
POINT originOf(HWND hWnd) {
  if (!hWnd) return {0, 0};
  auto w = find(hWnd);
  return w ? clientOrigin(*w) : POINT{0, 0};
}

}  // namespace

BOOL GetWindowRect(HWND hWnd, LPRECT rect) {
  auto w = require(hWnd);
  if (!w || !rect) return FALSE;
  // A child's rect is relative to its parent, so the corner comes from clientOrigin and just the
  // size from the record. A child at (10, 20) sized 80 by 20, in a parent at (100, 50), gives
  // {110, 70, 190, 90}.
  const POINT o = clientOrigin(*w);
  *rect = {o.x, o.y, o.x + (w->rect.right - w->rect.left), o.y + (w->rect.bottom - w->rect.top)};
  return TRUE;
}

// Windows have no frame or caption area here, so the client size is the full window size.
BOOL GetClientRect(HWND hWnd, LPRECT rect) {
  auto w = require(hWnd);
  if (!w || !rect) return FALSE;
  *rect = {0, 0, w->rect.right - w->rect.left, w->rect.bottom - w->rect.top};
  return TRUE;
}

int MapWindowPoints(HWND from, HWND to, LPPOINT points, UINT count) {
  if ((from && !require(from)) || (to && !require(to))) return 0;
  const POINT a = originOf(from), b = originOf(to);
  // Both origins are in screen coordinates, so their difference converts any point. From a window
  // at (110, 70) to the screen, (5, 5) becomes (115, 75).
  const LONG dx = a.x - b.x, dy = a.y - b.y;
  for (UINT i = 0; points && i < count; ++i) {
    points[i].x += dx;
    points[i].y += dy;
  }
  // Two windows with the same origin give a valid result of 0. Clearing the last error lets a
  // caller tell that from a failure, where require has set one.
  SetLastError(0);
  // Each offset is cut to 16 bits; an offset of -1 is packed as 0xFFFF.
  return MAKELONG(static_cast<WORD>(dx), static_cast<WORD>(dy));
}

BOOL ScreenToClient(HWND hWnd, LPPOINT point) {
  if (!require(hWnd) || !point) return FALSE;
  MapWindowPoints(nullptr, hWnd, point, 1);
  return TRUE;
}

BOOL ClientToScreen(HWND hWnd, LPPOINT point) {
  if (!require(hWnd) || !point) return FALSE;
  MapWindowPoints(hWnd, nullptr, point, 1);
  return TRUE;
}

// The insert-after window is ignored, so stacking order does not change.
BOOL SetWindowPos(HWND hWnd, HWND, int x, int y, int cx, int cy, UINT flags) {
  auto w = require(hWnd);
  if (!w) return FALSE;
  WINDOWPOS pos{hWnd, nullptr, x, y, cx, cy, flags};
  // Unchanged parts are filled from the record, so the handlers of both position messages see real
  // values and not the ignored arguments.
  if (flags & SWP_NOMOVE) {
    pos.x = w->rect.left;
    pos.y = w->rect.top;
  }
  if (flags & SWP_NOSIZE) {
    pos.cx = w->rect.right - w->rect.left;
    pos.cy = w->rect.bottom - w->rect.top;
  }
  // The handler may edit `pos` through the pointer. What it leaves there is what gets stored
  // below.
  SendMessageW(hWnd, WM_WINDOWPOSCHANGING, 0, reinterpret_cast<LPARAM>(&pos));
  // The handler may have destroyed the window; `w` would still point to its record, but nothing
  // should be applied to it.
  if (!find(hWnd)) return FALSE;
  {
    std::lock_guard g(lock());
    // A negative size counts as 0: x = 10 with cx = -5 gives left and right both 10.
    w->rect = {pos.x, pos.y, pos.x + std::max(pos.cx, 0), pos.y + std::max(pos.cy, 0)};
  }
  // Done after the new rectangle is stored, so the messages ShowWindow sends report the new
  // position.
  if (flags & SWP_SHOWWINDOW) ShowWindow(hWnd, SW_SHOWNA);
  if (flags & SWP_HIDEWINDOW) ShowWindow(hWnd, SW_HIDE);
  SendMessageW(hWnd, WM_WINDOWPOSCHANGED, 0, reinterpret_cast<LPARAM>(&pos));
  if (!(flags & SWP_NOREDRAW) && find(hWnd)) InvalidateRect(hWnd, nullptr, TRUE);
  return TRUE;
}

BOOL MoveWindow(HWND hWnd, int x, int y, int width, int height, BOOL repaint) {
  return SetWindowPos(hWnd, nullptr, x, y, width, height, SWP_NOZORDER | SWP_NOACTIVATE | (repaint ? 0 : SWP_NOREDRAW));
}

HMONITOR MonitorFromWindow(HWND hWnd, DWORD flags) {
  // With flags other than MONITOR_DEFAULTTONULL, even an invalid window gets the single monitor.
  if (!find(hWnd) && flags == MONITOR_DEFAULTTONULL) return nullptr;
  return kMonitor;
}

BOOL GetMonitorInfoW(HMONITOR monitor, LPMONITORINFO info) {
  // A larger cbSize is accepted, but no more than the MONITORINFO fields is written.
  if (monitor != kMonitor || !info || info->cbSize < sizeof(MONITORINFO)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  std::lock_guard g(lock());
  info->rcMonitor = state().screen;
  info->rcWork = state().workArea;
  info->dwFlags = MONITORINFOF_PRIMARY;
  return TRUE;
}

BOOL SystemParametersInfoW(UINT action, UINT, LPVOID value, UINT) {
  // The work area is the single setting supported; other actions fail with
  // ERROR_INVALID_PARAMETER.
  if (action != SPI_GETWORKAREA || !value) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  std::lock_guard g(lock());
  *static_cast<RECT*>(value) = state().workArea;
  return TRUE;
}

int GetSystemMetrics(int index) {
  std::lock_guard g(lock());
  switch (index) {
    case SM_CXSCREEN:
      // Taken as a difference because a test may place the screen's left edge somewhere other than
      // 0.
      return state().screen.right - state().screen.left;
    case SM_CYSCREEN:
      return state().screen.bottom - state().screen.top;
    case SM_CXICON:
    case SM_CYICON:
      return 32;
    case SM_CXSMICON:
    case SM_CYSMICON:
      return 16;
    default:
      return 0;
  }
}

BOOL GetCursorPos(LPPOINT point) {
  if (!point) return FALSE;
  std::lock_guard g(lock());
  *point = state().cursor;
  return TRUE;
}

BOOL SetRect(LPRECT rect, int left, int top, int right, int bottom) {
  if (!rect) return FALSE;
  *rect = {left, top, right, bottom};
  return TRUE;
}

BOOL SetRectEmpty(LPRECT rect) { return SetRect(rect, 0, 0, 0, 0); }

// A null or inverted rectangle counts as empty, as does one with zero width or height.
BOOL IsRectEmpty(const RECT* rect) { return !rect || rect->right <= rect->left || rect->bottom <= rect->top; }

// The right and bottom edges are outside: in {0, 0, 10, 10} the point (9, 9) is a hit and (10, 9)
// is not.
BOOL PtInRect(const RECT* rect, POINT point) {
  return rect && point.x >= rect->left && point.x < rect->right && point.y >= rect->top && point.y < rect->bottom;
}

BOOL OffsetRect(LPRECT rect, int dx, int dy) {
  if (!rect) return FALSE;
  *rect = {rect->left + dx, rect->top + dy, rect->right + dx, rect->bottom + dy};
  return TRUE;
}

// Negative amounts shrink. {0, 0, 10, 10} by -2 gives {2, 2, 8, 8}; by -6 it gives the inverted
// {6, 6, 4, 4}, which IsRectEmpty reports as empty.
BOOL InflateRect(LPRECT rect, int dx, int dy) {
  if (!rect) return FALSE;
  *rect = {rect->left - dx, rect->top - dy, rect->right + dx, rect->bottom + dy};
  return TRUE;
}

BOOL IntersectRect(LPRECT out, const RECT* a, const RECT* b) {
  if (!out || !a || !b) return FALSE;
  // Worked out in a local so that `out` may be the same rectangle as `a` or `b`. {0, 0, 10, 10}
  // and {5, 5, 20, 20} give {5, 5, 10, 10}; rectangles that merely share an edge count as not
  // meeting.
  RECT r{std::max(a->left, b->left), std::max(a->top, b->top), std::min(a->right, b->right),
         std::min(a->bottom, b->bottom)};
  if (IsRectEmpty(&r)) {
    SetRectEmpty(out);
    return FALSE;
  }
  *out = r;
  return TRUE;
}

BOOL UnionRect(LPRECT out, const RECT* a, const RECT* b) {
  if (!out || !a || !b) return FALSE;
  // An empty rectangle is left out of the minimum and maximum; otherwise {0, 0, 0, 0} would
  // stretch the union to the origin.
  if (IsRectEmpty(a)) {
    *out = *b;
  } else if (IsRectEmpty(b)) {
    *out = *a;
  } else {
    *out = {std::min(a->left, b->left), std::min(a->top, b->top), std::max(a->right, b->right),
            std::max(a->bottom, b->bottom)};
  }
  return !IsRectEmpty(out);
}

BOOL EqualRect(const RECT* a, const RECT* b) {
  return a && b && a->left == b->left && a->top == b->top && a->right == b->right && a->bottom == b->bottom;
}
