// The page font of the setup pages: the face and point size the framework's
// resource library names ("face;size"), with its GDI+ twin for measuring.
#pragma once

#include <string>

#include "setupfw/gdiplus/gdiplus.h"
#include "setupfw/user/winuser.h"

struct PageFont {
  HFONT font = nullptr;
  Gdiplus::Font* twin = nullptr;

  // Makes the font from string 98 (99 before Windows 6) of `strings` on the
  // dialog's font: the face and size, weight 400, ClearType. A missing string
  // keeps the dialog's face at the default size. The previous font goes.
  bool Create(HWND dialog, HINSTANCE strings);
  void Release();
};

// The text of a string resource; empty when there is none.
std::u16string LoadResourceString(HINSTANCE module, UINT id);
