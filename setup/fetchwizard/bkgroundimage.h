// A control of the framework with a background of its own: the part of a
// page image that lies under the control.
#pragma once

#include "setupfw/framework/wizwidgets.h"

template <class T>
class CBkgroundImage : public T {
 public:
  CBkgroundImage() = default;
  ~CBkgroundImage() override { delete m_pBkImage; }
  CBkgroundImage(const CBkgroundImage&) = delete;
  CBkgroundImage& operator=(const CBkgroundImage&) = delete;

  // `rect` (screen coordinates) is where the whole bitmap lies; it takes the
  // bitmap's size. Nothing for a null bitmap or one with a pending error
  // (the error is read and so cleared).
  void SetBkImage(Gdiplus::Bitmap* bitmap, RECT rect);
  Gdiplus::Bitmap* GetBackgroundImage() override { return m_pBkImage; }

 private:
  Gdiplus::Bitmap* m_pBkImage = nullptr;
};

extern template class CBkgroundImage<COwnerDrawButton>;
extern template class CBkgroundImage<CTransparentStatic>;
