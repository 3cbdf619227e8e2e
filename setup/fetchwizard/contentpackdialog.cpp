// The content-pack wizard page and its export.
#include "setup/fetchwizard/contentpackdialog.h"

#include <new>

CContentPackLinkDialog::~CContentPackLinkDialog() {
  if (m_titleFont) DeleteObject(m_titleFont);
  delete m_titleTwin;
}

LRESULT CContentPackLinkDialog::OnInitDialog(UINT, WPARAM, LPARAM, BOOL&) {
  InitFrame();
  m_pageImageFlag = 1;
  InitContentPackLink(m_contentPackLink, GetDlgItem(1003));
  HWND title = GetDlgItem(1002);
  if (title) {
    SetStaticFontWeight(title, FW_BOLD, m_titleFont, m_titleTwin);
    ::SetWindowLongW(title, GWL_STYLE, ::GetWindowLongW(title, GWL_STYLE) | SS_OWNERDRAW);
  }
  ::SetFocus(GetDlgItem(IDOK));
  RunPageHooks();
  return FALSE;  // the focus stays on Next
}

extern "C" DWORD ContentPackLinkDialog(PageContext* context) {
  if (!context) return 1603;
  const std::u16string path = ResourceLibraryPath(u"fetchwizardRes.dll");
  CResourceLibrary resources;
  const bool loaded = resources.Load(path.c_str());
  const HINSTANCE previous = _AtlBaseModule.SetResourceInstance(resources.GetHandle());
  if (!loaded) {
    _AtlBaseModule.SetResourceInstance(previous);
    return 1603;
  }
  context->m_resourceModule = resources.GetHandle();
  DWORD result = 1603;
  std::unique_ptr<CContentPackLinkDialog> page(new (std::nothrow) CContentPackLinkDialog(context));
  if (page) {
    CMessageLoop loop;
    const bool registered = _Module.AddMessageLoop(&loop) != FALSE;
    loop.AddIdleHandler(page.get());
    if (page->Create(nullptr)) {
      page->ShowWindow(SW_SHOW);
      result = static_cast<DWORD>(loop.Run());
      // A loop that ended without the page being left takes the page down,
      // and the quit its destruction posts is not left to the caller.
      if (page->IsWindow()) {
        page->DestroyWindow();
        MSG quit;
        ::PeekMessageW(&quit, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE);
      }
    }
    if (registered) _Module.RemoveMessageLoop();
    page.reset();
  }
  _AtlBaseModule.SetResourceInstance(previous);
  resources.Free();
  return result;
}
