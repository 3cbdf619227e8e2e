// A hyperlink control of our own after the platform's class library: a
// label with an optional link part between "<A>" and "</A>", a URL opened
// with the shell or, as a command button, a WM_COMMAND with the control's
// id sent to the parent; visited state, hover, focus rectangle and keyboard.
#pragma once

#include <cstring>
#include <string>

#include "setupfw/atl/atlwin.h"
#include "win/shellapi.h"

// Extended styles.
#define HLINK_UNDERLINED 0x00000000
#define HLINK_NOTUNDERLINED 0x00000001
#define HLINK_UNDERLINEHOVER 0x00000002
#define HLINK_COMMANDBUTTON 0x00000004
// Holds the HLINK_COMMANDBUTTON bit as well (0xC = 0x8 | 0x4), so Navigate's test of that bit
// sends WM_COMMAND for this style too.
#define HLINK_NOTIFYBUTTON 0x0000000C
#define HLINK_USETAGS 0x00000010
// Two bits, 0x20 and the HLINK_USETAGS bit 0x10. Init compares the masked style with the whole
// constant, otherwise plain HLINK_USETAGS would turn the link bold.
#define HLINK_USETAGSBOLD 0x00000030
#define HLINK_NOTOOLTIP 0x00000040

#define DLGC_WANTCHARS 0x0080

// The parts of a label split at its first "<A>" and the "</A>" after it
// (found without case); without tags the whole label is the link.
struct HyperLinkParts {
  std::u16string prefix, link, suffix;
  bool tagged = false;
};

inline HyperLinkParts SplitLinkLabel(const std::u16string& label) {
  auto lower = [](char16_t c) { return c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c + 32) : c; };
  // The search runs on a folded copy. Folding maps one code unit to one code unit, so offsets
  // found in the copy are valid in the label, whose own case is kept in the parts.
  std::u16string folded = label;
  for (char16_t& c : folded) c = lower(c);
  HyperLinkParts parts;
  const size_t open = folded.find(u"<a>");
  // The search starts behind the opening tag, so a closing tag that stands before it doesn't
  // count.
  const size_t close = open == std::u16string::npos ? std::u16string::npos : folded.find(u"</a>", open + 3);
  if (open == std::u16string::npos || close == std::u16string::npos) {
    parts.link = label;
    return parts;
  }
  parts.tagged = true;
  parts.prefix = label.substr(0, open);
  // "See <A>here</A> now" has open = 4 and close = 11: the link is 4 characters from offset 7,
  // "here", and the suffix starts at 15 with " now".
  parts.link = label.substr(open + 3, close - open - 3);
  parts.suffix = label.substr(close + 4);
  return parts;
}

// T is the class derived from this one. Init, DoPaint and Navigate are called through
// static_cast<T*>(this), so T can replace them without their being virtual.
template <class T>
class CHyperLinkImpl : public CWindowImpl<T> {
 public:
  std::u16string m_strLabel;
  std::u16string m_strHyperLink;
  HCURSOR m_hCursor = nullptr;
  // Owned by this object while m_bInternalLinkFont is set, otherwise the caller's; FreeFonts and
  // SetLinkFont delete the font by that flag.
  HFONT m_hFontLink = nullptr;
  HFONT m_hFontNormal = nullptr;
  // In client coordinates. Drawing, the focus rectangle, mouse hits and the cursor rely on it, so
  // a change of label or normal font has to go through CalcLabelRect.
  RECT m_rcLink{};
  COLORREF m_clrLink = RGB(0, 0, 255);
  COLORREF m_clrVisited = RGB(128, 0, 128);
  DWORD m_dwExtendedStyle = 0;
  bool m_bVisited = false;
  bool m_bHover = false;
  bool m_bInternalLinkFont = false;
  bool m_bInternalNormalFont = false;

