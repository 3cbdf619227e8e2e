/*
 * Fits a link's window to its text by measuring the label with GDI+. The label is split into the
 * link part and the text around it, each is measured in its own font, and the rounded sum becomes
 * the window's width while its height stays. The link then recomputes its label rectangle, which
 * must follow the resize because the returned rectangle may depend on it.
 */
#include <cmath>

#include "setup/fetchwizard/hyperlink.h"

bool FitLinkToLabel(CCustomizeHyperLink& link, HDC hdc, int availableWidth, RECT* rect) {
  if (!(link.GetHyperLinkExtendedStyle() & HLINK_USETAGS) || !link.IsWindow() || availableWidth <= 0 || !rect)
    return false;
  const HyperLinkParts parts = SplitLinkLabel(link.GetLabel());
  Gdiplus::Font linkFont(hdc, link.m_hFontLink ? link.m_hFontLink : link.m_hFontNormal);
  Gdiplus::Font normalFont(hdc, link.m_hFontNormal);
  RECT own{};
  link.GetWindowRect(&own);
  const LONG height = own.bottom - own.top;
  // The two corners go from screen to parent coordinates, because the available width counts from
  // the parent's left edge: with the link at 20 and 300 available, the layout is 280 wide.
  MapWindowPoints(nullptr, link.GetParent(), reinterpret_cast<LPPOINT>(&own), 2);
  const Gdiplus::RectF layout(static_cast<Gdiplus::REAL>(own.left), static_cast<Gdiplus::REAL>(own.top),
                              static_cast<Gdiplus::REAL>(availableWidth - own.left), static_cast<Gdiplus::REAL>(height));
  Gdiplus::StringFormat format;
  format.SetAlignment(Gdiplus::StringAlignmentNear);
  format.SetTrimming(Gdiplus::StringTrimmingWord);
  format.SetLineAlignment(Gdiplus::StringAlignmentCenter);
  Gdiplus::Graphics graphics(hdc);
  Gdiplus::RectF linkBounds, restBounds;
  if (graphics.MeasureString(parts.link.c_str(), -1, &linkFont, layout, &format, &linkBounds) != Gdiplus::Ok)
    return false;
  // Prefix and suffix are measured as one string. When both are empty the call is skipped and the
  // rest adds a width of 0.
  const std::u16string rest = parts.prefix + parts.suffix;
  if (!rest.empty() &&
      graphics.MeasureString(rest.c_str(), -1, &normalFont, layout, &format, &restBounds) != Gdiplus::Ok)
    return false;
  const auto width = static_cast<int>(std::lround(linkBounds.Width + restBounds.Width));
  link.SetWindowPos(nullptr, 0, 0, width, height, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  link.CalcLabelRect();
  link.GetWindowRect(rect);
  // With no text around the link, the right edge comes from the link part's own rectangle instead
  // of the window's width.
  if (rest.empty()) rect->right = rect->left + (link.m_rcLink.right - link.m_rcLink.left);
  return true;
}
