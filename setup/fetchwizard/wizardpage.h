// The wizard frame of a setup page: image areas, heading, page image, help
// links with separators, the First, Back, Next and Cancel buttons, painting,
// the window position kept across pages and usage tracking.
#pragma once

#include <memory>

#include "setup/fetchwizard/bkgroundimage.h"
#include "setup/fetchwizard/canceldialog.h"
#include "setup/fetchwizard/hyperlink.h"
#include "setup/fetchwizard/module.h"
#include "setup/fetchwizard/pageimplbase.h"
#include "setup/fetchwizard/resourcelibrary.h"
#include "setup/fetchwizard/separator.h"
#include "setup/fetchwizard/wizardframe.h"
#include "setupfw/framework/glimview.h"
#include "setupfw/framework/setupcontext.h"
#include "setupfw/framework/wizwidgets.h"
#include "win/shlwapi.h"

// Runs one dialog page of the wizard from initialisation to its result. WM_INITDIALOG leads to
// InitFrame, which connects the controls, images, texts and links that painting and the commands
// use later. A button command stores its result in m_result and destroys the window; OnDestroy
// then ends the message loop with that value. The page class T is passed in so that Next can call
// T's own leave hooks. Images A to E and the default page image come from the UI manager, and a
// page without one simply paints none of them.
template <class T>
class CWizardPageImpl : public CPageImplBase<T>, public CIdleHandler, public IGlimviewNotify {
 public:
  using Base = CPageImplBase<T>;

  explicit CWizardPageImpl(const PageContext* context) : Base(context) {}
  ~CWizardPageImpl() override {
    // Only an image loaded from the page's own file belongs to the page.
    if (m_ownsPageImage) delete m_pageImage;
    // The icons were loaded without LR_SHARED, so the page has to destroy them itself.
    if (m_smallIcon) ::DestroyIcon(m_smallIcon);
    if (m_bigIcon) ::DestroyIcon(m_bigIcon);
  }

  // Leave hooks run until one answers 2, with a record of the setup manager.
  UINT RunLeaveHooks() override {
    PageContext record;
    record.m_setupManager = this->m_setupManager;
    // The answer when there are no hooks, which lets the page be left. Otherwise the answer of the
    // last hook run is returned; 2 ends the loop early and makes OnNext keep the page open.
    UINT last = 1;
    for (PageHook hook : this->m_leaveHooks) {
      if (!hook) continue;
      last = hook(&record);
      if (last == 2) break;
    }
    return last;
  }

  // One virtual method per area, so that a page can replace the drawing of a single area and keep
  // the order set by OnPaint.
  virtual void DrawArea631(Gdiplus::Graphics& g) { DrawAreaImage(g, 631, m_imageA); }
  virtual void DrawArea641(Gdiplus::Graphics& g) { DrawAreaImage(g, 641, m_imageB); }
  virtual void DrawArea633(Gdiplus::Graphics& g) { DrawAreaImage(g, 633, m_imageC); }
  virtual void DrawArea635(Gdiplus::Graphics& g) { DrawAreaImage(g, 635, m_imageD); }
  // Area 636, then the buttons' backgrounds: the parts of image E under them.
  virtual void DrawButtonBar(Gdiplus::Graphics& g) {
    DrawAreaImage(g, 636, m_imageE);
    RECT bar{};
    // The bar is passed in screen coordinates. Buttons that were not subclassed have no window and
    // are skipped below.
    if (!m_imageE || !::GetWindowRect(this->GetDlgItem(636), &bar)) return;
    for (auto* button : {&m_first, &m_back, &m_next, &m_cancel})
      if (button->m_hWnd) button->SetBkImage(m_imageE, bar);
  }

  // The hook record of the frame and page hooks: the page, the saved window
  // rectangle and the setup manager.
  PageContext HookRecord() {
    PageContext record;
    record.m_window = this->m_hWnd;
    // The rectangle is filled in just when a position has been saved; hooks otherwise get the
    // record's initial value.
    if (CUiManager* ui = UiManager(); ui && ui->IsWindowPosSaved()) ui->GetWindowPos(record.m_windowRect);
    record.m_setupManager = this->m_setupManager;
    return record;
  }

