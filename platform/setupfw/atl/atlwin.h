// Window classes after the platform's class library, of our own: a window
// handle wrapper, message maps with chaining and reflection, window
// subclassing and dialogs from templates. Header-only templates; each module
// that includes them has its own table of the windows its objects handle.
#pragma once

#include <map>
#include <mutex>
#include <utility>

#include "setupfw/gdi/wingdi.h"
#include "setupfw/user/winuser.h"
#include "win/interlocked.h"

// The module's instance and the instance its resources (templates, strings)
// come from; a page swaps the latter while it runs.
struct CAtlBaseModule {
  HINSTANCE m_hInst = nullptr;
  HINSTANCE m_hInstResource = nullptr;
  HINSTANCE GetModuleInstance() const { return m_hInst; }
  HINSTANCE GetResourceInstance() const { return m_hInstResource; }
  // Swaps atomically and returns the previous instance, which the caller needs to put it back
  // afterwards. Dialogs created in between take their templates from the new instance.
  HINSTANCE SetResourceInstance(HINSTANCE h) {
    return static_cast<HINSTANCE>(InterlockedExchangePointer(reinterpret_cast<PVOID volatile*>(&m_hInstResource), h));
  }
};
// Inline, so the source files of one module share a single object.
inline CAtlBaseModule _AtlBaseModule;

// A plain holder of a handle: copies refer to the same window, and the destructor leaves the
// window alone. The calls go straight to the Windows functions and fail as those do when the
// handle is null or stale.
class CWindow {
 public:
  HWND m_hWnd = nullptr;
  CWindow(HWND hWnd = nullptr) : m_hWnd(hWnd) {}
  operator HWND() const { return m_hWnd; }
  CWindow& operator=(HWND hWnd) {
    m_hWnd = hWnd;
    return *this;
  }
  // Overwrites the handle held so far without destroying its window.
  void Attach(HWND hWnd) { m_hWnd = hWnd; }
  HWND Detach() { return std::exchange(m_hWnd, nullptr); }

