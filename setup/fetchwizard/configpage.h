// The embedded page of the framework's configuration screens: a child
// window on the framework's page background with a bold title, the title
// line, black (or grey) static text and the IConfigPage slots.
#pragma once

#include <memory>
#include <set>

#include "setup/fetchwizard/pageimplbase.h"
#include "setup/fetchwizard/resourcelibrary.h"
#include "setupfw/framework/wizwidgets.h"
#include "win/libloader.h"

template <class T>
class CConfigPageImpl : public CPageImplBase<T>, public IConfigPage {
 public:
  using Base = CPageImplBase<T>;

  // Keeps the parent and its own handle of the page's resource library
  // (the context's path, 184) for the page's lifetime.
  explicit CConfigPageImpl(const PageContext* context) : Base(context), m_bkBrush(::CreateSolidBrush(kBackground)) {
    if (!context) return;
    m_parent = context->m_window;
    if (context->m_resourcePath) m_resources.Load(context->m_resourcePath);
  }
  ~CConfigPageImpl() override {
    if (m_bkBrush) ::DeleteObject(m_bkBrush);
    if (m_titleFont) ::DeleteObject(m_titleFont);
    m_grayControls.clear();
  }

  static constexpr COLORREF kBackground = 0x00CCCAC8;
  static constexpr COLORREF kGrayText = 0x006D6D6D;

  // The hook record: the page, the setup manager and the context's values
  // at 40 and 168.
  PageContext HookRecord() {
    PageContext record;
    record.m_window = this->m_hWnd;
    record.m_setupManager = this->m_setupManager;
    record.m_value40 = this->m_value40;
    record.m_value168 = this->m_value168;
    return record;
  }

  // IConfigPage: every leave hook runs; only the last answer counts.
  bool ValidatePage() override { return static_cast<T*>(this)->RunLeaveHooks() != 2; }
  HWND GetPageWindow() override { return this->m_hWnd; }
  void DeletePage() override { delete static_cast<T*>(this); }
  DWORD GetPageState() override { return m_state; }
  void Reserved4() override {}

  BEGIN_MSG_MAP(CConfigPageImpl)
  MESSAGE_HANDLER(WM_INITDIALOG, OnInitDialog)
  MESSAGE_HANDLER(WM_ERASEBKGND, OnEraseBackground)
  MESSAGE_HANDLER(WM_CTLCOLORLISTBOX, OnColor)
  MESSAGE_HANDLER(WM_CTLCOLORBTN, OnColor)
  MESSAGE_HANDLER(WM_CTLCOLORDLG, OnColor)
  MESSAGE_HANDLER(WM_CTLCOLORSTATIC, OnColor)
  MESSAGE_HANDLER(WM_LBUTTONDOWN, OnLButtonDown)
  MESSAGE_HANDLER(WM_LBUTTONUP, OnLButtonUp)
  CHAIN_MSG_MAP(Base)
  END_MSG_MAP()

  LRESULT OnInitDialog(UINT, WPARAM, LPARAM, BOOL&) {
    m_leftButtonDown = false;
    HWND title = this->GetDlgItem(1064);
    CResourceLibrary wizstrings;
    wizstrings.Load(ResourceLibraryPath(u"Wizstrings.dll").c_str());
    this->m_font.Create(this->m_hWnd, wizstrings.GetHandle());
    LOGFONTW lf{};
    if (title && this->m_font.font && ::GetObjectW(this->m_font.font, sizeof lf, &lf)) {
      lf.lfWeight = FW_BOLD;
      m_titleFont = ::CreateFontIndirectW(&lf);
      ::SendMessageW(title, WM_SETFONT, reinterpret_cast<WPARAM>(m_titleFont), TRUE);
    }
    if (m_titleLine.SubclassWindow(this->GetDlgItem(1376))) {
      if (HMODULE module = ::GetModuleHandleW(u"Wizstrings.dll")) {
        std::unique_ptr<Gdiplus::Bitmap> line(CtrlUtil::GetBitmapFromModule(module, u"IDB_PNG_TITLE_LINE", u"PNG"));
        if (line) m_titleLine.SetBackgroundBitmap(line.get(), nullptr);
      }
    }
    this->RunHooks(this->m_frameHooks);
    static_cast<T*>(this)->InitPageControls();
    return TRUE;
  }

  LRESULT OnEraseBackground(UINT, WPARAM wParam, LPARAM, BOOL&) {
    HDC hdc = reinterpret_cast<HDC>(wParam);
    RECT client;
    this->GetClientRect(&client);
    ::SetBkMode(hdc, TRANSPARENT);
    ::FillRect(hdc, &client, m_bkBrush);
    return 1;
  }

  LRESULT OnColor(UINT message, WPARAM wParam, LPARAM lParam, BOOL&) {
    HDC hdc = reinterpret_cast<HDC>(wParam);
    ::SetBkMode(hdc, TRANSPARENT);
    ::SetBkColor(hdc, kBackground);
    if (message == WM_CTLCOLORSTATIC)
      ::SetTextColor(hdc, m_grayControls.count(reinterpret_cast<HWND>(lParam)) ? kGrayText : RGB(0, 0, 0));
    return reinterpret_cast<LRESULT>(m_bkBrush);
  }

  LRESULT OnLButtonDown(UINT, WPARAM, LPARAM, BOOL&) {
    m_leftButtonDown = true;
    return 0;
  }
  // A click on the page's background moves the focus to its first control.
  LRESULT OnLButtonUp(UINT, WPARAM, LPARAM, BOOL&) {
    if (m_leftButtonDown) {
      ::SetFocus(::GetWindow(this->m_hWnd, GW_CHILD));
      m_leftButtonDown = false;
    }
    return 0;
  }

  HWND m_parent = nullptr;
  CResourceLibrary m_resources;
  std::set<HWND> m_grayControls;  // drawn in the grey text colour
  DWORD m_state = 0;
  COwnerDrawStatic m_titleLine;
  HBRUSH m_bkBrush;
  HFONT m_titleFont = nullptr;
  bool m_leftButtonDown = false;
};
