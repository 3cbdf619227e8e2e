// Device-independent bitmaps: the header a packed bitmap starts with (its
// colour table and pixels follow it in the same block).
#pragma once

#include "win/types.h"

struct BITMAPINFOHEADER {
  DWORD biSize;  // sizeof(BITMAPINFOHEADER), 40
  LONG biWidth;
  LONG biHeight;
  WORD biPlanes;
  WORD biBitCount;
  DWORD biCompression;
  DWORD biSizeImage;  // bytes of pixels (0 allowed for BI_RGB: computed)
  LONG biXPelsPerMeter;
  LONG biYPelsPerMeter;
  DWORD biClrUsed;
  DWORD biClrImportant;
};

struct RGBQUAD {
  BYTE rgbBlue;
  BYTE rgbGreen;
  BYTE rgbRed;
  BYTE rgbReserved;
};

struct BITMAPINFO {
  BITMAPINFOHEADER bmiHeader;
  RGBQUAD bmiColors[1];
};

constexpr DWORD BI_RGB = 0;
// 16 and 32 bits: three DWORD masks (red, green, blue) follow the header.
constexpr DWORD BI_BITFIELDS = 3;
