// The content-pack wizard page: the wizard frame with the page image and
// the link that opens the content-pack web page.
#pragma once

#include "setup/fetchwizard/contentpacklink.h"
#include "setup/fetchwizard/wizardpage.h"

class CContentPackLinkDialog : public CWizardPageImpl<CContentPackLinkDialog> {
 public:
  enum { IDD = 1550 };
  explicit CContentPackLinkDialog(const PageContext* context) : CWizardPageImpl(context) {}
  ~CContentPackLinkDialog() override;

  BEGIN_MSG_MAP(CContentPackLinkDialog)
  MESSAGE_HANDLER(WM_INITDIALOG, OnInitDialog)
  COMMAND_ID_HANDLER(1003, OnContentPackLink)
  CHAIN_MSG_MAP(CWizardPageImpl<CContentPackLinkDialog>)
  END_MSG_MAP()

  LRESULT OnInitDialog(UINT, WPARAM, LPARAM, BOOL&);
  LRESULT OnContentPackLink(WORD, WORD, HWND, BOOL&) {
    OpenContentPacksPage();
    return 0;
  }

  CCustomizeHyperLink m_contentPackLink;
  HFONT m_titleFont = nullptr;
  Gdiplus::Font* m_titleTwin = nullptr;
};

// The wizard's entry: runs the page until it is left. 1 Next, 1001 Back,
// 1278 First, 1602 cancelled, 1603 the page's resource library (or its
// window) could not be had.
extern "C" DWORD ContentPackLinkDialog(PageContext* context);
