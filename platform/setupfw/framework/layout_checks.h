// The byte offsets of the framework members the pages rely on.
#pragma once

#include <cstddef>

#include "setupfw/framework/glimview.h"
#include "setupfw/framework/wizhost.h"

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
// Stops the build when a listed member of the control, product, manager or page records moves from
// its fixed 64-bit position. Nothing here runs or takes space; the checks act only in a source
// file that includes this header. The classes reach their positions through reserved byte arrays,
// so a member added or resized must be paid for in the neighbouring array. The invalid-offsetof
// warning is silenced around the checks because classes with virtual functions, such as
// CGlimviewCtrl, are not standard-layout.
static_assert(offsetof(CGlimviewCtrl, m_frameShape) == 188);
// The first derived member starts where the base class ends: 188 + 4 for m_frameShape + 40
// reserved = 232. Growing CGlimviewCtrl shifts every member of CGlimviewCtrlEx.
static_assert(offsetof(CGlimviewCtrlEx, m_bkColor) == 232);
static_assert(offsetof(CGlimviewCtrlEx, m_ownedObject) == 240);
static_assert(offsetof(CGlimviewCtrlEx, m_bkTransparency) == 248);
static_assert(offsetof(CGlimviewCtrlEx, m_drawMask) == 252);
static_assert(offsetof(CGlimviewCtrlEx, m_cursorLockA) == 256);
static_assert(offsetof(CGlimviewCtrlEx, m_cursorLockB) == 260);
// The hover colours come before the idle ones here, while the two formats further on are stored
// idle first.
static_assert(offsetof(CGlimviewCtrlEx, m_hoverGradient) == 264);
static_assert(offsetof(CGlimviewCtrlEx, m_hoverColor1) == 268);
static_assert(offsetof(CGlimviewCtrlEx, m_hoverColor2) == 272);
static_assert(offsetof(CGlimviewCtrlEx, m_idleGradient) == 276);
static_assert(offsetof(CGlimviewCtrlEx, m_idleColor1) == 280);
static_assert(offsetof(CGlimviewCtrlEx, m_idleColor2) == 284);
static_assert(offsetof(CGlimviewCtrlEx, m_idleFormat) == 288);
// Follows from the size of RenderFormat: 288 + 60 = 348, and 348 + 60 = 408 for m_idleHoverSet.
static_assert(offsetof(CGlimviewCtrlEx, m_hoverFormat) == 348);
static_assert(offsetof(CGlimviewCtrlEx, m_idleHoverSet) == 408);
static_assert(offsetof(CGlimviewCtrlEx, m_bkWindow) == 416);
static_assert(offsetof(CGlimviewCtrlEx, m_handCursor) == 424);
static_assert(offsetof(CGlimviewCtrlEx, m_arrowCursor) == 432);
static_assert(offsetof(RenderFormat, flags24) == 24 && offsetof(RenderFormat, value36) == 36 &&
              offsetof(RenderFormat, value44) == 44 && offsetof(RenderFormat, value48) == 48);
// A bool may sit at an odd offset; the 508 reserved bytes from 308 then bring the next pointer to
// 816, a multiple of 8.
static_assert(offsetof(CProduct, m_usingGlobalInstallPath) == 307);
static_assert(offsetof(CProduct, m_alertUrl) == 816);
static_assert(offsetof(CProduct, m_alertUrlTitle) == 824);
static_assert(offsetof(CProduct, m_muiProductInstalled) == 1268);
static_assert(offsetof(CProduct, m_liveUpdate) == 1592);
static_assert(offsetof(CProduct, m_downloadUncompSize) == 1640);
static_assert(offsetof(CProduct, m_downloadCompSize) == 1648);
// Holds only while CUiManager has no virtual functions, since a vtable pointer would take offset
// 0.
static_assert(offsetof(CUiManager, m_uiSequence) == 0);
static_assert(offsetof(CBalloonDialog, m_showItems) == 728);
static_assert(offsetof(CSetupManager, m_removeAdditionalMUILPs) == 500);
static_assert(offsetof(CSetupManager, m_downloadError) == 1736);
static_assert(offsetof(CSetupManager, m_productListsForDeletion) == 1792);
static_assert(offsetof(CUiManager, m_showFirstButton) == 232 && offsetof(CUiManager, m_firstButtonAllowed) == 233);
static_assert(offsetof(CUiManager, m_iconFile) == 240);
// Six adjacent 8-byte pointers; m_defaultPageImage sits between C and D, so the images cannot be
// indexed as one run from A to E.
static_assert(offsetof(CUiManager, m_imageA) == 264 && offsetof(CUiManager, m_imageB) == 272 &&
              offsetof(CUiManager, m_imageC) == 280 && offsetof(CUiManager, m_defaultPageImage) == 288 &&
              offsetof(CUiManager, m_imageD) == 296 && offsetof(CUiManager, m_imageE) == 304);
static_assert(offsetof(CSetupManager, m_uiManager) == 16);
static_assert(offsetof(CSetupManager, m_cancelAction) == 44);
static_assert(offsetof(CSetupManager, m_title) == 64);
static_assert(offsetof(CSetupManager, m_setupMode) == 88);
static_assert(offsetof(CSetupManager, m_modeVariant) == 100);
static_assert(offsetof(CSetupManager, m_uiLocale) == 512);
static_assert(offsetof(CSetupManager, m_documentationUrl) == 568 && offsetof(CSetupManager, m_supportUrl) == 576 &&
              offsetof(CSetupManager, m_requirementsUrl) == 584);
static_assert(offsetof(CSetupManager, m_documentationOffline) == 592 &&
              offsetof(CSetupManager, m_supportOffline) == 600 &&
              offsetof(CSetupManager, m_requirementsOffline) == 608);
static_assert(offsetof(CSetupManager, m_defaultOfflinePage) == 616);
static_assert(offsetof(CSetupManager, m_titleSuffix) == 808);
static_assert(offsetof(CSetupManager, m_cancellingAllowed) == 1536);
static_assert(offsetof(CSetupManager, m_exitCode) == 1544);
static_assert(offsetof(CSetupManager, m_pageWindow) == 1600);
// A 24-byte vector plus 8 reserved bytes. The three hook lists of PageContext are spaced by this
// size: 72, 104, 136, then m_value168 at 168.
static_assert(sizeof(PageHookList) == 32);
static_assert(offsetof(PageContext, m_window) == 0 && offsetof(PageContext, m_windowRect) == 16);
static_assert(offsetof(PageContext, m_setupManager) == 32 && offsetof(PageContext, m_value40) == 40);
static_assert(offsetof(PageContext, m_imageFile) == 48);
static_assert(offsetof(PageContext, m_frameHooks) == 72 && offsetof(PageContext, m_pageHooks) == 104 &&
              offsetof(PageContext, m_leaveHooks) == 136);
static_assert(offsetof(PageContext, m_value168) == 168 && offsetof(PageContext, m_resourceModule) == 176 &&
              offsetof(PageContext, m_resourcePath) == 184);
// Three 4-byte values in a row, so widening one to 8 bytes would move those after it.
static_assert(offsetof(PageContext, m_hasPreviousPage) == 192 && offsetof(PageContext, m_value196) == 196 &&
              offsetof(PageContext, m_value200) == 200);
#pragma GCC diagnostic pop
