// Window classes: the registry, the built-in controls and the default
// window procedure.
#include <utility>
#include <algorithm>
#include <cstring>

#include "setupfw/gdi/wingdi.h"
#include "setupfw/user/commctrl.h"
#include "standin/common/text.h"
#include "standin/setupfw/user/window_table.h"

namespace standin::setupfw::user {
namespace {

bool inClient(HWND hWnd, LPARAM lParam) {
  RECT client;
  GetClientRect(hWnd, &client);
  // The coordinates are taken as signed, since under capture the pointer may be left of or above
  // the client area. PtInRect leaves out the right and bottom edges: a client 30 wide takes x from
  // 0 to 29.
  return PtInRect(&client, POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)});
}

// A push button: a click (press and release inside) tells the parent.
LRESULT buttonProc(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam) {
  auto w = find(hWnd);
  switch (message) {
    case WM_LBUTTONDOWN:
      if (w) w->pressed = true;
      // With the capture the release comes here even when the pointer has left the button, so the
      // pressed state cannot stick.
      SetCapture(hWnd);
      return 0;
    case WM_LBUTTONUP: {
      const bool clicked = w && w->pressed && inClient(hWnd, lParam);
      if (w) w->pressed = false;
      if (GetCapture() == hWnd) ReleaseCapture();
      // The parent is told last, when the flag and the capture are already cleared, because its
      // handler may destroy this button or open another window.
      if (clicked) notifyParent(hWnd, BN_CLICKED);
      return 0;
    }
    case BM_CLICK:
      // A programmatic click needs no press before it and does not touch the pressed state, but a
      // disabled button ignores it.
      if (IsWindowEnabled(hWnd)) notifyParent(hWnd, BN_CLICKED);
      return 0;
    case WM_GETDLGCODE:
      return 0;
    default:
      return DefWindowProcW(hWnd, message, wParam, lParam);
  }
}

// A text static: the parent's WM_CTLCOLORSTATIC sets the colours and gives
// the brush the background is filled with (none for the null brush), then
// the text is drawn in the control's font, aligned as its style says.
void paintStatic(HWND hWnd) {
  PAINTSTRUCT ps;
  // BeginPaint and EndPaint run even when nothing is drawn: they validate the window, which would
  // otherwise keep asking to be painted.
  HDC hdc = BeginPaint(hWnd, &ps);
  const DWORD type = static_cast<DWORD>(GetWindowLongW(hWnd, GWL_STYLE)) & SS_TYPEMASK;
  // The left, centred and right text types are the lowest style values, so this test leaves out
  // icons, frames and the other kinds.
  if (hdc && type <= SS_RIGHT) {
    RECT client;
    GetClientRect(hWnd, &client);
    HWND parent = GetParent(hWnd);
    // The parent gets the device context itself, so the text colour and background mode it sets
    // there apply to the DrawTextW below; the message must come before the drawing.
    auto brush = parent ? reinterpret_cast<HBRUSH>(SendMessageW(parent, WM_CTLCOLORSTATIC, reinterpret_cast<WPARAM>(hdc),
                                                                reinterpret_cast<LPARAM>(hWnd)))
                        : nullptr;
    if (brush && brush != GetStockObject(NULL_BRUSH)) FillRect(hdc, &client, brush);
    // The buffer includes the terminating null, so at most 511 characters are drawn.
    WCHAR text[512];
    const int n = GetWindowTextW(hWnd, text, 512);
    if (n > 0) {
      HGDIOBJ old = SelectObject(hdc, reinterpret_cast<HFONT>(SendMessageW(hWnd, WM_GETFONT, 0, 0)));
      const UINT align = type == SS_CENTER ? DT_CENTER : type == SS_RIGHT ? DT_RIGHT : DT_LEFT;
      // DT_NOPREFIX draws an ampersand as it stands instead of underlining the next character.
      DrawTextW(hdc, text, n, &client, align | DT_WORDBREAK | DT_NOPREFIX);
      if (old) SelectObject(hdc, old);
    }
  }
  EndPaint(hWnd, &ps);
}

// A static control tells its parent of clicks only with SS_NOTIFY.
LRESULT staticProc(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_PAINT) {
    paintStatic(hWnd);
    return 0;
  }
  if (message == WM_LBUTTONUP) {
    if ((GetWindowLongW(hWnd, GWL_STYLE) & SS_NOTIFY) && inClient(hWnd, lParam)) notifyParent(hWnd, STN_CLICKED);
    return 0;
  }
  return DefWindowProcW(hWnd, message, wParam, lParam);
}

}  // namespace

std::optional<WindowClass> findClass(std::u16string_view name) {
  // RegisterClassExW calls this while it already holds the lock, so the lock must let one thread
  // take it twice. The class is returned as a copy, which stays valid when the list changes.
  std::lock_guard g(lock());
  for (const WindowClass& c : state().classes)
    if (standin::equalNoCase(c.name, name)) return c;
  return std::nullopt;
}

void registerBuiltInClasses() {
  std::lock_guard g(lock());
  auto& classes = state().classes;
  // The built-in classes are added together under one lock, so finding one means that all are
  // there, and repeated calls add nothing.
  if (std::any_of(classes.begin(), classes.end(), [](const WindowClass& c) { return c.builtIn; })) return;
  classes.push_back({u"#32770", DefDlgProcW, nullptr, nullptr, nullptr, true});
  classes.push_back({u"Static", staticProc, nullptr, nullptr, nullptr, true});
  classes.push_back({u"Button", buttonProc, nullptr, nullptr, nullptr, true});
  // Edit and SysLink have only the default procedure: they keep text and font but draw nothing and
  // react to no input.
  classes.push_back({u"Edit", DefWindowProcW, nullptr, nullptr, nullptr, true});
  classes.push_back({u"SysLink", DefWindowProcW, nullptr, nullptr, nullptr, true});
}

}  // namespace standin::setupfw::user

