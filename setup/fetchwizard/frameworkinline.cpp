// The framework's and the display control library's inline members, which
// this module carries and exports.
#include <cstring>

#include "setupfw/framework/glimview.h"
#include "setupfw/framework/layout_checks.h"
#include "setupfw/framework/wizhost.h"

namespace {

// The library's default render format: zero but for three values.
RenderFormat defaultRenderFormat() {
  // The braces zero every field first, so a field not assigned below starts as 0.
  RenderFormat f{};
  f.flags24 = 0x0100;
  f.value36 = 1;
  f.value44 = 10;
  f.value48 = 10;
  return f;
}

}  // namespace

// Both gradient flags start at 0 although their colour pairs already hold values; the two gradient
// setters below raise them. The idle and hover formats start out equal.
CGlimviewCtrlEx::CGlimviewCtrlEx()
    : CGlimviewCtrl(),
      m_bkColor(0),
      m_reserved236(0),
      m_ownedObject(nullptr),
      m_bkTransparency(1.0f),
      m_drawMask(0),
      m_cursorLockA(0),
      m_cursorLockB(0),
      m_hoverGradient(0),
      m_hoverColor1(0xE55C5E60),
      m_hoverColor2(0xE5424446),
      m_idleGradient(0),
      m_idleColor1(0xB22C2E30),
      m_idleColor2(0xB2000000),
      m_idleFormat(defaultRenderFormat()),
      m_hoverFormat(defaultRenderFormat()),
      m_idleHoverSet(0),
      m_reserved412(0),
      m_bkWindow(nullptr),
      m_handCursor(LoadCursorW(nullptr, IDC_HAND)),
      m_arrowCursor(LoadCursorW(nullptr, IDC_ARROW)) {}

// Only the owned object is deleted, and a null one needs no check. The two cursors are shared
// system cursors, loaded with a null instance, and must not be destroyed here.
CGlimviewCtrlEx::~CGlimviewCtrlEx() { delete m_ownedObject; }

COLORREF CGlimviewCtrlEx::GetBkColor() { return m_bkColor; }
void CGlimviewCtrlEx::SetBkColor(COLORREF color) { m_bkColor = color; }
float CGlimviewCtrlEx::GetBkTransparency() { return m_bkTransparency; }
void CGlimviewCtrlEx::SetBkTransparency(float transparency) { m_bkTransparency = transparency; }
void CGlimviewCtrlEx::SetDrawMask(DWORD mask) { m_drawMask = mask; }
// Either lock is enough: the cursor counts as free only when both values are 0.
bool CGlimviewCtrlEx::IsCursorLocked() { return m_cursorLockB != 0 || m_cursorLockA != 0; }

// Stores the pair and raises the idle flag, leaving the hover pair and its flag as they were.
// Nothing here asks for a repaint.
void CGlimviewCtrlEx::SetCustomIdleBackgroundGradientColor(DWORD first, DWORD second) {
  m_idleColor1 = first;
  m_idleColor2 = second;
  m_idleGradient = 1;
}

// Works like the idle setter but on its own flag, so one state can be customised without the
// other.
void CGlimviewCtrlEx::SetCustomHoverBackgroundGradientColor(DWORD first, DWORD second) {
  m_hoverColor1 = first;
  m_hoverColor2 = second;
  m_hoverGradient = 1;
}

void CGlimviewCtrlEx::SetBkWindow(HWND window) { m_bkWindow = window; }

// Both formats are copied byte by byte, so RenderFormat must stay trivially copyable, and the
// caller's records may go after the call. The base control is then given the idle format, not the
// hover one, and the flag records that a pair has been set.
void CGlimviewCtrlEx::SetIdleHoverRenderFormat(const RenderFormat& idle, const RenderFormat& hover) {
  std::memcpy(&m_idleFormat, &idle, sizeof(RenderFormat));
  std::memcpy(&m_hoverFormat, &hover, sizeof(RenderFormat));
  CGlimviewCtrl::SetRenderFormat(idle, true);
  m_idleHoverSet = 1;
}

bool CGlimviewCtrl::IsRenderFrameShapeShadowRect() { return m_frameShape == 4; }

bool CProduct::IsMUIProductInstalled() { return m_muiProductInstalled; }
const WCHAR* CProduct::GetAlertUrl() { return m_alertUrl; }
const WCHAR* CProduct::GetAlertUrlTitle() { return m_alertUrlTitle; }
ULONGLONG CProduct::GetDownloadUncompSize() { return m_downloadUncompSize; }
ULONGLONG CProduct::GetDownloadCompSize() { return m_downloadCompSize; }
bool CProduct::IsUsingGlobalInstallPath() { return m_usingGlobalInstallPath; }
CLiveUpdate* CProduct::GetLiveUpdate() { return m_liveUpdate; }
// Only the pointer is replaced; the object held before is not deleted here.
void CProduct::SetLiveUpdate(CLiveUpdate* liveUpdate) { m_liveUpdate = liveUpdate; }

// Returns the manager's own vector by reference, so a caller that adds or removes pages changes
// the real sequence.
std::vector<UiPage*>& CUiManager::GetUiSequence() { return m_uiSequence; }

void CBalloonDialog::SetShowItems() { m_showItems = true; }

// Takes no argument and can only raise its flag, unlike the two setters below, which can also
// lower theirs.
void CSetupManager::SetProductListsForDeletion() { m_productListsForDeletion = true; }
void CSetupManager::SetRemoveAdditionalMUILPs(bool remove) { m_removeAdditionalMUILPs = remove; }
void CSetupManager::SetDownloadError(bool error) { m_downloadError = error; }
bool CSetupManager::isDownloadError() { return m_downloadError; }
