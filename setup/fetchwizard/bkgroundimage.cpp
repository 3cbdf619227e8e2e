/*
 * Cuts a control's own background out of a page image and repaints the control.
 */
#include "setup/fetchwizard/bkgroundimage.h"

template <class T>
void CBkgroundImage<T>::SetBkImage(Gdiplus::Bitmap* bitmap, RECT rect) {
  if (!bitmap || bitmap->GetLastStatus() != Gdiplus::Ok) return;
  const auto width = static_cast<LONG>(bitmap->GetWidth()), height = static_cast<LONG>(bitmap->GetHeight());
  // The left and top edges stay fixed; only the far edges move to fit the bitmap.
  if (rect.right - rect.left != width) rect.right = rect.left + width;
  if (rect.bottom - rect.top != height) rect.bottom = rect.top + height;
  RECT control{};
  if (!this->m_hWnd || !::GetWindowRect(this->m_hWnd, &control)) return;
  // A control at (150, 120) over a bitmap placed at (100, 50) copies from (50, 70).
  Gdiplus::Bitmap* part = bitmap->Clone(Gdiplus::Rect(control.left - rect.left, control.top - rect.top,
                                                      control.right - control.left, control.bottom - control.top),
                                        PixelFormatDontCare);
  // The old part is freed only after the copy is made.
  delete m_pBkImage;
  m_pBkImage = part;
  if (this->m_hWnd) ::InvalidateRect(this->m_hWnd, nullptr, TRUE);
}

// The member bodies live here, so another base class needs its own instantiation.
template class CBkgroundImage<COwnerDrawButton>;
template class CBkgroundImage<CTransparentStatic>;