using namespace standin::setupfw::user;

ATOM RegisterClassExW(const WNDCLASSEXW* wc) {
  // The built-in classes must be in the list before the duplicate check, so that registering
  // "button" fails with ERROR_CLASS_ALREADY_EXISTS, whatever its case.
  registerBuiltInClasses();
  if (!wc || wc->cbSize != sizeof(WNDCLASSEXW) || !wc->lpszClassName || !*wc->lpszClassName || !wc->lpfnWndProc) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  // Held over both the check and the insertion, so that two threads cannot register the same name.
  std::lock_guard g(lock());
  if (findClass(wc->lpszClassName)) {
    SetLastError(ERROR_CLASS_ALREADY_EXISTS);
    return 0;
  }
  auto& classes = state().classes;
  classes.push_back({wc->lpszClassName, wc->lpfnWndProc, wc->hCursor, wc->hbrBackground, wc->hInstance, false});
  // Counted after the insertion: with the five built-in classes present, the first class of a
  // caller gets 0xC006.
  return static_cast<ATOM>(0xC000 + classes.size());
}

BOOL UnregisterClassW(LPCWSTR className, HINSTANCE) {
  std::lock_guard g(lock());
  auto& classes = state().classes;
  auto it = std::find_if(classes.begin(), classes.end(), [className](const WindowClass& c) {
    // A built-in class and a null name match nothing, so both are reported as a class that does
    // not exist.
    return !c.builtIn && className && standin::equalNoCase(c.name, className);
  });
  if (it == classes.end()) {
    SetLastError(ERROR_CLASS_DOES_NOT_EXIST);
    return FALSE;
  }
  classes.erase(it);
  return TRUE;
}

LRESULT DefWindowProcW(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam) {
  auto w = find(hWnd);
  if (!w) return 0;
  switch (message) {
    case WM_NCCREATE:
      // A zero answer here would make the window's creation fail.
      return TRUE;
    case WM_SETTEXT: {
      std::lock_guard g(lock());
      w->text = lParam ? reinterpret_cast<LPCWSTR>(lParam) : u"";
      return TRUE;
    }
    case WM_GETTEXT: {
      auto* out = reinterpret_cast<LPWSTR>(lParam);
      // wParam counts the terminating null, so zero must be turned away before wParam - 1 wraps
      // round. For "Heading" and a buffer of 5, four characters and the null are written and 4 is
      // returned.
      if (!out || wParam == 0) return 0;
      std::lock_guard g(lock());
      const size_t n = std::min(w->text.size(), static_cast<size_t>(wParam - 1));
      std::copy_n(w->text.begin(), n, out);
      out[n] = 0;
      return static_cast<LRESULT>(n);
    }
    case WM_GETTEXTLENGTH:
      return static_cast<LRESULT>(w->text.size());
    case WM_SETFONT:
      w->font = reinterpret_cast<HFONT>(wParam);
      if (LOWORD(lParam)) InvalidateRect(hWnd, nullptr, TRUE);
      return 0;
    case WM_GETFONT:
      return reinterpret_cast<LRESULT>(w->font);
    case WM_SETICON: {
      // Any value but ICON_BIG means the small icon's slot. The sender gets the icon that was
      // there before.
      const size_t which = wParam == ICON_BIG ? 1 : 0;
      return reinterpret_cast<LRESULT>(std::exchange(w->icons[which], reinterpret_cast<HICON>(lParam)));
    }
    case WM_GETICON:
      return reinterpret_cast<LRESULT>(w->icons[wParam == ICON_BIG ? 1 : 0]);
    case WM_PAINT: {
      // As on Windows: the background is erased (WM_ERASEBKGND) and the
      // window validated.
      PAINTSTRUCT ps;
      BeginPaint(hWnd, &ps);
      EndPaint(hWnd, &ps);
      return 0;
    }
    case WM_ERASEBKGND:
      return 0;
    case WM_CLOSE:
      DestroyWindow(hWnd);
      return 0;
    case WM_WINDOWPOSCHANGED: {
      const auto* pos = reinterpret_cast<const WINDOWPOS*>(lParam);
      // WM_MOVE and WM_SIZE are made here from the position change, so a window procedure that
      // handles WM_WINDOWPOSCHANGED without passing it on gets neither from this path.
      if (pos && !(pos->flags & SWP_NOMOVE)) SendMessageW(hWnd, WM_MOVE, 0, MAKELPARAM(pos->x, pos->y));
      if (pos && !(pos->flags & SWP_NOSIZE)) SendMessageW(hWnd, WM_SIZE, 0, MAKELPARAM(pos->cx, pos->cy));
      return 0;
    }
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORLISTBOX:
      return reinterpret_cast<LRESULT>(GetSysColorBrush(COLOR_WINDOW));
    case WM_CTLCOLORMSGBOX:
    case WM_CTLCOLORBTN:
    case WM_CTLCOLORDLG:
    case WM_CTLCOLORSCROLLBAR:
    case WM_CTLCOLORSTATIC:
      // paintStatic gets this brush when the parent leaves WM_CTLCOLORSTATIC to the default
      // procedure.
      return reinterpret_cast<LRESULT>(GetSysColorBrush(COLOR_BTNFACE));
    default:
      return 0;
  }
}

BOOL InitCommonControlsEx(const INITCOMMONCONTROLSEX* init) {
  if (!init || init->dwSize != sizeof(INITCOMMONCONTROLSEX)) return FALSE;
  registerBuiltInClasses();
  std::lock_guard g(lock());
  // The requested classes add up over calls; an earlier request is never cleared here.
  state().commonControls |= init->dwICC;
  return TRUE;
}
