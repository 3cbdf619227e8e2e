/*
 * Paints a separator as a vertical line, a horizontal line or both, over an optional background
 * image. Bits 1 and 2 of the line flags choose the lines, the two halves of the alignment byte
 * place them, and the length fraction shortens them evenly at both ends.
 */
#include "setup/fetchwizard/separator.h"

#include "setup/fetchwizard/background.h"

LRESULT CSeparatorStatic::OnPaint(UINT, WPARAM, LPARAM, BOOL&) {
  if (!IsWindow()) return 0;
  PAINTSTRUCT ps;
  HDC hdc = BeginPaint(m_hWnd, &ps);
  RECT rc{};
  GetClientRect(&rc);
  if (hdc && !IsRectEmpty(&rc)) {
    if (m_pBkImage) DrawControlBackground(m_hWnd, hdc, m_pBkImage, m_fOpacity);
    HPEN pen = CreatePen(PS_SOLID, static_cast<int>(m_dwPenWidth), m_clrLine);
    HGDIOBJ old = SelectObject(hdc, pen);
    if (m_dwLineFlags & 1) {
      const DWORD horizontal = m_dwAlignment & 0xF0;
      // The right edge lies outside the client area, so the last visible column is right - 1. Any
      // value other than 0x10 and 0x40 centres the line.
      const LONG x = horizontal == 0x10 ? rc.left : horizontal == 0x40 ? rc.right - 1 : (rc.left + rc.right) / 2;
      // This is the gap at each end: a height of 100 and a length of 0.5 give 25, so the line runs
      // from 25 to 75.
      const auto c = static_cast<LONG>((1.0f - m_fLength) * static_cast<float>(rc.bottom - rc.top) * 0.5f);
      MoveToEx(hdc, x, rc.top + c, nullptr);
      LineTo(hdc, x, rc.bottom - c);
    }
    if (m_dwLineFlags & 2) {
      const DWORD vertical = m_dwAlignment & 0x0F;
      const LONG y = vertical == 1 ? rc.top : vertical == 3 ? rc.bottom - 1 : (rc.top + rc.bottom) / 2;
      const auto c = static_cast<LONG>((1.0f - m_fLength) * static_cast<float>(rc.right - rc.left) * 0.5f);
      MoveToEx(hdc, rc.left + c, y, nullptr);
      LineTo(hdc, rc.right - c, y);
    }
    // The old pen goes back first, because a pen still selected into a device context must not be
    // deleted.
    SelectObject(hdc, old);
    DeleteObject(pen);
  }
  EndPaint(m_hWnd, &ps);
  return 0;
}
