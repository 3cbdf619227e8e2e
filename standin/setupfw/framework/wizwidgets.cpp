// The framework's controls: background picture, then text or bitmap.
#include "setupfw/framework/wizwidgets.h"

#include <memory>
#include <vector>

#include "standin/setupfw/gdi/png.h"
#include "standin/setupfw/gdiplus/imaging.h"

namespace {

// The client rectangle starts at 0,0, so its right and bottom serve as the width and height the
// picture is stretched to. A null image paints nothing, which lets paintControl pass optional
// pictures without checking them.
void paintBackground(HDC hdc, HWND hWnd, Gdiplus::Bitmap* image) {
  if (!image) return;
  RECT client;
  GetClientRect(hWnd, &client);
  Gdiplus::Graphics g(hdc);
  g.DrawImage(image, Gdiplus::Rect(0, 0, client.right, client.bottom));
}

// Draws the window's own text over whatever is already painted. The buffer holds 511 characters
// and the terminator, so a longer text is cut there; an empty one draws nothing.
void paintText(HWND hWnd, HDC hdc, UINT format) {
  WCHAR text[512];
  const int n = GetWindowTextW(hWnd, text, 512);
  if (n <= 0) return;
  RECT client;
  GetClientRect(hWnd, &client);
  // A window that was given no font answers null. SelectObject then returns null, the context
  // keeps the font it started with, and there is nothing to put back below.
  HGDIOBJ old = SelectObject(hdc, reinterpret_cast<HFONT>(SendMessageW(hWnd, WM_GETFONT, 0, 0)));
  SetBkMode(hdc, TRANSPARENT);
  DrawTextW(hdc, text, n, &client, format);
  if (old) SelectObject(hdc, old);
}

// One paint: the background picture, then `picture` (if any), then the
// window's text in `format` (0 for none).
LRESULT paintControl(HWND hWnd, Gdiplus::Bitmap* background, Gdiplus::Bitmap* picture, UINT format) {
  // EndPaint deletes the context that BeginPaint creates, so nothing may return between the two.
  // The pictures go first because the text must end up on top.
  PAINTSTRUCT ps;
  HDC hdc = BeginPaint(hWnd, &ps);
  paintBackground(hdc, hWnd, background);
  paintBackground(hdc, hWnd, picture);
  if (format) paintText(hWnd, hdc, format);
  EndPaint(hWnd, &ps);
  return 0;
}

}  // namespace

LRESULT CTransparentStatic::OnPaint(UINT, WPARAM, LPARAM, BOOL&) {
  return paintControl(m_hWnd, GetBackgroundImage(), nullptr, DT_LEFT | DT_WORDBREAK | DT_NOPREFIX);
}

LRESULT CTransparentStatic::OnColor(UINT, WPARAM wParam, LPARAM, BOOL&) {
  SetBkMode(reinterpret_cast<HDC>(wParam), TRANSPARENT);
  // The null brush makes the caller fill nothing, so the picture behind the control stays visible.
  return reinterpret_cast<LRESULT>(GetStockObject(NULL_BRUSH));
}

COwnerDrawStatic::~COwnerDrawStatic() { delete m_pBitmap; }

// The control keeps a clone and owns it, so the caller still owns the bitmap it passed. Null
// removes the picture. The repaint is asked for only once a window exists.
void COwnerDrawStatic::SetBackgroundBitmap(Gdiplus::Bitmap* bitmap, HWND) {
  delete m_pBitmap;
  m_pBitmap = bitmap ? static_cast<Gdiplus::Bitmap*>(bitmap->Clone()) : nullptr;
  if (m_hWnd) Invalidate();
}

LRESULT COwnerDrawStatic::OnPaint(UINT, WPARAM, LPARAM, BOOL&) {
  return paintControl(m_hWnd, GetBackgroundImage(), m_pBitmap, 0);
}

LRESULT COwnerDrawButton::OnPaint(UINT, WPARAM, LPARAM, BOOL&) {
  return paintControl(m_hWnd, GetBackgroundImage(), nullptr, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
}

Gdiplus::Bitmap* CtrlUtil::LoadBitmapW(LPCWSTR file) {
  std::unique_ptr<Gdiplus::Bitmap> bitmap(Gdiplus::Bitmap::FromFile(file));
  // A failed load still yields an object, with the error in its status. The unique_ptr frees that
  // object on this return; on success the caller takes ownership.
  if (bitmap->GetLastStatus() != Gdiplus::Ok) return nullptr;
  return bitmap.release();
}

Gdiplus::Bitmap* CtrlUtil::GetBitmapFromModule(HMODULE module, LPCWSTR name, LPCWSTR type) {
  std::vector<unsigned char> bytes;
  if (!standin::setupfw::gdi::readResource(module, name, type, bytes)) return nullptr;
  std::unique_ptr<Gdiplus::Bitmap> bitmap(standin::setupfw::gdiplus::bitmapFromPng(bytes));
  if (bitmap->GetLastStatus() != Gdiplus::Ok) return nullptr;
  return bitmap.release();
}
