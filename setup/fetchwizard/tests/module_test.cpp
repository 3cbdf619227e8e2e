/*
 * Loads the built fetchwizard.dll from the folder of the test program and checks which control
 * classes loading registers and which names the module exports or keeps to itself.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <climits>
#include <filesystem>

#include "standin/setupfw/testing_user.h"
#include "standin/win/kernel32/paths/pathmap.h"
#include "win/libloader.h"

namespace {

// readlink adds no terminator, so its result is used as the length. When it fails the folder is
// empty and the bare file name remains.
std::u16string modulePath() {
  char buf[PATH_MAX];
  ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
  const auto folder = std::filesystem::path(std::string(buf, n > 0 ? static_cast<size_t>(n) : 0)).parent_path();
  return standin::win::toWindowsPath((folder / "fetchwizard.dll").string());
}

}  // namespace

// Loading the module registers the common controls and exports the
// framework members it carries, under their decorated names.
TEST(Module, AttachRegistersControlsAndExportsTheMembers) {
  // Cleared before the load, so the registration seen below comes from this load.
  standin::setupfw::test::resetWindows();
  HMODULE module = LoadLibraryW(modulePath().c_str());
  ASSERT_NE(module, nullptr) << GetLastError();
  EXPECT_EQ(standin::setupfw::test::commonControlsRegistered(), 0x2FFu);
  // A decorated name includes the parameter types, so a changed signature fails here just as a
  // missing export does.
  for (const char* name : {"_ZN15CGlimviewCtrlExC1Ev", "_ZN15CGlimviewCtrlExD1Ev",
                           "_ZN15CGlimviewCtrlEx24SetIdleHoverRenderFormatERK12RenderFormatS2_",
                           "_ZN13CGlimviewCtrl28IsRenderFrameShapeShadowRectEv", "_ZN8CProduct13GetLiveUpdateEv",
                           "_ZN10CUiManager13GetUiSequenceEv", "_ZN14CBalloonDialog12SetShowItemsEv",
                           "_ZN13CSetupManager16SetDownloadErrorEb", "_ZN13CSetupManager15isDownloadErrorEv",
                           "_ZN14CBkgroundImageI16COwnerDrawButtonE10SetBkImageEPN7Gdiplus6BitmapE4RECT",
                           "_ZN14CBkgroundImageI18CTransparentStaticE10SetBkImageEPN7Gdiplus6BitmapE4RECT"})
    EXPECT_NE(GetProcAddress(module, name), nullptr) << name;
  // Internal routines stay inside the module.
  EXPECT_EQ(GetProcAddress(module, "_Z20LaunchDefaultBrowserPKDs"), nullptr);
  EXPECT_TRUE(FreeLibrary(module));
}
