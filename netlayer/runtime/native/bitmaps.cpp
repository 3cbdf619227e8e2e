/*
 * Makes, describes and deletes DIB sections through GDI.
 */
#include "netlayer/runtime/native/bitmaps.h"

#include "setupfw/gdi/wingdi.h"

void* netlayerCreateDibSection(const void* info, void*& bits) {
  // With no file mapping given, GDI allocates the pixel memory itself.
  return CreateDIBSection(nullptr, static_cast<const BITMAPINFO*>(info), DIB_RGB_COLORS, &bits, nullptr, 0);
}

bool netlayerDibSectionInfo(void* section, int32_t& width, int32_t& height, int32_t& stride, int32_t& bitCount,
                            void*& bits) {
  DIBSECTION d{};
  // GetObjectW returns the bytes it wrote; a bitmap that is no DIB section yields just the shorter
  // BITMAP and is refused.
  if (GetObjectW(section, sizeof d, &d) != static_cast<int>(sizeof d)) return false;
  width = d.dsBm.bmWidth;
  height = d.dsBmih.biHeight;  // negative: top-down
  stride = d.dsBm.bmWidthBytes;
  bitCount = d.dsBm.bmBitsPixel;
  bits = d.dsBm.bmBits;
  return true;
}

bool netlayerDeleteDibSection(void* section) { return DeleteObject(section) != 0; }
