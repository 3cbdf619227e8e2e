// Test interface of the drawing stand-in: every drawing call on a window's
// device context as it was made, and the pixels of each window's image.
// Deliverables never include this header.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "setupfw/user/windef.h"

namespace standin::setupfw::test {

enum class DrawKind { Line, Text, Fill, FocusRect, Rectangle, Image, GdiplusFill, GdiplusImage };

struct DrawCall {
  DrawKind kind = DrawKind::Line;
  HWND window = nullptr;  // null for a memory context or a GDI+ bitmap
  RECT rect{};            // a line goes from (left, top) to (right, bottom)
  std::u16string text;
  COLORREF color = 0;       // pen, text or brush colour
  COLORREF background = 0;  // the context's background colour
  int bkMode = 0;
  int penWidth = 0;
  bool hollow = false;  // drawn with the null brush: nothing painted
  LONG fontHeight = 0;
  LONG fontWeight = 0;
  bool underline = false;
  uint32_t argb = 0;  // GDI+ fills: the brush colour with its alpha
};

std::vector<DrawCall> drawCalls();
std::vector<DrawCall> drawCalls(HWND window);
void clearDrawCalls();
// The pixel of a window's image at client (x, y) as 0xAARRGGBB (0 outside
// it or for a window never drawn).
uint32_t windowPixel(HWND window, int x, int y);
// The size of an icon LoadImageW made; 0 x 0 for anything else.
SIZE iconSize(HICON icon);
// The next Graphics::MeasureString fails with this status (a Gdiplus::Status).
void failNextMeasureString(int status);
// The next count CreateDIBSection calls fail.
void failNextDibSections(int count);
// DIB sections alive.
int liveDibSections();
// Forgets the records, window images and the objects still alive.
void resetGdi();
// Live GDI objects created by callers (not stock ones): a leak check.
size_t liveGdiObjects();

}  // namespace standin::setupfw::test
