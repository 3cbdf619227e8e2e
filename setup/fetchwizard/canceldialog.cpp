// The cancel confirmation.
#include "setup/fetchwizard/canceldialog.h"

#include "setup/fetchwizard/pagefont.h"
#include "win/message.h"

// Modes 4, 5 and 6 share one text, and a mode outside 2 to 6, such as 0 or 1, falls to 379, so
// OnInitDialog has an id to load for every mode.
UINT CCancelDialog::ModeTextId(DWORD mode) {
  switch (mode) {
    case 2:
      return 418;
    case 3:
      return 419;
    case 4:
    case 5:
    case 6:
      return 420;
    default:
      return 379;
  }
}

LRESULT CCancelDialog::OnInitDialog(UINT, WPARAM, LPARAM, BOOL&) {
  const HINSTANCE strings = _AtlBaseModule.GetResourceInstance();
  const std::u16string mode = LoadResourceString(strings, ModeTextId(m_setupMode));
  const std::u16string format = LoadResourceString(strings, 259);
  // The format's inserts are read by number from this array, so %1, %2 and %3 all give the mode's
  // text. The array holds bare pointers, so the mode string must outlive the FormatMessageW call.
  const DWORD_PTR inserts[3] = {reinterpret_cast<DWORD_PTR>(mode.c_str()), reinterpret_cast<DWORD_PTR>(mode.c_str()),
                                reinterpret_cast<DWORD_PTR>(mode.c_str())};
  LPWSTR text = nullptr;
  if (FormatMessageW(FORMAT_MESSAGE_FROM_STRING | FORMAT_MESSAGE_ARGUMENT_ARRAY | FORMAT_MESSAGE_ALLOCATE_BUFFER,
                     format.c_str(), 0, 0, reinterpret_cast<LPWSTR>(&text), 0,
                     reinterpret_cast<va_list*>(const_cast<DWORD_PTR*>(inserts))) &&
      text)
    SetDlgItemTextW(m_hWnd, 1280, text);
  // FormatMessageW allocated this buffer, so it goes back through LocalFree once the control has
  // taken the text.
  if (text) LocalFree(text);
  CenterWindow(GetParent());
  return TRUE;
}

LRESULT CCancelDialog::OnCommand(UINT, WPARAM wParam, LPARAM, BOOL& handled) {
  if (HIWORD(wParam) != 0) {
    handled = FALSE;
    return 0;
  }
  EndDialog(LOWORD(wParam));
  return 0;
}
