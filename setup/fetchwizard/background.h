// Drawing the part of a page's background image that lies under a control.
#pragma once

#include "setupfw/gdiplus/gdiplus.h"
#include "setupfw/user/winuser.h"

// The image is taken to cover the whole client area of the control's
// top-level window; the part under the control is drawn on its device
// context, darkened with black of alpha (1 - opacity) when opacity is below
// 1. Nothing is drawn for a missing image, window or empty area.
void DrawControlBackground(HWND control, HDC hdc, Gdiplus::Bitmap* image, float opacity);