  BOOL OnIdle() override { return TRUE; }

  LRESULT OnHtmlLinkClicked(LPCWSTR target) override {
    if (target) OpenHtmlTarget(Manager(), this->m_hWnd, this->m_resourceModule, target);
    return 0;
  }
  LRESULT OnHtmlNotify1(WPARAM, LPARAM) override { return 0; }
  LRESULT OnHtmlNotify2(WPARAM, LPARAM) override { return 0; }
  LRESULT OnHtmlNotify3(WPARAM, LPARAM) override { return 0; }
  LRESULT OnHtmlNotify4(WPARAM, LPARAM) override { return 0; }

  // Enter on a focused help link opens it; the rest is dialog keyboard.
  BOOL PreTranslateMessage(MSG* msg) override {
    HelpLink link;
    // The parent is checked too, because a window deeper down could carry the same id. The key
    // must be caught before IsDialogMessageW, which would treat Enter as a press of the default
    // button.
    if (msg->message == WM_KEYDOWN && msg->wParam == VK_RETURN && msg->hwnd &&
        HelpLinkById(::GetDlgCtrlID(msg->hwnd), link) && ::GetParent(msg->hwnd) == this->m_hWnd) {
      OnHelpLinkClicked(link);
      return TRUE;
    }
    return ::IsDialogMessageW(this->m_hWnd, msg);
  }

  // Entries are tried from top to bottom and the chain to the base comes last, so a message
  // handled here does not reach the base unless the handler clears its handled flag, as
  // OnWindowPosChanged does. IDOK and IDCANCEL are the ids of Next and Cancel, which lets the
  // dialog keyboard reach them.
  BEGIN_MSG_MAP(CWizardPageImpl)
  MESSAGE_HANDLER(WM_DESTROY, OnDestroy)
  MESSAGE_HANDLER(WM_PAINT, OnPaint)
  MESSAGE_HANDLER(WM_ERASEBKGND, OnEraseBackground)
  MESSAGE_HANDLER(WM_WINDOWPOSCHANGED, OnWindowPosChanged)
  MESSAGE_HANDLER(WM_INITDIALOG, OnInitFrame)
  COMMAND_ID_HANDLER(1278, OnFirst)
  COMMAND_ID_HANDLER(1001, OnBack)
  COMMAND_ID_HANDLER(IDOK, OnNext)
  COMMAND_ID_HANDLER(IDCANCEL, OnCancelClicked)
  COMMAND_ID_HANDLER(1062, OnHelpLinkCommand)
  COMMAND_ID_HANDLER(1063, OnHelpLinkCommand)
  COMMAND_ID_HANDLER(1201, OnHelpLinkCommand)
  MESSAGE_HANDLER(WM_CTLCOLOREDIT, OnReflectColor)
  MESSAGE_HANDLER(WM_CTLCOLORSTATIC, OnReflectColor)
  MESSAGE_HANDLER(WM_CTLCOLORLISTBOX, Base::OnNullBrush)
  MESSAGE_HANDLER(WM_CTLCOLORBTN, Base::OnNullBrush)
  MESSAGE_HANDLER(WM_CTLCOLORDLG, Base::OnNullBrush)
  MESSAGE_HANDLER(WM_CTLCOLORSCROLLBAR, Base::OnNullBrush)
  CHAIN_MSG_MAP(Base)
  END_MSG_MAP()

  LRESULT OnInitFrame(UINT, WPARAM, LPARAM, BOOL&) {
    InitFrame();
    // TRUE leaves it to the dialog manager to set the first focus.
    return TRUE;
  }

