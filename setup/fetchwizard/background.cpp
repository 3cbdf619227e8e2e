/*
 * Composes a control's background in a memory bitmap, image first and shade second, then copies
 * the finished picture to the device context in one draw.
 */
#include "setup/fetchwizard/background.h"

void DrawControlBackground(HWND control, HDC hdc, Gdiplus::Bitmap* image, float opacity) {
  if (!image || !IsWindow(control) || !hdc) return;
  HWND top = GetAncestor(control, GA_ROOT);
  RECT client{}, rect{};
  GetClientRect(top, &client);
  GetWindowRect(control, &rect);
  // Converts both corners from screen coordinates to the top-level window's client coordinates.
  MapWindowPoints(nullptr, top, reinterpret_cast<LPPOINT>(&rect), 2);
  const LONG width = rect.right - rect.left, height = rect.bottom - rect.top;
  // Also keeps the divisions below from dividing by zero.
  if (client.right <= 0 || client.bottom <= 0 || width <= 0 || height <= 0) return;
  const Gdiplus::REAL xFactor = static_cast<Gdiplus::REAL>(image->GetWidth()) / static_cast<Gdiplus::REAL>(client.right);
  const Gdiplus::REAL yFactor =
      static_cast<Gdiplus::REAL>(image->GetHeight()) / static_cast<Gdiplus::REAL>(client.bottom);
  Gdiplus::Bitmap offscreen(width, height);
  Gdiplus::Graphics g(&offscreen);
  Gdiplus::TextureBrush part(image, Gdiplus::WrapModeTile,
                             Gdiplus::RectF(rect.left * xFactor, rect.top * yFactor, width * xFactor, height * yFactor));
  // A failed fill leaves the device context untouched.
  if (g.FillRectangle(&part, 0, 0, width, height) != Gdiplus::Ok) return;
  if (opacity < 1.0f) {
    // Opacity 0.75 gives alpha 63 (63.75 cut down); opacity 0 gives 255, solid black.
    Gdiplus::SolidBrush shade(Gdiplus::Color(static_cast<BYTE>((1.0f - opacity) * 255), 0, 0, 0));
    g.FillRectangle(&shade, 0, 0, width, height);
  }
  Gdiplus::Graphics screen(hdc);
  screen.DrawImage(&offscreen, 0, 0, width, height);
}