  CHyperLinkImpl(DWORD extendedStyle = HLINK_UNDERLINED) : m_dwExtendedStyle(extendedStyle) {}
  ~CHyperLinkImpl() {
    // Unsubclassing comes first, so no message can reach a handler once the fonts are deleted. It
    // also clears m_hWnd, which makes the base destructor skip its own unsubclassing.
    if (this->m_hWnd) this->UnsubclassWindow();
    FreeFonts();
  }

  DWORD GetHyperLinkExtendedStyle() const { return m_dwExtendedStyle; }
  DWORD SetHyperLinkExtendedStyle(DWORD style, DWORD mask = 0) {
    const DWORD old = m_dwExtendedStyle;
    // With a mask just the masked bits change: old 0x1, style 0x4 and mask 0x4 give 0x5. A mask of
    // 0 replaces the whole style. Init reads the bold and underline bits when it creates the link
    // font, so set them before SubclassWindow.
    m_dwExtendedStyle = mask ? (m_dwExtendedStyle & ~mask) | (style & mask) : style;
    return old;
  }
  BOOL SetLabel(LPCWSTR label) {
    m_strLabel = label ? label : u"";
    if (this->m_hWnd) {
      this->SetWindowText(m_strLabel.c_str());
      CalcLabelRect();
    }
    return TRUE;
  }
  const std::u16string& GetLabel() const { return m_strLabel; }
  BOOL SetHyperLink(LPCWSTR link) {
    m_strHyperLink = link ? link : u"";
    return TRUE;
  }
  const std::u16string& GetHyperLink() const { return m_strHyperLink; }
  // The font the link part is drawn in (the caller keeps it).
  void SetLinkFont(HFONT font) {
    // A font made by Init is deleted here. The new one stays the caller's and must outlive its use
    // by the control; when set before Init, it keeps Init from creating one.
    if (m_bInternalLinkFont) ::DeleteObject(m_hFontLink);
    m_hFontLink = font;
    m_bInternalLinkFont = false;
  }
  HFONT GetLinkFont() const { return m_hFontLink; }
  bool IsVisited() const { return m_bVisited; }

  // Hides the base function instead of overriding it: called through a CWindowImpl reference, it
  // would subclass the window without running Init, leaving fonts, label and link rectangle unset.
  BOOL SubclassWindow(HWND hWnd) {
    if (!CWindowImpl<T>::SubclassWindow(hWnd)) return FALSE;
    static_cast<T*>(this)->Init();
    return TRUE;
  }

  // Opens the URL (or, as a command button, tells the parent) and marks the
  // link visited.
  bool Navigate() {
    bool done = true;
    // SendMessageW returns after the parent's handler has finished, and members are used after
    // that, so the handler must not destroy this object.
    if (m_dwExtendedStyle & HLINK_COMMANDBUTTON) {
      ::SendMessageW(this->GetParent(), WM_COMMAND, MAKEWPARAM(this->GetDlgCtrlID(), BN_CLICKED),
                     reinterpret_cast<LPARAM>(this->m_hWnd));
    } else {
      const auto result = reinterpret_cast<INT_PTR>(
          ::ShellExecuteW(nullptr, u"open", m_strHyperLink.c_str(), nullptr, nullptr, SW_SHOWNORMAL));
      // ShellExecuteW reports success with a value above 32; lower values are error codes.
      done = result > 32;
    }
    m_bVisited = true;
    this->Invalidate();
    return done;
  }