  BOOL IsWindow() const { return ::IsWindow(m_hWnd); }
  BOOL DestroyWindow() {
    // On failure, for example from a thread that didn't create the window, the handle is kept.
    if (!::DestroyWindow(m_hWnd)) return FALSE;
    m_hWnd = nullptr;
    return TRUE;
  }
  LRESULT SendMessage(UINT message, WPARAM wParam = 0, LPARAM lParam = 0) const {
    return ::SendMessageW(m_hWnd, message, wParam, lParam);
  }
  BOOL PostMessage(UINT message, WPARAM wParam = 0, LPARAM lParam = 0) const {
    return ::PostMessageW(m_hWnd, message, wParam, lParam);
  }
  HWND GetDlgItem(int id) const { return ::GetDlgItem(m_hWnd, id); }
  int GetDlgCtrlID() const { return ::GetDlgCtrlID(m_hWnd); }
  HWND GetParent() const { return ::GetParent(m_hWnd); }
  DWORD GetStyle() const { return static_cast<DWORD>(::GetWindowLongW(m_hWnd, GWL_STYLE)); }
  BOOL ModifyStyle(DWORD remove, DWORD add) {
    const DWORD style = GetStyle();
    // Removal comes before addition, so a bit named in both ends up set. Style 0x5 with remove 0x4
    // and add 0x2 becomes 0x3. FALSE for an unchanged style means there was nothing to do.
    const DWORD updated = (style & ~remove) | add;
    if (style == updated) return FALSE;
    ::SetWindowLongW(m_hWnd, GWL_STYLE, static_cast<LONG>(updated));
    return TRUE;
  }
  BOOL GetWindowRect(LPRECT rect) const { return ::GetWindowRect(m_hWnd, rect); }
  BOOL GetClientRect(LPRECT rect) const { return ::GetClientRect(m_hWnd, rect); }
  BOOL ScreenToClient(LPRECT rect) const {
    // The RECT is passed as an array of two POINTs, its top left and bottom right corners, hence
    // the count of 2.
    return ::MapWindowPoints(nullptr, m_hWnd, reinterpret_cast<LPPOINT>(rect), 2) != 0 || ::GetLastError() == 0;
  }
  BOOL ClientToScreen(LPRECT rect) const {
    return ::MapWindowPoints(m_hWnd, nullptr, reinterpret_cast<LPPOINT>(rect), 2) != 0 || ::GetLastError() == 0;
  }
  BOOL SetWindowPos(HWND after, int x, int y, int cx, int cy, UINT flags) {
    return ::SetWindowPos(m_hWnd, after, x, y, cx, cy, flags);
  }
  BOOL SetWindowPos(HWND after, LPCRECT rect, UINT flags) {
    // Turns the edges into position and size: {10, 20, 110, 70} becomes 10, 20 with 100 by 50.
    return ::SetWindowPos(m_hWnd, after, rect->left, rect->top, rect->right - rect->left, rect->bottom - rect->top,
                          flags);
  }
  BOOL MoveWindow(LPCRECT rect, BOOL repaint = TRUE) {
    return ::MoveWindow(m_hWnd, rect->left, rect->top, rect->right - rect->left, rect->bottom - rect->top, repaint);
  }
  BOOL ShowWindow(int cmd) { return ::ShowWindow(m_hWnd, cmd); }
  BOOL EnableWindow(BOOL enable = TRUE) { return ::EnableWindow(m_hWnd, enable); }
  BOOL IsWindowEnabled() const { return ::IsWindowEnabled(m_hWnd); }
  BOOL IsWindowVisible() const { return ::IsWindowVisible(m_hWnd); }
  BOOL IsIconic() const { return ::IsIconic(m_hWnd); }
  HWND SetFocus() { return ::SetFocus(m_hWnd); }
  BOOL Invalidate(BOOL erase = TRUE) { return ::InvalidateRect(m_hWnd, nullptr, erase); }
  BOOL InvalidateRect(LPCRECT rect, BOOL erase = TRUE) { return ::InvalidateRect(m_hWnd, rect, erase); }
  HFONT GetFont() const { return reinterpret_cast<HFONT>(SendMessage(WM_GETFONT)); }
  void SetFont(HFONT font, BOOL redraw = TRUE) {
    SendMessage(WM_SETFONT, reinterpret_cast<WPARAM>(font), MAKELPARAM(redraw, 0));
  }
  BOOL SetWindowText(LPCWSTR text) { return ::SetWindowTextW(m_hWnd, text); }
  int GetWindowText(LPWSTR text, int max) const { return ::GetWindowTextW(m_hWnd, text, max); }
  int GetWindowTextLength() const { return ::GetWindowTextLengthW(m_hWnd); }
  HICON SetIcon(HICON icon, BOOL big = TRUE) {
    // WM_SETICON returns the icon used before. The window doesn't take ownership, so destroying
    // either icon stays with the caller.
    return reinterpret_cast<HICON>(SendMessage(WM_SETICON, big ? ICON_BIG : ICON_SMALL, reinterpret_cast<LPARAM>(icon)));
  }
  // Centres the window on `center` (its parent or owner when null), kept
  // inside the work area of its monitor.
  BOOL CenterWindow(HWND center = nullptr) {
    RECT self, around, work;
    if (!GetWindowRect(&self)) return FALSE;
    if (!center) center = GetParent();
    MONITORINFO info{};
    info.cbSize = sizeof info;
    ::GetMonitorInfoW(::MonitorFromWindow(m_hWnd, MONITOR_DEFAULTTONEAREST), &info);
    work = info.rcWork;
    // Without a reference window, or when its rectangle can't be read, the window is centred in
    // the work area instead.
    if (!center || !::GetWindowRect(center, &around)) around = work;
    const LONG w = self.right - self.left, h = self.bottom - self.top;
    LONG x = (around.left + around.right) / 2 - w / 2, y = (around.top + around.bottom) / 2 - h / 2;
    // The right and bottom limits are applied before left and top, so a window larger than the
    // work area keeps its top left corner visible. With a work area from 0 to 1920, a reference
    // from 1700 to 1900 and a width of 600, x is 1500, reaches 2100 and is moved back to 1320.
    if (x + w > work.right) x = work.right - w;
    if (x < work.left) x = work.left;
    if (y + h > work.bottom) y = work.bottom - h;
    if (y < work.top) y = work.top;
    // SetWindowPos places a child in its parent's client coordinates and a top-level window in
    // screen coordinates, so the computed point is converted for a child.
    if (HWND parent = (GetStyle() & WS_CHILD) ? GetParent() : nullptr) {
      POINT p{x, y};
      ::ScreenToClient(parent, &p);
      x = p.x;
      y = p.y;
    }
    return ::SetWindowPos(m_hWnd, nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  }
};

// Message maps: ProcessWindowMessage is the first virtual slot of every
// window object.
class CMessageMap {
 public:
  // Returns TRUE when the message was handled, and then result is the answer; on FALSE the caller
  // goes on with default handling.
  virtual BOOL ProcessWindowMessage(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result,
                                    DWORD mapId) = 0;
};

// Opens the function and its switch; END_MSG_MAP closes both, so the two must be used as a pair.
// The entries between them are plain if statements run from top to bottom, and the first that
// leaves bHandled TRUE ends the search, so their order matters. Member access is public after the
// map.
#define BEGIN_MSG_MAP(theClass)                                                                                    \
 public:                                                                                                            \
  BOOL ProcessWindowMessage(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam, LRESULT& lResult,                 \
                            DWORD dwMsgMapID = 0) override {                                                        \
    BOOL bHandled = TRUE;                                                                                           \
    (void)hWnd;                                                                                                     \
    (void)bHandled;                                                                                                 \
    switch (dwMsgMapID) {                                                                                           \
      case 0:
// bHandled is set again before each call, because an earlier entry may have cleared it. A handler
// that sets it to FALSE lets the entries below see the message.
#define MESSAGE_HANDLER(msg, func)                     \
  if (uMsg == (msg)) {                                 \
    bHandled = TRUE;                                   \
    lResult = func(uMsg, wParam, lParam, bHandled);    \
    if (bHandled) return TRUE;                         \
  }
#define MESSAGE_RANGE_HANDLER(first, last, func)       \
  if (uMsg >= (first) && uMsg <= (last)) {             \
    bHandled = TRUE;                                   \
    lResult = func(uMsg, wParam, lParam, bHandled);    \
    if (bHandled) return TRUE;                         \
  }
// Tests the id alone, so it matches a control's notifications of any code as well as menu and
// accelerator commands; for those two the window argument is null. The handler takes code, id and
// window instead of the raw parameters.
#define COMMAND_ID_HANDLER(id, func)                                                                  \
  if (uMsg == WM_COMMAND && LOWORD(wParam) == (id)) {                                                 \
    bHandled = TRUE;                                                                                  \
    lResult = func(HIWORD(wParam), LOWORD(wParam), reinterpret_cast<HWND>(lParam), bHandled);         \
    if (bHandled) return TRUE;                                                                        \
  }
// Belongs in the map of the control itself, for a WM_COMMAND its parent sent back through
// ReflectNotifications. The id isn't tested, as the message already went to the right control.
#define REFLECTED_COMMAND_CODE_HANDLER(code, func)                                                    \
  if (uMsg == OCM__BASE + WM_COMMAND && HIWORD(wParam) == (code)) {                                   \
    bHandled = TRUE;                                                                                  \
    lResult = func(HIWORD(wParam), LOWORD(wParam), reinterpret_cast<HWND>(lParam), bHandled);         \
    if (bHandled) return TRUE;                                                                        \
  }
// The qualified name calls that base class's map directly, without virtual dispatch. No map id is
// passed, so the default of 0 from BEGIN_MSG_MAP applies.
#define CHAIN_MSG_MAP(theChainClass)                                                                 \
  if (theChainClass::ProcessWindowMessage(hWnd, uMsg, wParam, lParam, lResult)) return TRUE;
// Goes behind the parent's own handlers: a notification sent back to a living child counts as
// handled, so entries below this one don't see it.
#define REFLECT_NOTIFICATIONS()                                             \
  {                                                                         \
    bHandled = TRUE;                                                        \
    lResult = this->ReflectNotifications(uMsg, wParam, lParam, bHandled);   \
    if (bHandled) return TRUE;                                              \
  }
// Goes last in a control's map, since it answers each message in its range and entries below would
// not get them.
#define DEFAULT_REFLECTION_HANDLER()                                        \
  if (CWindowImplRoot::DefaultReflectionHandler(hWnd, uMsg, wParam, lParam, lResult)) return TRUE;
// Ends map 0 and closes what BEGIN_MSG_MAP opened. Map ids without a case, and messages that no
// entry handled, return FALSE.
#define END_MSG_MAP() \
  break;              \
  default:            \
    break;            \
    }                 \
    return FALSE;     \
    }

namespace atl_detail {

// The window objects of this module by window handle.
inline std::recursive_mutex& windowLock() {
  // A static inside the function is built at first use, so objects in other source files can use
  // it during their own start-up.
  static std::recursive_mutex m;
  return m;
}
inline std::map<HWND, void*>& windowObjects() {
  // The void pointers must be made from a CWindowImplRoot*, because ObjectOf casts them back to
  // exactly that type.
  static std::map<HWND, void*> objects;
  return objects;
}
// The object whose window is being created on this thread.
inline thread_local void* creating = nullptr;

}  // namespace atl_detail

// The part shared by subclassed windows and dialogs. Bind and Unbind keep the table from handle to
// object; a static window procedure finds its object with ObjectOf and hands the message to
// Dispatch. An entry must be removed before its object goes, or the procedure would reach a dead
// object.
class CWindowImplRoot : public CWindow, public CMessageMap {
 public:
  virtual ~CWindowImplRoot() = default;
  const MSG* m_pCurrentMsg = nullptr;

