// The display control's own members: construction and the render format.
#include <cstring>

#include "setupfw/framework/glimview.h"
#include "setupfw/framework/layout_checks.h"

CGlimviewCtrl::CGlimviewCtrl() = default;
CGlimviewCtrl::~CGlimviewCtrl() = default;

void CGlimviewCtrl::SetRenderFormat(const RenderFormat& format, bool redraw) {
  m_renderFormat = format;
  ++m_renderFormatCalls;
  m_renderFormatRedraw = redraw ? TRUE : FALSE;
  if (redraw && m_hWnd) InvalidateRect(m_hWnd, nullptr, TRUE);
}
