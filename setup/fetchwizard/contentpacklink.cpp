// The content-pack link.
#include "setup/fetchwizard/contentpacklink.h"

#include "setup/fetchwizard/browser.h"

void InitContentPackLink(CCustomizeHyperLink& link, HWND control, HFONT font) {
  if (!IsWindow(control)) return;
  if (font) {
    // A font the link made itself goes when it takes the page font.
    if (link.m_bInternalNormalFont && link.m_hFontNormal) DeleteObject(link.m_hFontNormal);
    // The flag marks the normal font as the link's own to delete. Cleared, it leaves the font
    // passed in with the caller, who must keep it alive while the link uses it.
    link.m_bInternalNormalFont = false;
    SendMessageW(control, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
  }
  link.SetHyperLinkExtendedStyle(HLINK_NOTUNDERLINED | HLINK_COMMANDBUTTON | HLINK_USETAGSBOLD | HLINK_NOTOOLTIP);
  // A link that already has its window is not subclassed again, so a repeated call only renews the
  // styles, the colour and the visible state.
  if (!link.m_hWnd && !link.SubclassWindow(control)) return;
  link.m_clrLinkText = 0x00FF0000;
  InvalidateRect(control, nullptr, TRUE);
  EnableWindow(control, TRUE);
  ShowWindow(control, SW_SHOW);
}

void OpenContentPacksPage() { LaunchDefaultBrowser(kContentPacksAddress); }
