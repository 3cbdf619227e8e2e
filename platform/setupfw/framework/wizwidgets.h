// The setup framework's control classes (Wizwidgets) and its bitmap
// helpers (CtrlUtil). Each control subclasses an existing control and paints
// its background picture, when it has one, before its own content.
#pragma once

#include "setupfw/atl/atlwin.h"
#include "setupfw/gdiplus/gdiplus.h"

// The common part: the background picture a control is painted on.
class CWizwidgetBase {
 public:
  virtual ~CWizwidgetBase() = default;
  // The picture drawn under the control's content, stretched over its client
  // area; null for none.
  virtual Gdiplus::Bitmap* GetBackgroundImage() { return nullptr; }
};

// A static text drawn transparently on its background.
class CTransparentStatic : public CWindowImpl<CTransparentStatic>, public CWizwidgetBase {
 public:
  BEGIN_MSG_MAP(CTransparentStatic)
  MESSAGE_HANDLER(WM_PAINT, OnPaint)
  MESSAGE_HANDLER(WM_ERASEBKGND, OnEraseBackground)
  MESSAGE_HANDLER(OCM__BASE + WM_CTLCOLORSTATIC, OnColor)
  END_MSG_MAP()
  LRESULT OnPaint(UINT, WPARAM, LPARAM, BOOL&);
  LRESULT OnEraseBackground(UINT, WPARAM, LPARAM, BOOL&) { return 1; }
  LRESULT OnColor(UINT, WPARAM, LPARAM, BOOL&);
};

// A picture control: its own bitmap stretched over it.
class COwnerDrawStatic : public CWindowImpl<COwnerDrawStatic>, public CWizwidgetBase {
 public:
  ~COwnerDrawStatic() override;
  // Keeps a copy of the bitmap (null forgets it); `window` is not used.
  void SetBackgroundBitmap(Gdiplus::Bitmap* bitmap, HWND window = nullptr);
  Gdiplus::Bitmap* GetBitmap() const { return m_pBitmap; }
  BEGIN_MSG_MAP(COwnerDrawStatic)
  MESSAGE_HANDLER(WM_PAINT, OnPaint)
  MESSAGE_HANDLER(WM_ERASEBKGND, OnEraseBackground)
  END_MSG_MAP()
  LRESULT OnPaint(UINT, WPARAM, LPARAM, BOOL&);
  LRESULT OnEraseBackground(UINT, WPARAM, LPARAM, BOOL&) { return 1; }

 private:
  Gdiplus::Bitmap* m_pBitmap = nullptr;
};

// A push button drawn by the page: background, then its text centred.
class COwnerDrawButton : public CWindowImpl<COwnerDrawButton>, public CWizwidgetBase {
 public:
  BEGIN_MSG_MAP(COwnerDrawButton)
  MESSAGE_HANDLER(WM_PAINT, OnPaint)
  MESSAGE_HANDLER(WM_ERASEBKGND, OnEraseBackground)
  END_MSG_MAP()
  LRESULT OnPaint(UINT, WPARAM, LPARAM, BOOL&);
  LRESULT OnEraseBackground(UINT, WPARAM, LPARAM, BOOL&) { return 1; }
};

class CtrlUtil {
 public:
  // A PNG file as a bitmap; null when it cannot be read.
  static Gdiplus::Bitmap* LoadBitmapW(LPCWSTR file);
  // A module's PNG resource as a bitmap; null when there is none.
  static Gdiplus::Bitmap* GetBitmapFromModule(HMODULE module, LPCWSTR name, LPCWSTR type);
};