  // The frame's initialisation, with the framework's resource library as
  // the resource instance throughout.
  void InitFrame() {
    CSetupManager& manager = Manager();
    CUiManager* ui = UiManager();
    CResourceLibrary wizstrings;
    wizstrings.Load(ResourceLibraryPath(u"Wizstrings.dll").c_str());
    // The previous instance is put back in the last line. An early return added in between would
    // leave the whole module reading its resources from this library.
    const HINSTANCE previous = _AtlBaseModule.SetResourceInstance(wizstrings.GetHandle());
    const HINSTANCE strings = wizstrings.GetHandle();

    // The font comes before the help links, since InitHelpLink sends it to their controls again.
    this->m_font.Create(this->m_hWnd, strings);
    ApplyPageFont(this->m_hWnd, this->m_font.font);
    LoadIcons(ui, strings);
    if (ui) {
      m_imageA = ui->m_imageA;
      m_imageB = ui->m_imageB;
      m_imageC = ui->m_imageC;
      m_imageD = ui->m_imageD;
      m_imageE = ui->m_imageE;
    }
    // Has to follow the copying of the images above; without a UI manager the links get null.
    for (auto* link : {&m_documentationLink, &m_supportLink, &m_requirementsLink}) link->SetBkImage(m_imageE);
    manager.m_pageWindow = this->m_hWnd;
    // The filter brings the loop's messages to PreTranslateMessage. OnDestroy removes it again, so
    // the loop does not keep a pointer to a page that is gone.
    if (CMessageLoop* loop = _Module.GetMessageLoop()) loop->AddMessageFilter(this);

    m_first.SubclassWindow(this->GetDlgItem(1278));
    m_back.SubclassWindow(this->GetDlgItem(1001));
    m_next.SubclassWindow(this->GetDlgItem(IDOK));
    m_cancel.SubclassWindow(this->GetDlgItem(IDCANCEL));
    m_title.SubclassWindow(this->GetDlgItem(1002));
    this->SetWindowText(WizardTitle(manager, strings).c_str());
    InitHeading(manager, strings);

    m_pageImageControl.SubclassWindow(this->GetDlgItem(632));
    // The page's own file wins over the default image. If the file exists but can't be loaded,
    // there is no fallback: the image stays null and area 632 is not painted.
    if (!this->m_imageFile.empty() && ::PathFileExistsW(this->m_imageFile.c_str())) {
      m_pageImage = CtrlUtil::LoadBitmapW(this->m_imageFile.c_str());
      m_ownsPageImage = m_pageImage != nullptr;
    } else {
      m_pageImage = ui ? ui->m_defaultPageImage : nullptr;
      m_ownsPageImage = false;
    }
    m_separator1.SubclassWindow(this->GetDlgItem(1288));
    m_separator2.SubclassWindow(this->GetDlgItem(1289));
    InitHelpLink(m_documentationLink, HelpLink::Documentation, strings);
    InitHelpLink(m_supportLink, HelpLink::Support, strings);
    InitHelpLink(m_requirementsLink, HelpLink::Requirements, strings);
    // The separators and the layout come after the three links, because the fitting measures
    // labels that InitHelpLink has set.
    UpdateLinkSeparators(this->m_hWnd, manager);
    LayoutHelpLinks(this->m_hWnd, manager, m_documentationLink, m_requirementsLink, m_supportLink);

    HWND first = this->GetDlgItem(1278);
    // Both the page setup and the current state must permit the button. It is disabled as well as
    // hidden, so the keyboard can't trigger it either.
    const bool showFirst = ui && ui->m_showFirstButton && ui->m_firstButtonAllowed;
    ::ShowWindow(first, showFirst ? SW_SHOW : SW_HIDE);
    ::EnableWindow(first, showFirst);
    if (!this->m_hasPreviousPage) ::EnableWindow(this->GetDlgItem(1001), FALSE);
    if (ui && ui->IsWindowPosSaved()) {
      RECT saved;
      ui->GetWindowPos(saved);
      // Moves without resizing. The move can send WM_WINDOWPOSCHANGED, so OnWindowPosChanged may
      // run inside this call and centre the page on the saved rectangle.
      this->SetWindowPos(nullptr, saved.left, saved.top, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    }
    // Hooks run last, when the controls and the position are ready, and still with the library as
    // resource instance.
    this->RunHooks(this->m_frameHooks);
    Usetrack::wpPageInit(Base::PageClassName().c_str());
    _AtlBaseModule.SetResourceInstance(previous);
  }

  // DestroyWindow sends this message before it returns, so a command has to set m_result before it
  // destroys the window; a later value would miss the quit message.
  LRESULT OnDestroy(UINT, WPARAM, LPARAM, BOOL&) {
    if (CMessageLoop* loop = _Module.GetMessageLoop()) loop->RemoveMessageFilter(this);
    Usetrack::wpPageDestroy(Base::PageClassName().c_str());
    ::PostQuitMessage(static_cast<int>(this->m_result));
    return 0;
  }

  // Claims the background as erased, which avoids flicker, because OnPaint draws the areas itself.
  LRESULT OnEraseBackground(UINT, WPARAM, LPARAM, BOOL&) { return 1; }

  // The order decides what lies on top: the page image goes over areas 631 and 641 and under the
  // later ones. The button bar comes last and also renews the buttons' backgrounds.
  LRESULT OnPaint(UINT, WPARAM, LPARAM, BOOL&) {
    PAINTSTRUCT ps;
    HDC hdc = ::BeginPaint(this->m_hWnd, &ps);
    if (hdc) {
      Gdiplus::Graphics g(hdc);
      DrawArea631(g);
      DrawArea641(g);
      if (m_pageImageFlag) DrawPageImage(g);
      DrawArea633(g);
      DrawArea635(g);
      DrawButtonBar(g);
    }
    ::EndPaint(this->m_hWnd, &ps);
    // The value 1 in place of a region stands for the whole frame, so the visible children draw
    // their borders again after the images.
    for (HWND child = ::GetWindow(this->m_hWnd, GW_CHILD); child; child = ::GetWindow(child, GW_HWNDNEXT))
      if (::IsWindowVisible(child)) ::SendMessageW(child, WM_NCPAINT, 1, 0);
    return 0;
  }

  LRESULT OnWindowPosChanged(UINT, WPARAM, LPARAM, BOOL& handled) {
    handled = FALSE;  // the default handling follows
    // Moving the window from here sends this message again.
    if (m_positioning || this->IsIconic()) return 0;
    // Set around both branches, since the SetWindowPos and CenterWindow calls below come back to
    // this handler. A return added before the reset would switch the handling off for good.
    m_positioning = true;
    CUiManager* ui = UiManager();
    RECT now;
    this->GetWindowRect(&now);
    if (m_positioned) {
      // After the first placement every move is recorded, so that the next page can appear where
      // the user left this one.
      if (ui) ui->SetWindowPos(now);
      this->SetWindowPos(nullptr, now.left, now.top, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    } else {
      if (ui && ui->IsWindowPosSaved()) {
        RECT saved;
        ui->GetWindowPos(saved);
        const LONG w = now.right - now.left, h = now.bottom - now.top;
        // Pages may differ in size, so the centre is kept and not the corner. Example: a saved
        // rectangle from (100, 100) to (500, 400) has its centre at (300, 250); a page of 300 by
        // 200 goes to (150, 150) to (450, 350). Right and bottom are computed from left and top
        // plus the size, so an odd width loses no pixel to the division.
        const LONG cx = (saved.left + saved.right) / 2, cy = (saved.top + saved.bottom) / 2;
        const RECT centred{cx - w / 2, cy - h / 2, cx - w / 2 + w, cy - h / 2 + h};
        ui->SetWindowPos(centred);
        this->SetWindowPos(nullptr, &centred, SWP_NOZORDER | SWP_NOACTIVATE);
      } else {
        this->CenterWindow(this->GetParent());
      }
      m_positioned = true;
    }
    m_positioning = false;
    return 0;
  }

  // Colour messages of edits and statics go to the control first.
  LRESULT OnReflectColor(UINT message, WPARAM wParam, LPARAM lParam, BOOL&) {
    HWND control = reinterpret_cast<HWND>(lParam);
    // The message is reflected with OCM__BASE added, the number a subclassed control expects. A
    // control that answers 0 gets the null brush, which leaves the painted images visible behind
    // it.
    LRESULT brush = ::IsWindow(control) ? ::SendMessageW(control, OCM__BASE + message, wParam, lParam) : 0;
    return brush ? brush : reinterpret_cast<LRESULT>(::GetStockObject(NULL_BRUSH));
  }

  LRESULT OnFirst(WORD, WORD, HWND control, BOOL&) {
    // A command without a control did not come from the button and is ignored, as is one that
    // arrives while EnterBusy refuses. After a successful EnterBusy each way out has to call
    // LeaveBusy.
    if (!control || !this->EnterBusy()) return 0;
    {
      CPersistentWaitCursor wait;
      // If the reset fails the page stays open with its result unchanged; the tracking calls below
      // run in both cases.
      if (Manager().ResetSetupMode() == 0) {
        this->m_result = 1278;
        this->DestroyWindow();
      }
      Usetrack::ShutdownML();
      Usetrack::InitML(false);
      Usetrack::wpButtonClicked(u"First", 0, false);
    }
    this->LeaveBusy();
    return 0;
  }

  LRESULT OnBack(WORD, WORD, HWND control, BOOL&) {
    if (!control || !this->EnterBusy()) return 0;
    {
      CPersistentWaitCursor wait;
      // Going back asks no leave hooks, so they can't hold the user on the page.
      this->m_result = 1001;
      this->DestroyWindow();
      Usetrack::wpButtonClicked(u"Back", 0, false);
    }
    this->LeaveBusy();
    return 0;
  }

  LRESULT OnNext(WORD, WORD, HWND control, BOOL&) {
    if (!control || !this->EnterBusy()) return 0;
    {
      CPersistentWaitCursor wait;
      // The cast reaches a RunLeaveHooks declared in T. Answer 2 keeps the page open, and then no
      // click is recorded.
      if (static_cast<T*>(this)->RunLeaveHooks() != 2) {
        this->m_result = 1;
        this->DestroyWindow();
        Usetrack::wpButtonClicked(u"Next", 0, false);
      }
    }
    this->LeaveBusy();
    return 0;
  }

  // Cancel runs for every IDCANCEL, with or without a control.
  LRESULT OnCancelClicked(WORD code, WORD, HWND control, BOOL& handled) {
    if (!this->EnterBusy()) return 0;
    CSetupManager& manager = Manager();
    if (manager.m_cancelAction == 4) {
      // The busy state is released first because OnNext enters it again and would otherwise be
      // refused. The Next button's handle is passed along, since OnNext ignores a command without
      // a control.
      this->LeaveBusy();
      return OnNext(code, IDOK, this->GetDlgItem(IDOK), handled);
    }
    if (!manager.m_cancellingAllowed) {
      this->LeaveBusy();
      return 0;
    }
    {
      CPersistentWaitCursor wait;
      // Cancelling stays off while the question is open and is turned on again when the answer is
      // not yes. After a yes it remains off, as the page is going away.
      manager.EnableCancelling(false);
      CResourceLibrary wizstrings;
      wizstrings.Load(ResourceLibraryPath(u"Wizstrings.dll").c_str());
      // The dialog runs with the library as resource instance; both answers pass the line that
      // restores the previous one.
      const HINSTANCE previous = _AtlBaseModule.SetResourceInstance(wizstrings.GetHandle());
      CCancelDialog dialog(manager.m_setupMode);
      if (dialog.DoModal(this->m_hWnd) == IDYES) {
        // In mode 4 the deployment is cancelled before the exit code and the property are set and
        // the window goes.
        if (manager.m_setupMode == 4) manager.CancelDeployment();
        manager.m_exitCode = 1602;
        manager.SetMsiProperty(u"ORVN_SETUP_SUCCEEDED", u"", false);
        this->m_result = 1602;
        this->DestroyWindow();
      } else {
        // The user goes on: the manager is told, the button is enabled again and the focus returns
        // to the control that sent the command, if there was one.
        manager.OnCancel(false);
        manager.EnableCancelling(true);
        ::EnableWindow(this->GetDlgItem(IDCANCEL), TRUE);
        if (control) ::SetFocus(control);
      }
      _AtlBaseModule.SetResourceInstance(previous);
    }
    Usetrack::wpButtonClicked(u"Cancel", 0, false);
    this->LeaveBusy();
    return 0;
  }

  LRESULT OnHelpLinkCommand(WORD, WORD id, HWND, BOOL&) {
    HelpLink link;
    if (HelpLinkById(id, link)) OnHelpLinkClicked(link);
    return 0;
  }

  void OnHelpLinkClicked(HelpLink link) {
    CCustomizeHyperLink& control = LinkOf(link);
    // The address is read from the control, not from the manager, and cut to 2084 characters
    // before it is used in paths.
    std::u16string url = control.GetHyperLink();
    if (url.size() > 2084) url.resize(2084);
    OpenHelpLink(Manager(), link, url);
  }

 protected:
  // Gives callers a manager to refer to even when the page has none: a blank one is created at the
  // first call and kept for the life of the page. UiManager looks at the real manager alone and
  // answers null in that case, so its callers have to test.
  CSetupManager& Manager() {
    if (!this->m_setupManager) {
      if (!m_blankManager) m_blankManager = std::make_unique<CSetupManager>();
      return *m_blankManager;
    }
    return *this->m_setupManager;
  }
  CUiManager* UiManager() { return this->m_setupManager ? this->m_setupManager->m_uiManager : nullptr; }

  CCustomizeHyperLink& LinkOf(HelpLink link) {
    switch (link) {
      case HelpLink::Documentation:
        return m_documentationLink;
      case HelpLink::Support:
        return m_supportLink;
      // Stands for the requirements link, so that the function returns a reference for any value.
      default:
        return m_requirementsLink;
    }
  }

  void DrawAreaImage(Gdiplus::Graphics& g, int id, Gdiplus::Bitmap* image) {
    HWND area = this->GetDlgItem(id);
    // A missing image or control means the area is not part of this page's design, and nothing is
    // drawn. Otherwise the image is stretched to the area's size, whatever its own proportions.
    if (!image || !area) return;
    const RECT r = ChildRect(area);
    g.DrawImage(image, Gdiplus::Rect(r.left, r.top, r.right - r.left, r.bottom - r.top));
  }

  // The page image stretched over area 632 off screen, then copied.
  void DrawPageImage(Gdiplus::Graphics& g) {
    HWND area = this->GetDlgItem(632);
    if (!m_pageImage || !area) return;
    const RECT r = ChildRect(area);
    const INT w = r.right - r.left, h = r.bottom - r.top;
    // A bitmap can't be made with no width or height.
    if (w <= 0 || h <= 0) return;
    Gdiplus::Bitmap offscreen(w, h);
    {
      // The inner block ends the drawing on the bitmap before the bitmap itself is used as a
      // source below.
      Gdiplus::Graphics og(&offscreen);
      og.DrawImage(m_pageImage, Gdiplus::Rect(0, 0, w, h));
    }
    g.DrawImage(&offscreen, r.left, r.top);
  }

  void LoadIcons(CUiManager* ui, HINSTANCE strings) {
    // A configured icon file replaces the library's icon 647. There is no return to the library if
    // the file can't be loaded; the icon is then null, which the destructor tolerates.
    if (ui && ui->m_iconFile && *ui->m_iconFile) {
      m_smallIcon = static_cast<HICON>(::LoadImageW(nullptr, ui->m_iconFile, IMAGE_ICON, 16, 16, LR_LOADFROMFILE));
      m_bigIcon = static_cast<HICON>(::LoadImageW(nullptr, ui->m_iconFile, IMAGE_ICON, 32, 32, LR_LOADFROMFILE));
    } else {
      m_smallIcon = static_cast<HICON>(::LoadImageW(strings, MAKEINTRESOURCEW(647), IMAGE_ICON, 16, 16, 0));
      m_bigIcon = static_cast<HICON>(::LoadImageW(strings, MAKEINTRESOURCEW(647), IMAGE_ICON, 32, 32, 0));
    }
    this->SetIcon(m_smallIcon, FALSE);
    this->SetIcon(m_bigIcon, TRUE);
  }

  // The heading: transparent on the part of image C under it, its template
  // text completed by the mode's text.
  void InitHeading(CSetupManager& manager, HINSTANCE strings) {
    HWND heading = this->GetDlgItem(634);
    if (!heading) return;
    m_heading.SubclassWindow(heading);
    // Owner drawing lets the class paint the text itself over the part of image C, instead of the
    // system filling the background.
    m_heading.ModifyStyle(0, SS_OWNERDRAW);
    RECT band{};
    if (::GetWindowRect(this->GetDlgItem(633), &band)) m_heading.SetBkImage(m_imageC, band);
    WCHAR format[260] = {};
    // The dialog template's own text serves as the format, so it must be read before it is
    // overwritten. Example: "%s Setup" with the mode text "Repair" becomes "Repair Setup".
    m_heading.GetWindowText(format, 260);
    const std::u16string text = LoadResourceString(strings, HeadingTextId(manager.m_setupMode, manager.m_modeVariant));
    m_heading.SetWindowText(FormatOneString(format, text).c_str());
  }

  // A help link with a URL: label, page font, style 117, URL, shown.
  void InitHelpLink(CCustomizeHyperLink& link, HelpLink which, HINSTANCE strings) {
    const HelpLinkInfo& info = HelpLinkOf(which);
    HWND control = this->GetDlgItem(info.id);
    const WCHAR* url = Manager().*info.url;
    // A link without a URL is left exactly as the template made it: not subclassed, enabled or
    // shown here.
    if (!control || !url || !*url) return;
    link.SetLabel(LoadResourceString(strings, info.label).c_str());
    ::SendMessageW(control, WM_SETFONT, reinterpret_cast<WPARAM>(this->m_font.font), TRUE);
    link.SetHyperLinkExtendedStyle(HLINK_NOTUNDERLINED | HLINK_COMMANDBUTTON | HLINK_USETAGSBOLD | HLINK_NOTOOLTIP);
    link.SetHyperLink(url);
    link.SubclassWindow(control);
    ::InvalidateRect(control, nullptr, TRUE);
    ::EnableWindow(control, TRUE);
    ::ShowWindow(control, SW_SHOW);
  }

 public:
  CBkgroundImage<COwnerDrawButton> m_first, m_back, m_next, m_cancel;
  CTransparentStatic m_title;
  CBkgroundImage<CTransparentStatic> m_heading;
  COwnerDrawStatic m_pageImageControl;
  CSeparatorStatic m_separator1, m_separator2;
  CCustomizeHyperLink m_documentationLink, m_supportLink, m_requirementsLink;
  // Borrowed from the UI manager in InitFrame and not deleted by the page, so the manager's images
  // must outlive it.
  Gdiplus::Bitmap *m_imageA = nullptr, *m_imageB = nullptr, *m_imageC = nullptr, *m_imageD = nullptr,
                  *m_imageE = nullptr;
  Gdiplus::Bitmap* m_pageImage = nullptr;
  // True just for an image loaded from the page's own file; it must change together with
  // m_pageImage, or the destructor would delete the shared default image.
  bool m_ownsPageImage = false;
  // Zero keeps OnPaint from drawing the page image. Nothing in this class sets it, so a page that
  // wants its image has to.
  DWORD m_pageImageFlag = 0;
  DWORD m_gradientFlag = 0;
  // False until OnWindowPosChanged has placed the page once; from then on moves are recorded
  // instead of corrected.
  bool m_positioned = false;
  bool m_positioning = false;
  HICON m_smallIcon = nullptr, m_bigIcon = nullptr;
  // Created by Manager for a page without a setup manager, and deleted with the page.
  std::unique_ptr<CSetupManager> m_blankManager;
};
