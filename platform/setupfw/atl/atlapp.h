// The message loop with message filters and idle handlers, and the
// application module that keeps one loop per thread.
#pragma once

#include <algorithm>
#include <map>
#include <mutex>
#include <vector>

#include "setupfw/atl/atlwin.h"
#include "win/system.h"

class CMessageFilter {
 public:
  virtual BOOL PreTranslateMessage(MSG* msg) = 0;
};

class CIdleHandler {
 public:
  virtual BOOL OnIdle() = 0;
};

class CMessageLoop {
 public:
  std::vector<CMessageFilter*> m_aMsgFilter;
  std::vector<CIdleHandler*> m_aIdleHandler;
  MSG m_msg{};

  BOOL AddMessageFilter(CMessageFilter* filter) {
    if (!filter) return FALSE;
    m_aMsgFilter.push_back(filter);
    return TRUE;
  }
  BOOL RemoveMessageFilter(CMessageFilter* filter) { return std::erase(m_aMsgFilter, filter) > 0; }
  BOOL AddIdleHandler(CIdleHandler* handler) {
    if (!handler) return FALSE;
    m_aIdleHandler.push_back(handler);
    return TRUE;
  }
  BOOL RemoveIdleHandler(CIdleHandler* handler) { return std::erase(m_aIdleHandler, handler) > 0; }

  // Runs until WM_QUIT and returns its exit code; -1 when GetMessageW fails
  // (with headless windows: the test's input ran out). Idle handlers run
  // each time the queue has become empty.
  int Run() {
    bool doIdle = true;
    for (;;) {
      if (doIdle && !::PeekMessageW(&m_msg, nullptr, 0, 0, PM_NOREMOVE)) {
        OnIdle();
        doIdle = false;
      }
      const BOOL got = ::GetMessageW(&m_msg, nullptr, 0, 0);
      if (got == -1) return -1;
      if (!got) break;
      if (!PreTranslateMessage(&m_msg)) {
        ::TranslateMessage(&m_msg);
        ::DispatchMessageW(&m_msg);
      }
      doIdle = true;
    }
    return static_cast<int>(m_msg.wParam);
  }

  // The filters, last added first; true when one of them handled the message.
  virtual BOOL PreTranslateMessage(MSG* msg) {
    const std::vector<CMessageFilter*> filters = m_aMsgFilter;
    for (auto it = filters.rbegin(); it != filters.rend(); ++it)
      if (*it && (*it)->PreTranslateMessage(msg)) return TRUE;
    return FALSE;
  }
  virtual BOOL OnIdle() {
    const std::vector<CIdleHandler*> handlers = m_aIdleHandler;
    for (CIdleHandler* h : handlers)
      if (h) h->OnIdle();
    return FALSE;
  }
  virtual ~CMessageLoop() = default;
};

// The module-wide state: the module instance and the message loop of each
// thread, the latter guarded by the module's lock.
class CAppModule {
 public:
  HRESULT Init(void*, HINSTANCE instance) {
    _AtlBaseModule.m_hInst = instance;
    _AtlBaseModule.m_hInstResource = instance;
    std::lock_guard g(lock_);
    loops_ = new std::map<DWORD, CMessageLoop*>;
    return 0;
  }
  void Term() {
    std::lock_guard g(lock_);
    delete loops_;
    loops_ = nullptr;
  }
  BOOL AddMessageLoop(CMessageLoop* loop) {
    std::lock_guard g(lock_);
    if (!loops_ || !loop) return FALSE;
    return loops_->emplace(::GetCurrentThreadId(), loop).second;
  }
  BOOL RemoveMessageLoop() {
    std::lock_guard g(lock_);
    return loops_ && loops_->erase(::GetCurrentThreadId()) > 0;
  }
  CMessageLoop* GetMessageLoop(DWORD threadId = ::GetCurrentThreadId()) const {
    std::lock_guard g(lock_);
    if (!loops_) return nullptr;
    auto it = loops_->find(threadId);
    return it == loops_->end() ? nullptr : it->second;
  }
  bool HasLoopMap() const {
    std::lock_guard g(lock_);
    return loops_ != nullptr;
  }
  HINSTANCE GetModuleInstance() const { return _AtlBaseModule.GetModuleInstance(); }
  HINSTANCE GetResourceInstance() const { return _AtlBaseModule.GetResourceInstance(); }

 private:
  mutable std::mutex lock_;
  std::map<DWORD, CMessageLoop*>* loops_ = nullptr;
};