  // Sets the fonts (the control's font for the label, a bold or underlined
  // copy for the link as the style asks), the label and the link rectangle.
  void Init() {
    m_hCursor = ::LoadCursorW(nullptr, IDC_HAND);
    // The font is looked for in the control, then in its parent, then among the stock fonts. It is
    // borrowed, so m_bInternalNormalFont stays false.
    HFONT normal = this->GetFont();
    if (!normal) normal = reinterpret_cast<HFONT>(::SendMessageW(this->GetParent(), WM_GETFONT, 0, 0));
    if (!normal) normal = static_cast<HFONT>(::GetStockObject(DEFAULT_GUI_FONT));
    m_hFontNormal = normal;
    if (!m_hFontLink) {
      LOGFONTW lf{};
      ::GetObjectW(normal, sizeof lf, &lf);
      if ((m_dwExtendedStyle & HLINK_USETAGSBOLD) == HLINK_USETAGSBOLD) lf.lfWeight = FW_BOLD;
      // HLINK_UNDERLINED is 0 and can't be tested as a bit; the underline is the case where
      // neither of these two bits is set.
      if (!(m_dwExtendedStyle & (HLINK_NOTUNDERLINED | HLINK_UNDERLINEHOVER))) lf.lfUnderline = TRUE;
      m_hFontLink = ::CreateFontIndirectW(&lf);
      m_bInternalLinkFont = true;
    }
    // A label set before subclassing wins over the window's text. The text is cut at 511
    // characters, as the buffer also holds the terminating null; a failed read gives an empty
    // label.
    if (m_strLabel.empty()) {
      WCHAR text[512];
      const int n = this->GetWindowText(text, 512);
      m_strLabel.assign(text, static_cast<size_t>(n > 0 ? n : 0));
    }
    // Comes last because the measurement needs both fonts and the label.
    CalcLabelRect();
  }

  // The link part's rectangle: after the prefix, as wide as the link text.
  bool CalcLabelRect() {
    if (!this->m_hWnd) return false;
    RECT client;
    this->GetClientRect(&client);
    HDC hdc = ::GetDC(this->m_hWnd);
    const HyperLinkParts parts = SplitLinkLabel(m_strLabel);
    // Puts the former font back before returning, so that none of the control's fonts is still
    // selected when the device context is released.
    auto widthOf = [hdc](HFONT font, const std::u16string& text) {
      HGDIOBJ old = ::SelectObject(hdc, font);
      SIZE size{};
      ::GetTextExtentPoint32W(hdc, text.c_str(), static_cast<int>(text.size()), &size);
      ::SelectObject(hdc, old);
      return size;
    };
    const SIZE prefix = widthOf(m_hFontNormal, parts.prefix);
    const SIZE link = widthOf(m_hFontLink ? m_hFontLink : m_hFontNormal, parts.link);
    ::ReleaseDC(this->m_hWnd, hdc);
    // With the client area at 0,0, a prefix 40 wide and a link of 60 by 16, the rectangle is {40,
    // 0, 100, 16}.
    m_rcLink = {client.left + prefix.cx, client.top, client.left + prefix.cx + link.cx, client.top + link.cy};
    return true;
  }

  // The label as three parts: prefix and suffix in the normal font and the
  // text colour, the link in the link font and `linkColor`.
  void DrawLabelParts(HDC hdc, COLORREF linkColor, HFONT linkFont) {
    RECT client;
    this->GetClientRect(&client);
    const HyperLinkParts parts = SplitLinkLabel(m_strLabel);
    HGDIOBJ old = ::SelectObject(hdc, m_hFontNormal);
    if (!parts.prefix.empty()) {
      // DrawTextW may get a changed rectangle, so a copy is passed. DT_NOPREFIX draws an ampersand
      // as a character, which matches how CalcLabelRect measured the text.
      RECT r = client;
      ::DrawTextW(hdc, parts.prefix.c_str(), static_cast<int>(parts.prefix.size()), &r,
                  DT_LEFT | DT_WORDBREAK | DT_NOPREFIX);
    }
    ::SelectObject(hdc, linkFont ? linkFont : m_hFontNormal);
    // The link colour applies to the link part alone; the old colour is put back before the suffix
    // is drawn.
    const COLORREF oldColor = ::SetTextColor(hdc, linkColor);
    RECT link = m_rcLink;
    ::DrawTextW(hdc, parts.link.c_str(), static_cast<int>(parts.link.size()), &link, DT_LEFT | DT_NOPREFIX | DT_NOCLIP);
    ::SetTextColor(hdc, oldColor);
    ::SelectObject(hdc, m_hFontNormal);
    if (!parts.suffix.empty()) {
      RECT r{m_rcLink.right, client.top, client.right, client.bottom};
      ::DrawTextW(hdc, parts.suffix.c_str(), static_cast<int>(parts.suffix.size()), &r,
                  DT_LEFT | DT_WORDBREAK | DT_NOPREFIX);
    }
    ::SelectObject(hdc, old);
  }