  // The object that handles a window of this module, or null.
  static CWindowImplRoot* ObjectOf(HWND hWnd) {
    // The lock covers the lookup and not the use of the returned pointer; the object has to be
    // kept alive by other means.
    std::lock_guard g(atl_detail::windowLock());
    auto it = atl_detail::windowObjects().find(hWnd);
    return it == atl_detail::windowObjects().end() ? nullptr : static_cast<CWindowImplRoot*>(it->second);
  }
  static void Bind(HWND hWnd, CWindowImplRoot* object) {
    std::lock_guard g(atl_detail::windowLock());
    atl_detail::windowObjects()[hWnd] = object;
  }
  static void Unbind(HWND hWnd) {
    std::lock_guard g(atl_detail::windowLock());
    atl_detail::windowObjects().erase(hWnd);
  }
  // Runs the object's message map with the message as its current one.
  BOOL Dispatch(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) {
    MSG msg{hWnd, message, wParam, lParam, 0, {}};
    // A handler can cause further messages to the same object, so the former message is saved and
    // put back, and the outer handler finds its own again. The MSG lives on this stack frame, so
    // the pointer must not be kept after the handler returns.
    const MSG* old = std::exchange(m_pCurrentMsg, &msg);
    const BOOL handled = ProcessWindowMessage(hWnd, message, wParam, lParam, result, 0);
    // Writes to the object after its handler has run, so a handler must not delete the object.
    m_pCurrentMsg = old;
    return handled;
  }

