// A static control that draws a vertical or horizontal separator line on
// the part of the page's background under it.
#pragma once

#include "setupfw/atl/atlwin.h"
#include "setupfw/gdiplus/gdiplus.h"

class CSeparatorStatic : public CWindowImpl<CSeparatorStatic> {
 public:
  // Line flags: bit 0 a vertical line, bit 1 a horizontal one.
  DWORD m_dwLineFlags = 1;
  // High nibble: 0x10 left edge, 0x40 right edge, else centre (vertical
  // line); low nibble: 1 top, 3 bottom, else middle (horizontal line).
  DWORD m_dwAlignment = 0x20;
  DWORD m_dwPenWidth = 1;
  COLORREF m_clrLine = 0x009E9E9E;
  // The fraction of the control's height (width) the line covers, centred.
  float m_fLength = 1.0f;
  Gdiplus::Bitmap* m_pBkImage = nullptr;  // not owned
  float m_fOpacity = 1.0f;

  BEGIN_MSG_MAP(CSeparatorStatic)
  MESSAGE_HANDLER(WM_PAINT, OnPaint)
  END_MSG_MAP()

  LRESULT OnPaint(UINT, WPARAM, LPARAM, BOOL&);
};