  void DrawFocus(HDC hdc) {
    if (::GetFocus() == this->m_hWnd) {
      RECT r = m_rcLink;
      ::InflateRect(&r, 1, 1);
      ::DrawFocusRect(hdc, &r);
    }
  }

  void DoPaint(HDC hdc) {
    ::SetBkMode(hdc, TRANSPARENT);
    DrawLabelParts(hdc, m_bVisited ? m_clrVisited : m_clrLink, m_hFontLink);
    DrawFocus(hdc);
  }

  // Of these handlers, OnKeyDown (for other keys) and OnSetCursor (off the link) clear the handled
  // flag, which passes the message to the control's former procedure. OnSetFont calls that
  // procedure itself.
  BEGIN_MSG_MAP(CHyperLinkImpl)
  MESSAGE_HANDLER(WM_PAINT, OnPaint)
  MESSAGE_HANDLER(WM_ERASEBKGND, OnEraseBackground)
  MESSAGE_HANDLER(WM_SETFOCUS, OnFocus)
  MESSAGE_HANDLER(WM_KILLFOCUS, OnFocus)
  MESSAGE_HANDLER(WM_MOUSEMOVE, OnMouseMove)
  MESSAGE_HANDLER(WM_MOUSELEAVE, OnMouseLeave)
  MESSAGE_HANDLER(WM_LBUTTONDOWN, OnLButtonDown)
  MESSAGE_HANDLER(WM_LBUTTONUP, OnLButtonUp)
  MESSAGE_HANDLER(WM_CHAR, OnChar)
  MESSAGE_HANDLER(WM_KEYDOWN, OnKeyDown)
  MESSAGE_HANDLER(WM_GETDLGCODE, OnGetDlgCode)
  MESSAGE_HANDLER(WM_SETCURSOR, OnSetCursor)
  MESSAGE_HANDLER(WM_ENABLE, OnEnable)
  MESSAGE_HANDLER(WM_SETFONT, OnSetFont)
  END_MSG_MAP()

