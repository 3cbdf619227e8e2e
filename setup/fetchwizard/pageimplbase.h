// The part both setup pages share: a dialog over the framework's page
// context record, with its hook lists, the page font, the busy flag and the
// answers to cursor, colour and AutoPlay messages; other notifications are
// reflected to the controls that sent them.
#pragma once

#include <memory>
#include <string>
#include <typeinfo>

#include "setup/fetchwizard/pagefont.h"
#include "setup/fetchwizard/utilities.h"
#include "setupfw/atl/atlapp.h"
#include "setupfw/framework/wizhost.h"

template <class T>
class CPageImplBase : public CDialogImpl<T>, public CMessageFilter {
 public:
  explicit CPageImplBase(const PageContext* context)
      : m_queryCancelAutoPlay(::RegisterWindowMessageW(u"QueryCancelAutoPlay")) {
    if (!context) return;
    m_setupManager = context->m_setupManager;
    m_value40 = context->m_value40;
    if (context->m_imageFile) m_imageFile = context->m_imageFile;
    m_frameHooks = context->m_frameHooks.hooks;
    m_pageHooks = context->m_pageHooks.hooks;
    m_leaveHooks = context->m_leaveHooks.hooks;
    m_value168 = context->m_value168;
    m_resourceModule = context->m_resourceModule;
    m_hasPreviousPage = context->m_hasPreviousPage;
    m_value196 = context->m_value196;
    m_value200 = context->m_value200;
  }
  ~CPageImplBase() override { m_font.Release(); }
  CPageImplBase(const CPageImplBase&) = delete;
  CPageImplBase& operator=(const CPageImplBase&) = delete;

  // Runs the hooks in order with the page's hook record; the last result
  // counts (1 without hooks).
  virtual UINT RunHooks(const std::vector<PageHook>& hooks) {
    PageContext record = static_cast<T*>(this)->HookRecord();
    UINT last = 1;
    for (PageHook hook : hooks)
      if (hook) last = hook(&record);
    return last;
  }
  virtual UINT RunLeaveHooks() { return RunHooks(m_leaveHooks); }
  virtual UINT RunPageHooks() { return RunHooks(m_pageHooks); }

  // The page's class name as usage tracking knows it: the run-time type
  // name of a pointer to this base, widened.
  static std::u16string PageClassName() {
    const char* name = typeid(CPageImplBase<T>*).name();
    return std::u16string(name, name + std::char_traits<char>::length(name));
  }

  BOOL PreTranslateMessage(MSG*) override { return FALSE; }

  BEGIN_MSG_MAP(CPageImplBase)
  MESSAGE_HANDLER(WM_SETCURSOR, OnSetCursor)
  MESSAGE_HANDLER(WM_CTLCOLORDLG, OnNullBrush)
  MESSAGE_HANDLER(WM_CTLCOLORSTATIC, OnNullBrush)
  MESSAGE_HANDLER(WM_CTLCOLORBTN, OnNullBrush)
  MESSAGE_HANDLER(WM_CTLCOLORLISTBOX, OnNullBrush)
  MESSAGE_HANDLER(m_queryCancelAutoPlay, OnQueryCancelAutoPlay)
  if (uMsg >= 0xC000 && uMsg <= 0xFFFF) return FALSE;  // other registered messages
  REFLECT_NOTIFICATIONS()
  END_MSG_MAP()

  // The cursor stays while a persistent wait cursor lives or the page is busy.
  LRESULT OnSetCursor(UINT, WPARAM, LPARAM, BOOL& handled) {
    if (CPersistentWaitCursor::IsWaitCursorActive() || m_busy) return TRUE;
    handled = FALSE;
    return FALSE;
  }
  LRESULT OnNullBrush(UINT, WPARAM, LPARAM, BOOL&) { return reinterpret_cast<LRESULT>(::GetStockObject(NULL_BRUSH)); }
  // AutoPlay is refused while the page is up.
  LRESULT OnQueryCancelAutoPlay(UINT, WPARAM, LPARAM, BOOL&) { return 1; }

  // Wins the busy flag (0 to 1); false when a handler runs already.
  bool EnterBusy() { return InterlockedCompareExchange(&m_busy, 1, 0) == 0; }
  void LeaveBusy() { InterlockedCompareExchange(&m_busy, 0, 1); }

  CSetupManager* m_setupManager = nullptr;
  LONG_PTR m_value40 = 0;
  std::u16string m_imageFile;
  std::vector<PageHook> m_frameHooks, m_pageHooks, m_leaveHooks;
  LONG_PTR m_value168 = 0;
  HMODULE m_resourceModule = nullptr;
  DWORD m_hasPreviousPage = 0, m_value196 = 0, m_value200 = 0;
  DWORD m_result = 0;
  LONG volatile m_busy = 0;
  PageFont m_font;
  UINT m_queryCancelAutoPlay;
};
