// The HTML display control library's control classes, as far as the pages
// use them. Positions are byte offsets of the 64-bit layout.
#pragma once

#include "setupfw/user/winuser.h"

// How the control renders; the record's layout is the library's.
struct RenderFormat {
  DWORD reserved0[6];
  WORD flags24;
  WORD reserved26;
  DWORD reserved28[2];
  DWORD value36;
  DWORD reserved40;
  DWORD value44;
  DWORD value48;
  DWORD reserved52[2];
};
static_assert(sizeof(RenderFormat) == 60);

// An object the extended control owns and deletes.
class CGlimviewObject {
 public:
  virtual ~CGlimviewObject() = default;
};

class CGlimviewCtrl {
 public:
  CGlimviewCtrl();
  virtual ~CGlimviewCtrl();
  CGlimviewCtrl(const CGlimviewCtrl&) = delete;
  CGlimviewCtrl& operator=(const CGlimviewCtrl&) = delete;
  // Takes the format; recorded (see the members below).
  void SetRenderFormat(const RenderFormat& format, bool redraw);
  bool IsRenderFrameShapeShadowRect();

  HWND m_hWnd = nullptr;              // 8
  RenderFormat m_renderFormat{};      // 16: the last format set
  DWORD m_renderFormatCalls = 0;      // 76: SetRenderFormat calls so far
  BOOL m_renderFormatRedraw = FALSE;  // 80: their last redraw flag
  BYTE m_reserved84[104] = {};        // 84
  DWORD m_frameShape = 0;             // 188: 4 is the shadow rectangle
  BYTE m_reserved192[40] = {};        // 192
};

class CGlimviewCtrlEx : public CGlimviewCtrl {
 public:
  CGlimviewCtrlEx();
  ~CGlimviewCtrlEx() override;
  COLORREF GetBkColor();
  void SetBkColor(COLORREF color);
  float GetBkTransparency();
  void SetBkTransparency(float transparency);
  void SetDrawMask(DWORD mask);
  bool IsCursorLocked();
  void SetCustomIdleBackgroundGradientColor(DWORD first, DWORD second);
  void SetCustomHoverBackgroundGradientColor(DWORD first, DWORD second);
  void SetBkWindow(HWND window);
  void SetIdleHoverRenderFormat(const RenderFormat& idle, const RenderFormat& hover);

  COLORREF m_bkColor;              // 232
  DWORD m_reserved236;             // 236
  CGlimviewObject* m_ownedObject;  // 240
  float m_bkTransparency;          // 248
  DWORD m_drawMask;                // 252
  DWORD m_cursorLockA;             // 256
  DWORD m_cursorLockB;             // 260
  DWORD m_hoverGradient;           // 264
  DWORD m_hoverColor1;             // 268
  DWORD m_hoverColor2;             // 272
  DWORD m_idleGradient;            // 276
  DWORD m_idleColor1;              // 280
  DWORD m_idleColor2;              // 284
  RenderFormat m_idleFormat;       // 288
  RenderFormat m_hoverFormat;      // 348
  DWORD m_idleHoverSet;            // 408
  DWORD m_reserved412;             // 412
  HWND m_bkWindow;                 // 416
  HCURSOR m_handCursor;            // 424
  HCURSOR m_arrowCursor;           // 432
};

// What the HTML display control tells its owner.
class IGlimviewNotify {
 public:
  // A link of the displayed page was clicked.
  virtual LRESULT OnHtmlLinkClicked(LPCWSTR target) = 0;
  virtual LRESULT OnHtmlNotify1(WPARAM wParam, LPARAM lParam) = 0;
  virtual LRESULT OnHtmlNotify2(WPARAM wParam, LPARAM lParam) = 0;
  virtual LRESULT OnHtmlNotify3(WPARAM wParam, LPARAM lParam) = 0;
  virtual LRESULT OnHtmlNotify4(WPARAM wParam, LPARAM lParam) = 0;

 protected:
  ~IGlimviewNotify() = default;
};