  LRESULT OnPaint(UINT, WPARAM, LPARAM, BOOL&) {
    // BeginPaint validates the update region; without it Windows would keep sending WM_PAINT.
    PAINTSTRUCT ps;
    HDC hdc = ::BeginPaint(this->m_hWnd, &ps);
    if (hdc) static_cast<T*>(this)->DoPaint(hdc);
    ::EndPaint(this->m_hWnd, &ps);
    return 0;
  }
  LRESULT OnEraseBackground(UINT, WPARAM, LPARAM, BOOL&) { return 1; }
  LRESULT OnFocus(UINT, WPARAM, LPARAM, BOOL&) {
    this->Invalidate();
    return 0;
  }
  LRESULT OnMouseMove(UINT, WPARAM, LPARAM lParam, BOOL&) {
    // The coordinates are signed: while the mouse is captured they can be negative, left of or
    // above the control.
    const bool over = ::PtInRect(&m_rcLink, POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)}) != 0;
    if (over != m_bHover) {
      m_bHover = over;
      if (over) {
        // A tracking request ends with the WM_MOUSELEAVE it delivers, so a new one is made each
        // time hovering starts. Without it, a pointer that leaves the control straight from the
        // link would leave m_bHover set.
        TRACKMOUSEEVENT track{sizeof(TRACKMOUSEEVENT), TME_LEAVE, this->m_hWnd, 0};
        ::TrackMouseEvent(&track);
      }
      this->Invalidate();
    }
    return 0;
  }
  LRESULT OnMouseLeave(UINT, WPARAM, LPARAM, BOOL&) {
    if (m_bHover) {
      m_bHover = false;
      this->Invalidate();
    }
    return 0;
  }
  LRESULT OnLButtonDown(UINT, WPARAM, LPARAM lParam, BOOL&) {
    // The capture brings the button release here even when the pointer has left the control, and
    // OnLButtonUp takes it as the sign that the press began on the link.
    if (::PtInRect(&m_rcLink, POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)})) {
      this->SetFocus();
      ::SetCapture(this->m_hWnd);
    }
    return 0;
  }
  LRESULT OnLButtonUp(UINT, WPARAM, LPARAM lParam, BOOL&) {
    if (::GetCapture() == this->m_hWnd) {
      ::ReleaseCapture();
      // A click needs press and release on the link, so dragging off it cancels. The capture is
      // released before Navigate, whose parent handler may open other windows that need the mouse.
      if (::PtInRect(&m_rcLink, POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)})) static_cast<T*>(this)->Navigate();
    }
    return 0;
  }
  LRESULT OnChar(UINT, WPARAM wParam, LPARAM, BOOL&) {
    if (wParam == VK_RETURN || wParam == VK_SPACE) static_cast<T*>(this)->Navigate();
    return 0;
  }
  LRESULT OnKeyDown(UINT, WPARAM wParam, LPARAM, BOOL& handled) {
    if (wParam == VK_RETURN || wParam == VK_SPACE) {
      static_cast<T*>(this)->Navigate();
      return 0;
    }
    handled = FALSE;
    return 0;
  }
  LRESULT OnGetDlgCode(UINT, WPARAM, LPARAM, BOOL&) { return DLGC_WANTCHARS; }
  LRESULT OnSetCursor(UINT, WPARAM, LPARAM, BOOL& handled) {
    // WM_SETCURSOR carries no coordinates, so the position is fetched in screen coordinates and
    // converted to match m_rcLink.
    POINT p;
    ::GetCursorPos(&p);
    ::ScreenToClient(this->m_hWnd, &p);
    if (m_hCursor && ::PtInRect(&m_rcLink, p)) {
      ::SetCursor(m_hCursor);
      return TRUE;
    }
    handled = FALSE;
    return FALSE;
  }
  LRESULT OnEnable(UINT, WPARAM, LPARAM, BOOL&) {
    this->Invalidate();
    return 0;
  }
  LRESULT OnSetFont(UINT, WPARAM wParam, LPARAM lParam, BOOL&) {
    if (m_bInternalNormalFont) ::DeleteObject(m_hFontNormal);
    m_bInternalNormalFont = false;
    m_hFontNormal = reinterpret_cast<HFONT>(wParam);
    // The former procedure must learn of the font too, since WM_GETFONT is answered there and not
    // in this map.
    this->DefWindowProc(WM_SETFONT, wParam, lParam);
    CalcLabelRect();
    return 0;
  }

 protected:
  // Deletes the fonts this object owns and forgets the borrowed ones. The handles and flags are
  // cleared, so a second call does nothing.
  void FreeFonts() {
    if (m_bInternalLinkFont && m_hFontLink) ::DeleteObject(m_hFontLink);
    if (m_bInternalNormalFont && m_hFontNormal) ::DeleteObject(m_hFontNormal);
    m_hFontLink = m_hFontNormal = nullptr;
    m_bInternalLinkFont = m_bInternalNormalFont = false;
  }
};

// The ready-to-use control, with no replacements for the base's steps. It starts as
// HLINK_UNDERLINED; choose another style with SetHyperLinkExtendedStyle before SubclassWindow.
class CHyperLink : public CHyperLinkImpl<CHyperLink> {};
