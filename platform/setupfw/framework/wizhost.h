// The setup framework's classes (Wizhost), as far as the pages use them.
// Positions are byte offsets of the 64-bit layout; only the members the
// pages read and write are named.
#pragma once

#include <vector>

#include "setupfw/user/winuser.h"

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

  std::vector<UiPage*> m_uiSequence;  // 0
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

  BYTE m_reserved0[500] = {};
  bool m_removeAdditionalMUILPs = false;  // 500
  BYTE m_reserved501[1235] = {};
  bool m_downloadError = false;  // 1736
  BYTE m_reserved1737[55] = {};
  bool m_productListsForDeletion = false;  // 1792
};
