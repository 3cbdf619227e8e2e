/*
 * Checks the start values of the framework classes and that their setters and getters work on the
 * expected members. The tests need no windows: handles and object pointers are made-up values that
 * are only stored and compared. The one real object handed over is a counting one, which shows
 * that the control deletes what it owns.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "setupfw/framework/glimview.h"
#include "setupfw/framework/wizhost.h"

namespace {

// Counts its own deletions through the virtual destructor, so a delete through the base class is
// noticed too. The count is static and has to be cleared by the test.
struct Owned : CGlimviewObject {
  static inline int deleted = 0;
  ~Owned() override { ++deleted; }
};

// All fields but one are zero, so the marker alone tells two formats apart after copying.
RenderFormat formatWith(DWORD marker) {
  RenderFormat f{};
  f.value36 = marker;
  return f;
}

}  // namespace

TEST(GlimviewEx, DefaultsAsTheLibrarySetsThem) {
  CGlimviewCtrlEx ctrl;
  EXPECT_EQ(ctrl.GetBkColor(), 0u);
  EXPECT_EQ(ctrl.GetBkTransparency(), 1.0f);
  EXPECT_EQ(ctrl.m_ownedObject, nullptr);
  EXPECT_FALSE(ctrl.IsCursorLocked());
  EXPECT_EQ(ctrl.m_hoverGradient, 0u);
  EXPECT_EQ(ctrl.m_hoverColor1, 0xE55C5E60u);
  EXPECT_EQ(ctrl.m_hoverColor2, 0xE5424446u);
  EXPECT_EQ(ctrl.m_idleGradient, 0u);
  EXPECT_EQ(ctrl.m_idleColor1, 0xB22C2E30u);
  EXPECT_EQ(ctrl.m_idleColor2, 0xB2000000u);
  EXPECT_EQ(ctrl.m_drawMask, 0u);
  // The format is checked byte by byte, so bytes that belong to no named field are covered as
  // well. With the low byte first, flags24 = 0x0100 leaves byte 24 at zero and sets byte 25; the
  // values 1 and 10 fit into the first bytes of their fields, at 36, 44 and 48.
  for (const RenderFormat* f : {&ctrl.m_idleFormat, &ctrl.m_hoverFormat}) {
    const auto* bytes = reinterpret_cast<const unsigned char*>(f);
    for (size_t i = 0; i < sizeof(RenderFormat); ++i) {
      const bool set = i == 25 || i == 36 || i == 44 || i == 48;
      if (!set) {
        EXPECT_EQ(bytes[i], 0) << i;
      }
    }
    EXPECT_EQ(f->flags24, 0x0100);
    EXPECT_EQ(f->value36, 1u);
    EXPECT_EQ(f->value44, 10u);
    EXPECT_EQ(f->value48, 10u);
  }
  EXPECT_EQ(ctrl.m_idleHoverSet, 0u);
  EXPECT_EQ(ctrl.m_bkWindow, nullptr);
  // The system cursors are shared, so loading one again gives the same handle and the two can be
  // compared.
  EXPECT_EQ(ctrl.m_handCursor, LoadCursorW(nullptr, IDC_HAND));
  EXPECT_EQ(ctrl.m_arrowCursor, LoadCursorW(nullptr, IDC_ARROW));
}

TEST(GlimviewEx, SettersWriteTheirMembers) {
  Owned::deleted = 0;
  {
    // The inner block ends the control's life before the count of deletions is read.
    CGlimviewCtrlEx ctrl;
    ctrl.m_ownedObject = new Owned;
    ctrl.SetBkColor(0x123456);
    EXPECT_EQ(ctrl.GetBkColor(), 0x123456u);
    ctrl.SetBkTransparency(0.25f);
    EXPECT_EQ(ctrl.GetBkTransparency(), 0.25f);
    ctrl.SetDrawMask(7);
    EXPECT_EQ(ctrl.m_drawMask, 7u);
    // Either of the two lock members is enough to lock the cursor, so each is tried with the other
    // at zero.
    ctrl.m_cursorLockB = 1;
    EXPECT_TRUE(ctrl.IsCursorLocked());
    ctrl.m_cursorLockB = 0;
    ctrl.m_cursorLockA = 2;
    EXPECT_TRUE(ctrl.IsCursorLocked());
    ctrl.SetCustomIdleBackgroundGradientColor(1, 2);
    EXPECT_EQ(ctrl.m_idleColor1, 1u);
    EXPECT_EQ(ctrl.m_idleColor2, 2u);
    // Setting the colours also switches on the gradient they belong to, and leaves that of the
    // other state off.
    EXPECT_EQ(ctrl.m_idleGradient, 1u);
    EXPECT_EQ(ctrl.m_hoverGradient, 0u);
    ctrl.SetCustomHoverBackgroundGradientColor(3, 4);
    EXPECT_EQ(ctrl.m_hoverColor1, 3u);
    EXPECT_EQ(ctrl.m_hoverColor2, 4u);
    EXPECT_EQ(ctrl.m_hoverGradient, 1u);
    HWND window = reinterpret_cast<HWND>(0x4242);
    ctrl.SetBkWindow(window);
    EXPECT_EQ(ctrl.m_bkWindow, window);
  }
  EXPECT_EQ(Owned::deleted, 1);  // the destructor deletes the owned object
}

TEST(GlimviewEx, IdleHoverFormatsAreCopiedAndTheIdleOneSet) {
  CGlimviewCtrlEx ctrl;
  ctrl.SetIdleHoverRenderFormat(formatWith(11), formatWith(22));
  EXPECT_EQ(ctrl.m_idleFormat.value36, 11u);
  EXPECT_EQ(ctrl.m_hoverFormat.value36, 22u);
  // The idle format is also passed on to the base control, once and with a redraw, so it applies
  // straight away; the hover format is only stored.
  EXPECT_EQ(ctrl.m_renderFormatCalls, 1u);
  EXPECT_EQ(ctrl.m_renderFormat.value36, 11u);
  EXPECT_TRUE(ctrl.m_renderFormatRedraw);
  EXPECT_EQ(ctrl.m_idleHoverSet, 1u);
  EXPECT_FALSE(ctrl.IsRenderFrameShapeShadowRect());
  ctrl.m_frameShape = 4;
  EXPECT_TRUE(ctrl.IsRenderFrameShapeShadowRect());
}

TEST(FrameworkClasses, ProductUiManagerBalloonAndSetupManagerMembers) {
  auto product = std::make_unique<CProduct>();
  EXPECT_FALSE(product->IsMUIProductInstalled());
  product->m_muiProductInstalled = true;
  product->m_usingGlobalInstallPath = true;
  product->m_alertUrl = u"https://example.invalid/alert";
  product->m_alertUrlTitle = u"Alert";
  // The value needs 33 bits; cut to 32 it would come back as 1.
  product->m_downloadUncompSize = 0x1'0000'0001ull;
  product->m_downloadCompSize = 5;
  EXPECT_TRUE(product->IsMUIProductInstalled());
  EXPECT_TRUE(product->IsUsingGlobalInstallPath());
  EXPECT_EQ(std::u16string(product->GetAlertUrl()), u"https://example.invalid/alert");
  EXPECT_EQ(std::u16string(product->GetAlertUrlTitle()), u"Alert");
  EXPECT_EQ(product->GetDownloadUncompSize(), 0x1'0000'0001ull);
  EXPECT_EQ(product->GetDownloadCompSize(), 5u);
  auto* live = reinterpret_cast<CLiveUpdate*>(0x10);
  product->SetLiveUpdate(live);
  EXPECT_EQ(product->GetLiveUpdate(), live);
  EXPECT_EQ(product->m_liveUpdate, live);

  CUiManager ui;
  // The sequence is returned by reference, so adding to it changes the manager's own member.
  ui.GetUiSequence().push_back(nullptr);
  EXPECT_EQ(ui.m_uiSequence.size(), 1u);
  EXPECT_EQ(&ui.GetUiSequence(), &ui.m_uiSequence);

  auto balloon = std::make_unique<CBalloonDialog>();
  balloon->SetShowItems();
  EXPECT_TRUE(balloon->m_showItems);

  auto setup = std::make_unique<CSetupManager>();
  setup->SetProductListsForDeletion();
  EXPECT_TRUE(setup->m_productListsForDeletion);
  // Setting true and then false shows that the argument is stored and not just a flag raised.
  setup->SetRemoveAdditionalMUILPs(true);
  EXPECT_TRUE(setup->m_removeAdditionalMUILPs);
  setup->SetRemoveAdditionalMUILPs(false);
  EXPECT_FALSE(setup->m_removeAdditionalMUILPs);
  EXPECT_FALSE(setup->isDownloadError());
  setup->SetDownloadError(true);
  EXPECT_TRUE(setup->isDownloadError());
  EXPECT_TRUE(setup->m_downloadError);
}
