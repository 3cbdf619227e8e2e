// The content-pack configuration page: the embedded page with the link
// that opens the content-pack web page.
#pragma once

#include "setup/fetchwizard/configpage.h"
#include "setup/fetchwizard/contentpacklink.h"

template <class T, template <class> class TBase>
class CContentPacksLinkPageBase : public TBase<T> {
 public:
  explicit CContentPacksLinkPageBase(const PageContext* context) : TBase<T>(context) {}

  BEGIN_MSG_MAP(CContentPacksLinkPageBase)
  COMMAND_ID_HANDLER(1003, OnContentPackLink)
  CHAIN_MSG_MAP(TBase<T>)
  END_MSG_MAP()

  // The link takes the page font, style 117 and the blue link colour.
  void InitPageControls() { InitContentPackLink(m_contentPackLink, this->GetDlgItem(1003), this->m_font.font); }
  LRESULT OnContentPackLink(WORD, WORD, HWND, BOOL&) {
    OpenContentPacksPage();
    return 0;
  }

  CCustomizeHyperLink m_contentPackLink;
};

class CContentPacksLinkPage : public CContentPacksLinkPageBase<CContentPacksLinkPage, CConfigPageImpl> {
 public:
  enum { IDD = 1001 };
  using CContentPacksLinkPageBase::CContentPacksLinkPageBase;
};

// The framework's entry: a new page as a child of the context's parent
// window, or null when the page's resource library, the page or its window
// cannot be had.
extern "C" IConfigPage* ContentPacksLinkPage(PageContext* context);