  // Sends notifications from child controls back to them, with the message
  // code plus OCM__BASE (WM_COMMAND becomes OCM__BASE + WM_COMMAND).
  LRESULT ReflectNotifications(UINT message, WPARAM wParam, LPARAM lParam, BOOL& handled) {
    HWND child = nullptr;
    switch (message) {
      case WM_COMMAND:
        // WM_COMMAND from a menu or accelerator has no window in lParam, so there is no child to
        // send it to.
        if (lParam) child = reinterpret_cast<HWND>(lParam);
        break;
      case WM_NOTIFY:
        child = reinterpret_cast<const NMHDR*>(lParam)->hwndFrom;
        break;
      case WM_DRAWITEM:
        // A wParam of 0 means the item to draw belongs to a menu.
        if (wParam) child = ::GetDlgItem(m_hWnd, static_cast<int>(wParam));
        break;
      case WM_CTLCOLORMSGBOX:
      case WM_CTLCOLOREDIT:
      case WM_CTLCOLORLISTBOX:
      case WM_CTLCOLORBTN:
      case WM_CTLCOLORDLG:
      case WM_CTLCOLORSCROLLBAR:
      case WM_CTLCOLORSTATIC:
        child = reinterpret_cast<HWND>(lParam);
        break;
      default:
        break;
    }
    // Without a living child the message counts as unhandled, and the parent's map goes on with
    // its next entry.
    if (!child || !::IsWindow(child)) {
      handled = FALSE;
      return 1;
    }
    // handled keeps the TRUE set by REFLECT_NOTIFICATIONS, so the child's answer becomes the
    // parent's, even when the child had no entry for the message.
    return ::SendMessageW(child, OCM__BASE + message, wParam, lParam);
  }
  // A reflected message nobody handled gets its window's default answer.
  static BOOL DefaultReflectionHandler(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) {
    if (message >= OCM__BASE + WM_COMMAND && message <= OCM__BASE + WM_CTLCOLORSTATIC) {
      // The base is taken off again, since DefWindowProcW knows the plain message: a reflected
      // WM_CTLCOLORSTATIC gets the default brush this way.
      result = ::DefWindowProcW(hWnd, message - OCM__BASE, wParam, lParam);
      return TRUE;
    }
    return FALSE;
  }
};

// A window object over an existing window (subclassed) or one it creates.
template <class T, class TBase = CWindow>
class CWindowImpl : public CWindowImplRoot {
 public:
  // While subclassed, the procedure the window had before; otherwise DefWindowProcW, so that
  // DefWindowProc has a valid procedure to call.
  WNDPROC m_pfnSuperWindowProc = ::DefWindowProcW;

