// The setup framework's classes (Wizhost), as far as the pages use them.
// Positions are byte offsets of the 64-bit layout; only the members the
// pages read and write are named.
#pragma once

#include <string>
#include <vector>

#include "setupfw/user/winuser.h"

namespace Gdiplus {
class Bitmap;
}
class UiPage;
class CLiveUpdate;

class CProduct {
 public:
  bool IsMUIProductInstalled();
  const WCHAR* GetAlertUrl();
  const WCHAR* GetAlertUrlTitle();
  ULONGLONG GetDownloadUncompSize();
  ULONGLONG GetDownloadCompSize();
  bool IsUsingGlobalInstallPath();
  CLiveUpdate* GetLiveUpdate();
  void SetLiveUpdate(CLiveUpdate* liveUpdate);

  BYTE m_reserved0[307] = {};
  bool m_usingGlobalInstallPath = false;  // 307
  BYTE m_reserved308[508] = {};
  const WCHAR* m_alertUrl = nullptr;       // 816
  const WCHAR* m_alertUrlTitle = nullptr;  // 824
  BYTE m_reserved832[436] = {};
  bool m_muiProductInstalled = false;  // 1268
  BYTE m_reserved1269[323] = {};
  CLiveUpdate* m_liveUpdate = nullptr;  // 1592
  BYTE m_reserved1600[40] = {};
  ULONGLONG m_downloadUncompSize = 0;  // 1640
  ULONGLONG m_downloadCompSize = 0;    // 1648
};

class CUiManager {
 public:
  std::vector<UiPage*>& GetUiSequence();
  // The wizard window's rectangle (screen coordinates) kept across pages.
  bool IsWindowPosSaved();
  void GetWindowPos(RECT& rect);
  void SetWindowPos(const RECT& rect);

  std::vector<UiPage*> m_uiSequence;  // 0
  BYTE m_reserved24[208] = {};
  bool m_showFirstButton = false;     // 232: with 233, the First button is shown
  bool m_firstButtonAllowed = false;  // 233
  BYTE m_reserved234[6] = {};
  const WCHAR* m_iconFile = nullptr;  // 240: empty: the framework's icon
  BYTE m_reserved248[16] = {};
  Gdiplus::Bitmap* m_imageA = nullptr;            // 264: area images A to E
  Gdiplus::Bitmap* m_imageB = nullptr;            // 272
  Gdiplus::Bitmap* m_imageC = nullptr;            // 280
  Gdiplus::Bitmap* m_defaultPageImage = nullptr;  // 288
  Gdiplus::Bitmap* m_imageD = nullptr;            // 296
  Gdiplus::Bitmap* m_imageE = nullptr;            // 304
  RECT m_windowPos{};                             // 312
  bool m_windowPosSaved = false;                  // 328
};

class CBalloonDialog {
 public:
  void SetShowItems();

  BYTE m_reserved0[728] = {};
  bool m_showItems = false;  // 728
};

class CSetupManager {
 public:
  void SetProductListsForDeletion();
  void SetRemoveAdditionalMUILPs(bool remove);
  void SetDownloadError(bool error);
  bool isDownloadError();
  // The framework's own members (not carried by the pages).
  // 0 when the setup mode was reset and the wizard restarts at its first page.
  int ResetSetupMode();
  void EnableCancelling(bool enable);
  void OnCancel(bool confirmed);
  void CancelDeployment();
  void SetMsiProperty(const WCHAR* name, const WCHAR* value, bool secure);
  // The folders of the framework's resource library and of the setup
  // source's resources.
  std::u16string GetWizstringsPath();
  std::u16string GetSourceResPath();

  BYTE m_reserved0[16] = {};
  CUiManager* m_uiManager = nullptr;  // 16
  BYTE m_reserved24[20] = {};
  DWORD m_cancelAction = 0;  // 44: 4 makes Cancel act as Next
  BYTE m_reserved48[16] = {};
  const WCHAR* m_title = nullptr;  // 64: text, or a string id below 65536
  BYTE m_reserved72[16] = {};
  DWORD m_setupMode = 0;  // 88: 1 to 7
  BYTE m_reserved92[8] = {};
  bool m_modeVariant = false;  // 100: chooses the heading of modes 2 and 3
  BYTE m_reserved101[399] = {};
  bool m_removeAdditionalMUILPs = false;  // 500
  BYTE m_reserved501[11] = {};
  const WCHAR* m_uiLocale = nullptr;  // 512: locale name, "en-US"
  BYTE m_reserved520[48] = {};
  const WCHAR* m_documentationUrl = nullptr;      // 568
  const WCHAR* m_supportUrl = nullptr;            // 576
  const WCHAR* m_requirementsUrl = nullptr;       // 584
  const WCHAR* m_documentationOffline = nullptr;  // 592
  const WCHAR* m_supportOffline = nullptr;        // 600
  const WCHAR* m_requirementsOffline = nullptr;   // 608
  const WCHAR* m_defaultOfflinePage = nullptr;    // 616
  BYTE m_reserved624[184] = {};
  const WCHAR* m_titleSuffix = nullptr;  // 808: text or string id, modes 4 to 6
  BYTE m_reserved816[720] = {};
  bool m_cancellingAllowed = false;  // 1536
  BYTE m_reserved1537[7] = {};
  DWORD m_exitCode = 0;  // 1544
  BYTE m_reserved1548[52] = {};
  HWND m_pageWindow = nullptr;  // 1600: the page on screen
  BYTE m_reserved1608[128] = {};
  bool m_downloadError = false;  // 1736
  BYTE m_reserved1737[55] = {};
  bool m_productListsForDeletion = false;  // 1792
};

// The record the wizard hands a page: which page, its hooks and its
// resources. Hooks get a record of the same layout.
struct PageContext;
typedef UINT (*PageHook)(PageContext* record);
struct PageHookList {
  std::vector<PageHook> hooks;
  BYTE reserved[8] = {};
};

struct PageContext {
  HWND m_window = nullptr;  // 0: the parent (configuration pages) or the page (hooks)
  BYTE m_reserved8[8] = {};
  RECT m_windowRect{};                      // 16: the saved wizard rectangle (hooks)
  CSetupManager* m_setupManager = nullptr;  // 32
  LONG_PTR m_value40 = 0;                   // 40
  const WCHAR* m_imageFile = nullptr;       // 48: the page image
  BYTE m_reserved56[16] = {};
  PageHookList m_frameHooks;              // 72: the frame is initialised
  PageHookList m_pageHooks;               // 104: the page is initialised
  PageHookList m_leaveHooks;              // 136: the page is about to be left
  LONG_PTR m_value168 = 0;                // 168
  HMODULE m_resourceModule = nullptr;     // 176: set by the page's export
  const WCHAR* m_resourcePath = nullptr;  // 184: set by the configuration page's export
  DWORD m_hasPreviousPage = 0;            // 192
  DWORD m_value196 = 0;                   // 196
  DWORD m_value200 = 0;                   // 200
};

// A page embedded in the framework's configuration screens.
class IConfigPage {
 public:
  // False keeps the page: a leave hook refused.
  virtual bool ValidatePage() = 0;
  virtual HWND GetPageWindow() = 0;
  // Deletes the page object (its window is already gone).
  virtual void DeletePage() = 0;
  virtual DWORD GetPageState() = 0;
  virtual void Reserved4() = 0;

 protected:
  ~IConfigPage() = default;
};
