// Dialogs from templates: creation, the dialog procedure, modal loops and
// the dialog keyboard.
#include <cstring>
#include <optional>

#include "standin/common/text.h"
#include "standin/setupfw/user/dialog_template.h"
#include "standin/setupfw/user/window_table.h"
#include "win/libloader.h"

using namespace standin::setupfw::user;

namespace {

// Messages whose answer is the dialog procedure's own result, not DWLP_MSGRESULT.
bool answersDirectly(UINT message) {
  // The range test relies on the WM_CTLCOLOR messages being numbered consecutively. Their result
  // is a brush handle, which has to reach the sender unchanged.
  return message == WM_INITDIALOG || (message >= WM_CTLCOLORMSGBOX && message <= WM_CTLCOLORSTATIC) ||
         message == WM_QUERYDRAGICON;
}

bool isPushButton(HWND hWnd) {
  auto w = find(hWnd);
  if (!w || !standin::equalNoCase(w->className, u"Button")) return false;
  // Button types are values in the low style bits, not separate flags, so they are masked out and
  // compared whole. A bit test for BS_DEFPUSHBUTTON (1) would also accept BS_AUTOCHECKBOX (3).
  const DWORD type = w->style & BS_TYPEMASK;
  return type == BS_PUSHBUTTON || type == BS_DEFPUSHBUTTON || type == BS_OWNERDRAW;
}

// The next (or previous) enabled, visible WS_TABSTOP child after `from`.
HWND nextTabStop(HWND dialog, HWND from, bool backwards) {
  auto d = find(dialog);
  if (!d) return nullptr;
  // Collects the usable stops in creation order, then steps with wrap-around. With stops A, B, C,
  // forward from C gives A and backwards from A gives C.
  std::vector<HWND> stops;
  for (HWND c : d->children)
    if (auto w = find(c); w && (w->style & WS_TABSTOP) && (w->style & WS_VISIBLE) && !(w->style & WS_DISABLED))
      stops.push_back(c);
  if (stops.empty()) return nullptr;
  auto at = std::find(stops.begin(), stops.end(), from);
  // A null `from`, or one that is not a usable stop, starts at the near end.
  // createDialogFromTemplate relies on this to find the first stop.
  if (at == stops.end()) return backwards ? stops.back() : stops.front();
  if (backwards) return at == stops.begin() ? stops.back() : *(at - 1);
  return at + 1 == stops.end() ? stops.front() : *(at + 1);
}

// The message goes out even when the dialog has no control with this id; lParam is then null.
// Escape therefore works in a dialog without a Cancel button.
void command(HWND dialog, int id) {
  SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(dialog, id)));
}

}  // namespace

HWND standin::setupfw::user::createDialogFromTemplate(const unsigned char* data, size_t size, HINSTANCE instance,
                                                      HWND parent, DLGPROC dialogProc, LPARAM initParam) {
  std::optional<DialogTemplate> t = readDialogTemplate(data, size);
  if (!t) {
    SetLastError(ERROR_INVALID_DATA);
    return nullptr;
  }
  // Visibility is held back until the controls exist and WM_INITDIALOG has run, so the dialog is
  // not shown half built.
  const DWORD style = t->style & ~WS_VISIBLE;
  HWND dialog = CreateWindowExW(0, u"#32770", t->caption.c_str(), style, t->rect.left, t->rect.top,
                                t->rect.right - t->rect.left, t->rect.bottom - t->rect.top,
                                parent, nullptr, instance, nullptr);
  if (!dialog) return nullptr;
  // Stored before the controls are created. The messages sent inside CreateWindowExW above come
  // too early for the dialog procedure to see them.
  SetWindowLongPtrW(dialog, DWLP_DLGPROC, reinterpret_cast<LONG_PTR>(dialogProc));
  for (const ControlTemplate& c : t->controls) {
    // WS_CHILD makes CreateWindowExW read the menu argument as the control id and append the
    // control to the dialog's children, so template order becomes tab order.
    HWND control = CreateWindowExW(0, c.className.c_str(), c.text.c_str(), c.style | WS_CHILD, c.rect.left, c.rect.top,
                                   c.rect.right - c.rect.left, c.rect.bottom - c.rect.top, dialog,
                                   reinterpret_cast<HMENU>(static_cast<intptr_t>(c.id)), instance, nullptr);
    if (!control) {
      // Destroying the dialog also destroys the controls created so far.
      DestroyWindow(dialog);
      return nullptr;
    }
  }
  HWND first = nextTabStop(dialog, nullptr, false);
  // A nonzero answer asks for the default focus; a procedure that sets the focus itself answers
  // FALSE. The handler may also destroy the dialog or the control, so both are checked again.
  if (SendMessageW(dialog, WM_INITDIALOG, reinterpret_cast<WPARAM>(first), initParam) && IsWindow(dialog) && first &&
      IsWindow(first))
    SetFocus(first);
  if (IsWindow(dialog) && (t->style & WS_VISIBLE)) ShowWindow(dialog, SW_SHOW);
  return IsWindow(dialog) ? dialog : nullptr;
}

HWND CreateDialogParamW(HINSTANCE instance, LPCWSTR templateName, HWND parent, DLGPROC dialogProc, LPARAM initParam) {
  HRSRC found = FindResourceW(instance, templateName, RT_DIALOG);
  if (!found) {
    SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
    return nullptr;
  }
  return createDialogFromTemplate(static_cast<const unsigned char*>(LockResource(LoadResource(instance, found))),
                                  SizeofResource(instance, found), instance, parent, dialogProc, initParam);
}