  // An object that goes before its window gives the window back its own
  // procedure.
  ~CWindowImpl() override {
    // The derived parts are already destroyed here. A class whose handlers use its own members
    // should unsubclass in its own destructor, as CHyperLinkImpl does.
    if (m_hWnd) UnsubclassWindow();
  }

  BOOL SubclassWindow(HWND hWnd) {
    // One object handles one window at a time: a second window is refused until the first is
    // released.
    if (m_hWnd || !::IsWindow(hWnd)) return FALSE;
    // The entry has to exist before the procedure is swapped; without it WindowProc would answer
    // with DefWindowProcW and bypass the control's own procedure.
    Bind(hWnd, this);
    m_pfnSuperWindowProc =
        reinterpret_cast<WNDPROC>(::SetWindowLongPtrW(hWnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(WindowProc)));
    m_hWnd = hWnd;
    return TRUE;
  }
  // Puts back the procedure saved by SubclassWindow, so whoever subclassed the window later must
  // be removed first. The window lives on, and its handle is returned, or null when there was
  // none.
  HWND UnsubclassWindow() {
    if (!m_hWnd) return nullptr;
    ::SetWindowLongPtrW(m_hWnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(m_pfnSuperWindowProc));
    Unbind(m_hWnd);
    m_pfnSuperWindowProc = ::DefWindowProcW;
    return std::exchange(m_hWnd, nullptr);
  }
  LRESULT DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    // The saved value can be a handle to a procedure rather than its address, when ANSI and
    // Unicode windows mix; CallWindowProcW copes with both, a direct call does not.
    return ::CallWindowProcW(m_pfnSuperWindowProc, m_hWnd, message, wParam, lParam);
  }
  LRESULT DefWindowProc() {
    // Works just inside a handler: outside Dispatch m_pCurrentMsg is null. It passes the message
    // as it arrived.
    return DefWindowProc(m_pCurrentMsg->message, m_pCurrentMsg->wParam, m_pCurrentMsg->lParam);
  }
  // Called once the window is gone and the object is unbound. WindowProc doesn't touch the object
  // afterwards, but if the window was destroyed from within one of the object's handlers, that
  // outer call still does, so deleting the object here needs care.
  virtual void OnFinalMessage(HWND) {}

  static LRESULT WindowProc(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam) {
    auto* self = static_cast<CWindowImpl*>(ObjectOf(hWnd));
    if (!self) return ::DefWindowProcW(hWnd, message, wParam, lParam);
    LRESULT result = 0;
    // Runs before the cleanup below, so the former procedure still gets WM_NCDESTROY and can free
    // what it keeps for the window.
    if (!self->Dispatch(hWnd, message, wParam, lParam, result)) result = self->DefWindowProc(message, wParam, lParam);
    if (message == WM_NCDESTROY) {
      // The window is gone: the object lets go of it.
      Unbind(hWnd);
      self->m_hWnd = nullptr;
      self->m_pfnSuperWindowProc = ::DefWindowProcW;
      self->OnFinalMessage(hWnd);
    }
    return result;
  }
};

// A dialog object; T::IDD names its template in the resource instance.
template <class T, class TBase = CWindow>
class CDialogImpl : public CWindowImplRoot {
 public:
  // StartDialogProc installs and calls what this returns, so a derived class can put its own
  // procedure in place. That one must then do the work of DialogProc, the unbinding at
  // WM_NCDESTROY included.
  virtual DLGPROC GetDialogProc() { return DialogProc; }
  virtual void OnFinalMessage(HWND) {}
  // An object that goes before its window leaves it to the default dialog
  // handling.
  ~CDialogImpl() override {
    // Without an entry DialogProc finds no object and returns FALSE, which leaves the message to
    // the dialog manager.
    if (m_hWnd) Unbind(m_hWnd);
  }

