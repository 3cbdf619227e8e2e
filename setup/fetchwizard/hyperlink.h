// The pages' hyperlink: the library's hyperlink control drawn on the part
// of the page's background under it, in the page's link colours.
#pragma once

#include <memory>

#include "setup/fetchwizard/background.h"
#include "setupfw/atl/atlctrlx.h"

template <class T>
class CCustomizeHyperLinkImpl : public CHyperLinkImpl<T> {
 public:
  COLORREF m_clrLinkText;
  COLORREF m_clrVisitedText;
  Gdiplus::Bitmap* m_pBkImage;  // owned copy
  float m_fOpacity;

  CCustomizeHyperLinkImpl(COLORREF link = 0x00898A8A, COLORREF visited = 0x00C0C0C0,
                          Gdiplus::Bitmap* background = nullptr, float opacity = 1.0f)
      : m_clrLinkText(link), m_clrVisitedText(visited), m_pBkImage(nullptr), m_fOpacity(opacity) {
    SetBkImage(background);
  }
  ~CCustomizeHyperLinkImpl() { delete m_pBkImage; }

  // Keeps a copy of the whole bitmap; nothing for null.
  void SetBkImage(Gdiplus::Bitmap* bitmap) {
    if (!bitmap) return;
    delete m_pBkImage;
    m_pBkImage = bitmap->Clone(
        Gdiplus::Rect(0, 0, static_cast<INT>(bitmap->GetWidth()), static_cast<INT>(bitmap->GetHeight())),
        PixelFormatDontCare);
  }

  // The link's colour: grey text while disabled, else the visited colour
  // after a visit, else the link colour.
  COLORREF CurrentLinkColor() const {
    if (!::IsWindowEnabled(this->m_hWnd)) return ::GetSysColor(COLOR_GRAYTEXT);
    return this->m_bVisited ? m_clrVisitedText : m_clrLinkText;
  }

  void DoPaint(HDC hdc) {
    ::SetBkMode(hdc, TRANSPARENT);
    if (m_pBkImage) DrawControlBackground(this->m_hWnd, hdc, m_pBkImage, m_fOpacity);
    // With underline-on-hover the link takes the normal font while the
    // mouse is elsewhere.
    const bool plain = (this->m_dwExtendedStyle & HLINK_UNDERLINEHOVER) && !this->m_bHover;
    this->DrawLabelParts(hdc, CurrentLinkColor(), plain ? this->m_hFontNormal : this->m_hFontLink);
    this->DrawFocus(hdc);
  }
};

class CCustomizeHyperLink : public CCustomizeHyperLinkImpl<CCustomizeHyperLink> {
 public:
  using CCustomizeHyperLinkImpl<CCustomizeHyperLink>::CCustomizeHyperLinkImpl;
};

// Sizes a tags-style link to the measured width of its label (link part in
// the link font, prefix and suffix in the normal font) within the available
// width from its own left; returns its new window rectangle in screen
// coordinates. False, with nothing changed, for a link without the tags
// style or window, no available width or a failed measurement.
bool FitLinkToLabel(CCustomizeHyperLink& link, HDC hdc, int availableWidth, RECT* rect);