INT_PTR DialogBoxParamW(HINSTANCE instance, LPCWSTR templateName, HWND parent, DLGPROC dialogProc, LPARAM initParam) {
  // A child window given as parent is replaced by its top-level window, so the whole window is
  // disabled and not just that child.
  HWND owner = parent ? GetAncestor(parent, GA_ROOT) : nullptr;
  // Remembered so that a nested modal dialog does not enable an owner which an outer one had
  // already disabled.
  const bool ownerWasEnabled = owner && IsWindowEnabled(owner);
  if (ownerWasEnabled) EnableWindow(owner, FALSE);
  HWND dialog = CreateDialogParamW(instance, templateName, owner, dialogProc, initParam);
  // Stays -1 when creation fails or the loop stops without EndDialog.
  INT_PTR result = -1;
  if (dialog) {
    // Holding the record keeps dialogEnded and dialogResult readable after a handler has destroyed
    // the window.
    auto d = find(dialog);
    // EndDialog may already have been called from WM_INITDIALOG. The loop below is then skipped
    // and the stored result returned.
    if (!d->dialogEnded) ShowWindow(dialog, SW_SHOW);
    MSG msg;
    while (IsWindow(dialog) && !d->dialogEnded) {
      const BOOL got = GetMessageW(&msg, nullptr, 0, 0);
      if (got == 0) {
        PostQuitMessage(static_cast<int>(msg.wParam));  // the outer loop sees the quit too
        break;
      }
      // GetMessageW gives -1 when the queue is empty and the script has no further step, so the
      // loop cannot hang.
      if (got == -1) break;
      if (!IsDialogMessageW(dialog, &msg)) {
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
      }
    }
    if (d->dialogEnded) result = d->dialogResult;
    if (IsWindow(dialog)) DestroyWindow(dialog);
  }
  if (ownerWasEnabled && IsWindow(owner)) EnableWindow(owner, TRUE);
  return result;
}

// Marks the dialog as ended and hides it, but leaves the window in place. DialogBoxParamW destroys
// it once the running handler has returned to its loop, so the handler can go on using the handle.
BOOL EndDialog(HWND dialog, INT_PTR result) {
  auto d = require(dialog);
  if (!d) return FALSE;
  {
    std::lock_guard g(lock());
    d->dialogEnded = true;
    d->dialogResult = result;
  }
  ShowWindow(dialog, SW_HIDE);
  // Wakes the modal loop, as Windows does, so that it ends before more input.
  PostMessageW(dialog, WM_NULL, 0, 0);
  return TRUE;
}

LRESULT DefDlgProcW(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  auto proc = reinterpret_cast<DLGPROC>(GetWindowLongPtrW(dialog, DWLP_DLGPROC));
  if (proc) {
    // Cleared first so that a result left by an earlier message is not returned. A procedure that
    // answers TRUE without setting DWLP_MSGRESULT yields 0.
    SetWindowLongPtrW(dialog, DWLP_MSGRESULT, 0);
    const INT_PTR handled = proc(dialog, message, wParam, lParam);
    // The procedure's answer to WM_INITDIALOG decides the default focus.
    if (message == WM_INITDIALOG) return handled;
    if (handled) return answersDirectly(message) ? handled : (IsWindow(dialog) ? GetWindowLongPtrW(dialog, DWLP_MSGRESULT) : 0);
  }
  if (!IsWindow(dialog)) return 0;
  switch (message) {
    case WM_CLOSE:
      // Closing acts as a click on Cancel. The window stays open unless the dialog procedure ends
      // it.
      command(dialog, IDCANCEL);
      return 0;
    case DM_GETDEFID:
      return 0;
    // Reached when there is no dialog procedure, since the branch above has returned otherwise.
    // TRUE lets the default focus be set.
    case WM_INITDIALOG:
      return TRUE;
    default:
      return DefWindowProcW(dialog, message, wParam, lParam);
  }
}

// TRUE means the message has been dealt with, including by dispatching it here. FALSE leaves
// translating and dispatching to the caller.
BOOL IsDialogMessageW(HWND dialog, LPMSG msg) {
  if (!dialog || !msg || !IsWindow(dialog)) return FALSE;
  if (msg->hwnd != dialog && !IsChild(dialog, msg->hwnd)) return FALSE;
  if (msg->message == WM_KEYDOWN) {
    switch (msg->wParam) {
      case VK_TAB: {
        HWND next = nextTabStop(dialog, GetFocus(), false);
        if (next) SetFocus(next);
        return TRUE;
      }
      case VK_RETURN: {
        HWND focus = GetFocus();
        // A focused push button takes Enter ahead of the dialog's default button.
        if (focus && IsChild(dialog, focus) && isPushButton(focus)) {
          command(dialog, GetDlgCtrlID(focus));
        } else {
          const LRESULT def = SendMessageW(dialog, DM_GETDEFID, 0, 0);
          // The high word marks a valid answer and the low word is the id: MAKELONG(7, 0x534B)
          // presses control 7. DefDlgProcW's plain 0 fails the test and falls back to IDOK.
          command(dialog, HIWORD(def) == 0x534B ? LOWORD(def) : IDOK);
        }
        return TRUE;
      }
      case VK_ESCAPE:
        command(dialog, IDCANCEL);
        return TRUE;
      default:
        break;
    }
  }
  DispatchMessageW(msg);
  return TRUE;
}