  HWND Create(HWND parent, LPARAM initParam = 0) {
    // The object is handed over through a thread-local, as the window procedure has no handle for
    // it yet. The cast to CWindowImplRoot* matters: StartDialogProc casts the void pointer back to
    // that type.
    atl_detail::creating = static_cast<CWindowImplRoot*>(this);
    HWND hWnd = ::CreateDialogParamW(_AtlBaseModule.GetResourceInstance(), MAKEINTRESOURCEW(T::IDD), parent,
                                     StartDialogProc, initParam);
    // If creation failed before the first message, the pointer is still set; clearing it keeps a
    // later dialog on this thread from binding to this object.
    atl_detail::creating = nullptr;
    return hWnd;
  }
  INT_PTR DoModal(HWND parent = nullptr, LPARAM initParam = 0) {
    atl_detail::creating = static_cast<CWindowImplRoot*>(this);
    // Returns when EndDialog was called, with the value given there, or -1 when the dialog
    // couldn't be created. The dialog runs its own message loop meanwhile.
    const INT_PTR result = ::DialogBoxParamW(_AtlBaseModule.GetResourceInstance(), MAKEINTRESOURCEW(T::IDD),
                                             parent, StartDialogProc, initParam);
    atl_detail::creating = nullptr;
    return result;
  }
  // For dialogs run by DoModal; one made by Create is closed with DestroyWindow.
  BOOL EndDialog(INT_PTR result) { return ::EndDialog(m_hWnd, result); }
  // Hides the CWindow version and doesn't touch the object after the call: DialogProc has cleared
  // m_hWnd at WM_NCDESTROY, and OnFinalMessage may have deleted the object.
  BOOL DestroyWindow() { return ::DestroyWindow(m_hWnd); }

  // The first message binds the window to the object being created.
  static INT_PTR StartDialogProc(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam) {
    auto* root = static_cast<CWindowImplRoot*>(atl_detail::creating);
    if (!root) return FALSE;
    // Cleared at once, so that a dialog created while this one handles its first messages isn't
    // bound to this object.
    atl_detail::creating = nullptr;
    auto* self = static_cast<CDialogImpl*>(root);
    self->m_hWnd = hWnd;
    Bind(hWnd, root);
    ::SetWindowLongPtrW(hWnd, DWLP_DLGPROC, reinterpret_cast<LONG_PTR>(self->GetDialogProc()));
    // The new procedure gets messages from the next one on, so this first one is passed to it by
    // hand. It need not be WM_INITDIALOG; WM_SETFONT can come before it.
    return self->GetDialogProc()(hWnd, message, wParam, lParam);
  }

  static INT_PTR DialogProc(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam) {
    auto* self = static_cast<CDialogImpl*>(ObjectOf(hWnd));
    if (!self) return FALSE;
    LRESULT result = 0;
    const BOOL handled = self->Dispatch(hWnd, message, wParam, lParam, result);
    // The last message: the object is unbound first, and after OnFinalMessage, which may delete
    // it, nothing of it is used. The map's answer is dropped.
    if (message == WM_NCDESTROY) {
      Unbind(hWnd);
      self->m_hWnd = nullptr;
      self->OnFinalMessage(hWnd);
      return FALSE;
    }
    if (!handled) return FALSE;
    switch (message) {
      // For these messages the dialog manager takes the procedure's return value itself as the
      // answer, such as the brush for WM_CTLCOLORSTATIC, so result is returned directly.
      case WM_INITDIALOG:
      case WM_CTLCOLORMSGBOX:
      case WM_CTLCOLOREDIT:
      case WM_CTLCOLORLISTBOX:
      case WM_CTLCOLORBTN:
      case WM_CTLCOLORDLG:
      case WM_CTLCOLORSCROLLBAR:
      case WM_CTLCOLORSTATIC:
      case WM_QUERYDRAGICON:
        return result;
      // For other messages the return value just says that the message was handled; the answer,
      // for example to a WM_NOTIFY, is read from DWLP_MSGRESULT.
      default:
        ::SetWindowLongPtrW(hWnd, DWLP_MSGRESULT, result);
        return TRUE;
    }
  }
};
